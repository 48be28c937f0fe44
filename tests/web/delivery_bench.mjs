// The page on a slow link, as a phone on a poor mobile network meets it: Chromium's network
// throttled to 1.6 Mbit/s down, 750 kbit/s up and 150 ms round trips (DevTools' "Slow 4G"), the
// site served as ./run web serves it (precompressed forms, Vary, revalidation, the service worker).
// For each program, on a phone's screen and a laptop's: the first picture of a cold visit (an
// empty browser profile), of a warm one (the same profile again), and the layout shift of the
// cold visit until a second after its first picture. Medians of RUNS.
//   node tests/web/delivery_bench.mjs [RUNS] [PROGRAM...]
import { join } from 'node:path';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { PROGRAMS, launch, serve, site } from './support.mjs';

const runs = Number(process.argv[2] || 3);
const programs = process.argv.length > 3 ? process.argv.slice(3) : PROGRAMS;
const LINK = { download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 };
const SCREENS = {
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  laptop: { width: 1366, height: 768 },
};
const work = mkdtempSync(join(tmpdir(), 'lattice-delivery-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One visit: milliseconds from the navigation to the first picture, and the layout shift so far.
async function visit(browser, address, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.emulateNetworkConditions(LINK);
  await page.evaluateOnNewDocument(() => {
    window.shifted = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.shifted += entry.value;
    }).observe({ type: 'layout-shift', buffered: true });
  });
  await page.goto(address);
  await page.waitForFunction(() => window.latticePage && window.latticePage.presents > 0, { timeout: 60000, polling: 10 });
  const first = await page.evaluate(() => window.latticePage.firstFrameAt);
  await new Promise((done) => setTimeout(done, 1000));
  const shift = await page.evaluate(() => window.shifted);
  // The warm visit that follows finds the service worker with the program kept.
  await page.waitForFunction(() => window.latticePage.offline === true, { timeout: 60000 }).catch(() => {});
  await page.close();
  return { first, shift };
}

const { server, base } = await serve(site, 0);
const rows = [];
try {
  for (const [screen, viewport] of Object.entries(SCREENS)) {
    for (const program of programs) {
      const cold = [], warm = [], shift = [];
      for (let run = 0; run < runs; run++) {
        const profile = join(work, `${screen}-${program}-${run}`);
        const { browser, why } = await launch(profile);
        if (!browser) throw new Error(why);
        try {
          const address = `${base}index.html?program=${program}`;
          const c = await visit(browser, address, viewport);
          const w = await visit(browser, address, viewport);
          cold.push(c.first);
          warm.push(w.first);
          shift.push(c.shift);
        } finally {
          await browser.close();
          rmSync(profile, { recursive: true, force: true });
        }
      }
      rows.push({ screen, program, cold: median(cold), warm: median(warm), shift: Math.max(...shift) });
      console.log(`${screen.padEnd(6)} ${program.padEnd(8)} cold ${(median(cold) / 1000).toFixed(2)} s  warm ${(median(warm) / 1000).toFixed(2)} s  layout shift ${Math.max(...shift).toFixed(3)}`);
    }
  }
} finally {
  server.close();
  rmSync(work, { recursive: true, force: true });
}
const worst = (key) => Math.max(...rows.map((row) => row[key]));
console.log(`worst: cold ${(worst('cold') / 1000).toFixed(2)} s (target 2.0), warm ${(worst('warm') / 1000).toFixed(2)} s (target 0.4), ` +
  `layout shift ${worst('shift').toFixed(3)} (target 0)`);
