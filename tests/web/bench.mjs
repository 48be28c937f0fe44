// The web page's figures beside the native build's, at its widest unit and at SSE2 (the page's
// SIMD128 width): steps a second flat out at steady state (the same scripted run at two lengths,
// LONG / 5 and LONG key tests, timed from the first frame to the end in Chromium and as a whole
// process natively: the difference of the two times is what the extra steps took, start-up and
// the way out left out on both sides; LONG is what native SSE2 runs in about RUN_SECONDS, so that
// the first frame's place between two animation frames and a process's start are a small part),
// frames a second at the default pace, and the sizes of the wasm and of the page; then what the
// page costs while nothing runs: Chromium's CPU and animation frames on the chooser, after a
// program ended and while one is paused.
//   node tests/web/bench.mjs [STEPS] [--idle]    (STEPS: LONG for every program; --idle: only the page at rest)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PROGRAMS, launch, nativeBin, pageSizes, serve, site } from './support.mjs';

const idleOnly = process.argv.includes('--idle');
const steps = Number(process.argv.slice(2).find((arg) => /^\d+$/.test(arg)) || 0);
const RUN_SECONDS = 2;
const work = mkdtempSync(join(tmpdir(), 'lattice-web-bench-'));

// `count` key tests flat out, then the way out: Escape, or laplace's title stopped and "fin" clicked.
function script(program, count) {
  const end = program === 'laplace'
    ? ['key Space', 'idle 10', 'move 160 195', 'idle 3', 'press left', 'idle 3', 'release left']
    : ['key Escape'];
  return [`wait ${count}`, ...end, ''].join('\n');
}

// The scripts of the two lengths `long` / 5 and `long` for `program` in `work` (file names).
function writeScripts(program, long) {
  return [Math.round(long / 5), long].map((count) => {
    const name = `${program}-${count}.txt`;
    writeFileSync(join(work, name), script(program, count));
    return name;
  });
}

// The steps in the scripts of `names` (wait COUNT).
const stepsOf = (name) => Number(/-(\d+)\.txt$/.exec(name)[1]);

// Steps a second at steady state from the best of `times` times of each length.
async function steadyStepsPerSecond(timeRun, names, times = 3) {
  const best = [];
  for (const name of names) {
    let seconds = Infinity;
    for (let i = 0; i < times; i++) seconds = Math.min(seconds, await timeRun(name));
    best.push(seconds);
  }
  return (stepsOf(names[1]) - stepsOf(names[0])) / (best[1] - best[0]);
}

// The longer run's steps for `program`: about RUN_SECONDS of native SSE2, from a short measure.
async function longRun(program) {
  if (steps > 0) return steps;
  const rate = await steadyStepsPerSecond(async (name) => nativeSeconds(program, name, 'sse2'),
    writeScripts(program, 20000), 1);
  return Math.max(20000, Math.round((rate * RUN_SECONDS) / 1000) * 1000);
}

// `unit`: the native run's --vector-unit (widest or sse2, the page's width).
function nativeSeconds(program, name, unit) {
  const start = process.hrtime.bigint();
  execFileSync(join(nativeBin, program),
    ['--headless', '--script', join(work, name), '--seed', '1', '--vector-unit', unit], { stdio: 'ignore' });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function browserSeconds(browser, base, program, name) {
  const page = await browser.newPage();
  await page.goto(`${base}index.html?program=${program}&script=bench-scripts/${name}&seed=1&speed=max`);
  await page.waitForFunction(() => window.latticePage.ended, { timeout: 300000, polling: 50 });
  const seconds = await page.evaluate(() => (window.latticePage.endedAt - window.latticePage.firstFrameAt) / 1000);
  await page.close();
  return seconds;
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

// The CPU seconds so far of each of Chromium's processes (the browser process and everything it
// started) with its kind (browser, renderer, gpu-process, utility, ...), read from /proc.
function chromiumCpuSeconds(browserPid) {
  const ticks = 100;  // USER_HZ, the unit of /proc's times on Linux
  const parents = new Map();
  const seconds = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      seconds.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
    } catch { /* gone meanwhile */ }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p)) if (p === browserPid) return true;
    return false;
  };
  const processes = new Map();
  for (const [pid, cpu] of seconds) {
    if (!inTree(pid)) continue;
    try {
      const type = readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
      processes.set(pid, { kind: type ? type[1] : 'browser', cpu });
    } catch { /* gone meanwhile */ }
  }
  return processes;
}

