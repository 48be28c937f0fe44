// The web page's figures beside the native build's: steps a second flat out (the same scripted
// run, timed from the first frame to the end in Chromium, and as a whole process natively),
// frames a second at the default pace, and the sizes of the wasm and of the page.
//   node tests/web/bench.mjs [STEPS]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, nativeBin, serve, site } from './support.mjs';

const PROGRAMS = ['diffcomp', 'diffvar', 'laplace', 'wave100', 'wave320', 'noise3d'];
const steps = Number(process.argv[2] || 3000);
const work = mkdtempSync(join(tmpdir(), 'lattice-web-bench-'));

// STEPS key tests flat out, then the way out: Escape, or laplace's title stopped and "fin" clicked.
function script(program) {
  const end = program === 'laplace'
    ? ['key Space', 'idle 10', 'move 160 195', 'idle 3', 'press left', 'idle 3', 'release left']
    : ['key Escape'];
  return [`wait ${steps}`, ...end, ''].join('\n');
}

function nativeStepsPerSecond(program, file) {
  let best = Infinity;
  for (let i = 0; i < 3; i++) {
    const start = process.hrtime.bigint();
    execFileSync(join(nativeBin, program), ['--headless', '--script', file, '--seed', '1'], { stdio: 'ignore' });
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return steps / best;
}

async function browserStepsPerSecond(browser, base, program) {
  let best = Infinity;
  for (let i = 0; i < 3; i++) {
    const page = await browser.newPage();
    await page.goto(`${base}index.html?program=${program}&script=bench-scripts/${program}.txt&seed=1&speed=max`);
    await page.waitForFunction(() => window.latticePage.ended, { timeout: 300000, polling: 50 });
    const seconds = await page.evaluate(() => (window.latticePage.endedAt - window.latticePage.firstFrameAt) / 1000);
    best = Math.min(best, seconds);
    await page.close();
  }
  return steps / best;
}

// Presents a second over three seconds at the default 60 steps a second, and when the first
// frame came after the navigation began (milliseconds).
async function framesPerSecond(browser, base, program) {
  const page = await browser.newPage();
  await page.goto(`${base}index.html?program=${program}`);
  await page.waitForFunction(() => window.latticePage.presents > 0);
  const first = await page.evaluate(() => window.latticePage.firstFrameAt);
  await new Promise((done) => setTimeout(done, 1000));
  const before = await page.evaluate(() => [window.latticePage.presents, performance.now()]);
  await new Promise((done) => setTimeout(done, 3000));
  const after = await page.evaluate(() => [window.latticePage.presents, performance.now()]);
  await page.close();
  return { fps: (after[0] - before[0]) / ((after[1] - before[1]) / 1000), first };
}

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;

function sizes(program) {
  const wasm = readFileSync(join(site, `${program}.wasm`));
  const shared = ['index.html', 'lattice.js', 'style.css', `${program}.js`,
    ...readdirSync(join(site, 'help')).map((f) => join('help', f))];
  let page = wasm.length, pageGzip = gzipSync(wasm).length;
  for (const file of shared) {
    const body = readFileSync(join(site, file));
    page += body.length;
    pageGzip += gzipSync(body).length;
  }
  return { wasm: wasm.length, wasmGzip: gzipSync(wasm).length, page, pageGzip };
}

const { server, base } = await serve(site, 0, { '/bench-scripts/': work });
const { browser, why } = await launch(join(work, 'profile'));
if (!browser) {
  console.log(`browser benchmark skipped: ${why}`);
  process.exit(0);
}
console.log(`${steps} steps flat out; Chromium ${await browser.version()}; sizes gzipped in brackets`);
console.log('| program | native steps/s | browser steps/s | browser / native | frames/s at 60 steps/s | first frame | wasm | page |');
console.log('|---|---:|---:|---:|---:|---:|---:|---:|');
try {
  for (const program of PROGRAMS) {
    const file = join(work, `${program}.txt`);
    writeFileSync(file, script(program));
    const native = nativeStepsPerSecond(program, file);
    const web = await browserStepsPerSecond(browser, base, program);
    const { fps, first } = await framesPerSecond(browser, base, program);
    const size = sizes(program);
    console.log(`| ${program} | ${native.toFixed(0)} | ${web.toFixed(0)} | ${(web / native).toFixed(2)} | ` +
      `${fps.toFixed(1)} | ${first.toFixed(0)} ms | ${kb(size.wasm)} (${kb(size.wasmGzip)}) | ${kb(size.page)} (${kb(size.pageGzip)}) |`);
  }
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}

