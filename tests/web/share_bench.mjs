// What recording and charting cost in the page, each program at the default 60 steps a second in
// Chromium: a recording's cost a frame on the program's thread (handing the picture over) and in
// the worker (gifenc's encoding), and the chart's share of the page's time (reading the rows and
// drawing, four times a second) with the cost of the figures' rows beside a step (flat out, with
// and without the page's parts).
//   node tests/web/share_bench.mjs [SECONDS]
import { join } from 'node:path';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { PROGRAMS, launch, serve, site } from './support.mjs';

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

const seconds = Number(process.argv[2] || 5);
const steps = 2000;
const work = mkdtempSync(join(tmpdir(), 'lattice-share-bench-'));

// A page with the chart shown; `bare`: without the page's parts (no figures written, no chart).
async function open(browser, address, bare = false) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument((without) => {
    localStorage.setItem('lattice-figures-hidden', '');  // the chart shown
    HTMLAnchorElement.prototype.click = () => {};
    if (without) Object.defineProperty(window, 'latticeParts', { get: () => [], set: () => {} });
  }, bare);
  await page.goto(address);
  await page.waitForFunction(() => window.latticePage.presents > 0, { timeout: 20000 });
  return page;
}

// Recording for `seconds`: milliseconds a frame handing over and encoding, frames, kilobytes.
async function recording(browser, base, program) {
  const page = await open(browser, `${base}index.html?program=${program}&seed=1`);
  await pause(500);
  await page.click('#record');
  await pause(seconds * 1000);
  await page.click('#record');
  await page.waitForFunction(() => window.latticePage.recordCosts.recordings.length > 0, { timeout: 60000 });
  const costs = await page.evaluate(() => window.latticePage.recordCosts);
  await page.close();
  const done = costs.recordings[0];
  return { hand: costs.handMs / costs.frames, encode: done.encodeMs / done.frames, frames: done.frames, kb: done.bytes / 1000 };
}

// The chart's milliseconds a second of the page's time, and how many updates.
async function charting(browser, base, program) {
  const page = await open(browser, `${base}index.html?program=${program}&seed=1`);
  await pause(1000);
  const before = await page.evaluate(() => [{ ...window.latticePage.figures }, performance.now()]);
  await pause(seconds * 1000);
  const after = await page.evaluate(() => [{ ...window.latticePage.figures }, performance.now()]);
  await page.close();
  const elapsed = after[1] - before[1];
  return { msPerSecond: (after[0].ms - before[0].ms) / (elapsed / 1000), updates: after[0].updates - before[0].updates,
    perUpdate: (after[0].ms - before[0].ms) / (after[0].updates - before[0].updates) };
}

// Milliseconds a step flat out (the best of three), with the page's parts or without.
async function stepMs(browser, base, program, bare) {
  let best = Infinity;
  for (let i = 0; i < 3; i++) {
    const page = await open(browser, `${base}index.html?program=${program}&script=bench-scripts/${program}.txt&seed=1&speed=max`, bare);
    await page.waitForFunction(() => window.latticePage.ended, { timeout: 300000, polling: 50 });
    best = Math.min(best, await page.evaluate(() => window.latticePage.endedAt - window.latticePage.firstFrameAt));
    await page.close();
  }
  return best / steps;
}

function script(program) {
  const end = program === 'laplace'
    ? ['key Space', 'idle 10', 'move 160 195', 'idle 3', 'press left', 'idle 3', 'release left']
    : ['key Escape'];
  return [`wait ${steps}`, ...end, ''].join('\n');
}

const { server, base } = await serve(site, 0, { '/bench-scripts/': work });
const { browser, why } = await launch(join(work, 'profile'));
if (!browser) {
  console.log(`browser benchmark skipped: ${why}`);
  process.exit(0);
}
console.log(`Chromium ${await browser.version()}; ${seconds} s at 60 steps/s for recording and charting, ${steps} steps flat out`);
console.log('| program | recording: hand-over a frame | encoding a frame (worker) | frames/s | kB/s | chart: ms an update | chart ms/s (share) | a step flat out | its figures row | figures at 60 steps/s (share) |');
console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
try {
  for (const program of PROGRAMS) {
    writeFileSync(join(work, `${program}.txt`), script(program));
    const record = await recording(browser, base, program);
    const chart = await charting(browser, base, program);
    const bare = await stepMs(browser, base, program, true);
    const full = await stepMs(browser, base, program, false);
    const row = Math.max(0, full - bare);
    // A second at 60 steps: the rows' cost, and the chart's reading and drawing.
    const share = (row * 60 + chart.msPerSecond) / 10;
    console.log(`| ${program} | ${record.hand.toFixed(3)} ms | ${record.encode.toFixed(2)} ms | ` +
      `${(record.frames / seconds).toFixed(1)} | ${(record.kb / seconds).toFixed(0)} | ${chart.perUpdate.toFixed(2)} ms | ` +
      `${chart.msPerSecond.toFixed(1)} (${(chart.msPerSecond / 10).toFixed(2)} %) | ${bare.toFixed(3)} ms | ${row.toFixed(3)} ms | ` +
      `${share.toFixed(2)} % |`);
  }
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