// Chromium's CPU (% of one core, by process kind) and the page's animation frames a second over
// `seconds`, with `page` the only page open.
async function idleCost(browser, page, seconds = 10) {
  const pid = browser.process().pid;
  await new Promise((done) => setTimeout(done, 1000));
  const frames0 = await page.evaluate(() => window.animationFrames);
  const before = chromiumCpuSeconds(pid);
  const t0 = process.hrtime.bigint();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const after = chromiumCpuSeconds(pid);
  const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
  const frames = (await page.evaluate(() => window.animationFrames)) - frames0;
  const percent = { all: 0 };
  for (const [p, { kind, cpu }] of after) {
    const used = (100 * (cpu - (before.get(p)?.cpu || 0))) / elapsed;
    percent[kind] = (percent[kind] || 0) + used;
    percent.all += used;
  }
  return { fps: frames / elapsed, renderer: percent.renderer || 0, gpu: percent['gpu-process'] || 0, all: percent.all };
}

// A page that counts the animation frames it is given.
async function countingPage(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.animationFrames = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => { window.animationFrames++; callback(time); });
  });
  return page;
}

async function idleScenes(browser, base) {
  for (const open of await browser.pages()) await open.close();
  const scenes = [
    ['the chooser', '', async () => {}],
    ['noise3d ended (Escape)', 'program=noise3d', async (page) => {
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.latticePage.ended);
    }],
    ['noise3d paused (Space)', 'program=noise3d', async (page) => { await page.keyboard.press('Space'); }],
    ['laplace waiting at its bar', 'program=laplace', async (page) => {
      await page.keyboard.press('Space');  // stops the title's run
    }],
    ['wave100 running at 60 steps/s', 'program=wave100', async () => {}],
  ];
  console.log('');
  console.log('| page | animation frames/s | renderer CPU | GPU process CPU | all of Chromium |');
  console.log('|---|---:|---:|---:|---:|');
  for (const [what, query, act] of scenes) {
    const page = await countingPage(browser);
    await page.goto(`${base}index.html${query ? '?' + query : ''}`);
    if (query) await page.waitForFunction(() => window.latticePage.presents > 0);
    await act(page);
    const cost = await idleCost(browser, page);
    await page.close();
    console.log(`| ${what} | ${cost.fps.toFixed(1)} | ${cost.renderer.toFixed(1)} % | ${cost.gpu.toFixed(1)} % | ` +
      `${cost.all.toFixed(1)} % |`);
  }
}

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;


const { server, base } = await serve(site, 0, { '/bench-scripts/': work });
const { browser, why } = await launch(join(work, 'profile'));
if (!browser) {
  console.log(`browser benchmark skipped: ${why}`);
  process.exit(0);
}
try {
  if (!idleOnly) {
    console.log(`steady state from runs of LONG / 5 and LONG steps flat out, LONG about ${RUN_SECONDS} s of ` +
      `native SSE2; Chromium ${await browser.version()}; sizes gzipped in brackets; \`uptime\`: ` +
      `${execFileSync('uptime', { encoding: 'utf8' }).trim()}`);
    console.log('| program | LONG | native steps/s (widest) | native steps/s (SSE2) | browser steps/s | browser / native | ' +
      'browser / native SSE2 | frames/s at 60 steps/s | first frame | wasm | page |');
    console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
  }
  for (const program of idleOnly ? [] : PROGRAMS) {
    const long = await longRun(program);
    const names = writeScripts(program, long);
    const native = await steadyStepsPerSecond(async (name) => nativeSeconds(program, name, 'widest'), names);
    const sse2 = await steadyStepsPerSecond(async (name) => nativeSeconds(program, name, 'sse2'), names);
    const web = await steadyStepsPerSecond((name) => browserSeconds(browser, base, program, name), names);
    const { fps, first } = await framesPerSecond(browser, base, program);
    const size = pageSizes(program);
    console.log(`| ${program} | ${long} | ${native.toFixed(0)} | ${sse2.toFixed(0)} | ${web.toFixed(0)} | ` +
      `${(web / native).toFixed(2)} | ${(web / sse2).toFixed(2)} | ` +
      `${fps.toFixed(1)} | ${first.toFixed(0)} ms | ${kb(size.wasm)} (${kb(size.wasmGzip)}) | ${kb(size.page)} (${kb(size.pageGzip)}) |`);
  }
  await idleScenes(browser, base);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}

