// Recording, figures and shared runs in the page, in Debian's Chromium: Ctrl+F7 twice gives a GIF
// of pictures the program showed, on the native recorder's grid and colour tables; the chart
// follows the run and the CSV is the native --figures file; a shared address replays the run in
// another page, and a bad one is refused in one line.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';
import omggif from 'omggif';
import { nativeBin } from './support.mjs';
import { unpackScript } from '../../web/page/share-format.js';
import { SCREENS, at, base, firstFrame, mouseReady, open as openPage, pause, skipWithoutBrowser, work } from './harness.mjs';

// A page of the site (`address` a whole address, or the query of one) whose downloads are caught
// at the link it clicks.
async function open(address, { hasTouch = false } = {}) {
  const prepare = (page) => page.evaluateOnNewDocument(() => {
    window.caught = [];
    HTMLAnchorElement.prototype.click = function () { window.caught.push({ href: this.href, name: this.download }); };
  });
  return openPage(address.startsWith('http') ? null : address,
    { hasTouch, prepare, address: address.startsWith('http') ? address : null });
}

async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// The bytes of the download number `index` (from 0) once the page has made it.
async function download(page, index = 0, timeout = 20000) {
  await page.waitForFunction((i) => window.caught.length > i, { timeout }, index);
  return page.evaluate(async (i) => {
    const { href, name } = window.caught[i];
    const bytes = new Uint8Array(await (await fetch(href)).arrayBuffer());
    return { name, bytes: Array.from(bytes) };
  }, index).then(({ name, bytes }) => ({ name, bytes: Buffer.from(bytes) }));
}

// The canvas's RGBA bytes.
async function picture(page) {
  return Buffer.from(await page.evaluate(() => Array.from(
    document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data)));
}

// A native headless run of `script` in a folder of its own; resolves to that folder.
function nativeRun(program, script, args) {
  const folder = mkdtempSync(join(work, `${program}-native-`));
  writeFileSync(join(folder, 'script.txt'), script);
  execFileSync(join(nativeBin, program), ['--headless', '--script', 'script.txt', ...args],
    { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  return folder;
}

// The frames of a GIF as they show on a canvas (each over the ones before), with what each
// frame's own record says: delay, place, the colour table it uses.
function gifFrames(bytes) {
  const reader = new omggif.GifReader(new Uint8Array(bytes));
  const canvas = Buffer.alloc(reader.width * reader.height * 4);
  const frames = [];
  for (let i = 0; i < reader.numFrames(); i++) {
    const info = reader.frameInfo(i);
    reader.decodeAndBlitFrameRGBA(i, canvas);
    const table = Buffer.from(bytes.subarray(info.palette_offset, info.palette_offset + 3 * info.palette_size));
    frames.push({ ...info, rgba: Buffer.from(canvas), table });
  }
  return { width: reader.width, height: reader.height, loops: reader.loopCount(), frames };
}

// The pixels that differ between two RGBA pictures: left, top, right, bottom (inclusive).
function changedRectangle(now, before) {
  let box = null;
  for (let i = 0; i < now.length; i += 4) {
    if (now.readUInt32LE(i) === before.readUInt32LE(i)) continue;
    const x = (i / 4) % 320, y = Math.floor(i / 4 / 320);
    box = box ? { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x), bottom: y }
      : { left: x, top: y, right: x, bottom: y };
  }
  return box;
}

const digest = (buffer) => createHash('sha1').update(buffer).digest('hex');

// A 320 x 200 RGBA picture as the window shows it at 640 x 480: each column twice, shown row y
// picture row y * 200 / 480 (the window's rule, written here again as the test's own).
function shownAt640x480(rgba) {
  const out = Buffer.alloc(640 * 480 * 4);
  for (let y = 0; y < 480; y++) {
    const row = Math.floor(y * 200 / 480);
    for (let x = 0; x < 640; x++) rgba.copy(out, (y * 640 + x) * 4, (row * 320 + (x >> 1)) * 4, (row * 320 + (x >> 1)) * 4 + 4);
  }
  return out;
}

// noise3d's picture moves on at every step and nowhere else: at 20 steps a second, with one grid
// moment a step, the native recording holds every picture of the run (made once).
let nativeNoise = null;
function nativeNoise3d() {
  if (!nativeNoise) {
    const folder = nativeRun('noise3d', 'wait 1200\nkey Escape\n',
      ['--seed', '7', '--speed', '20', '--record', 'native.gif', '--record-fps', '20']);
    nativeNoise = gifFrames(readFileSync(join(folder, 'native.gif')));
  }
  return nativeNoise;
}

describe('recording', () => {
  test('Ctrl+F7 twice gives a GIF of pictures the program showed, on the grid and tables of the native recorder', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const native = nativeNoise3d();
    const shown = new Map(native.frames.map((f) => [digest(f.rgba), f.table]));
    assert.ok(shown.size > 1000, `${shown.size} distinct native pictures`);

    const { page, errors } = await open('program=noise3d&seed=7&speed=20');
    await firstFrame(page);
    await pause(500);
    await ctrl(page, 'F7');
    const startedAt = Date.now();
    assert.ok(await page.waitForFunction(() => / - recording$/.test(document.title), { timeout: 5000 }));
    assert.equal(await page.$eval('#record', (b) => b.classList.contains('recording')), true);
    await pause(2000);
    await ctrl(page, 'F7');
    const recordedMs = Date.now() - startedAt;
    const { name, bytes } = await download(page);
    assert.equal(name, 'noise3d-001.gif');
    assert.doesNotMatch(await page.title(), /recording/);

    const gif = gifFrames(bytes);
    assert.deepEqual([gif.width, gif.height, gif.loops], [320, 200, 0]);
    assert.ok(gif.frames.length >= 20, `${gif.frames.length} frames in 2 s at 20 steps a second`);
    for (const [i, frame] of gif.frames.entries()) {
      const table = shown.get(digest(frame.rgba));
      assert.ok(table, `frame ${i} is no picture of the native run`);
      assert.ok(table.equals(frame.table), `frame ${i} has another colour table than the native frame`);
      assert.equal(frame.disposal, 1);
    }
    // The colour registers stay: after the first, a frame holds the rectangle that changed, as
    // natively, and no more of the screen.
    for (let i = 1; i < gif.frames.length; i++) {
      const changed = changedRectangle(gif.frames[i].rgba, gif.frames[i - 1].rgba);
      const { x, y, width, height } = gif.frames[i];
      assert.ok(changed && x <= changed.left && y <= changed.top && x + width > changed.right &&
        y + height > changed.bottom, `frame ${i} at ${[x, y, width, height]} misses a change in ${JSON.stringify(changed)}`);
      assert.ok(width * height < 320 * 200, `frame ${i} is the whole screen`);
    }
    // Consecutive frames differ (identical ones merge); the grid is the window's 50 a second,
    // so every delay is a whole number of fiftieths, and they add up to the time recorded.
    for (let i = 1; i < gif.frames.length; i++) {
      assert.notEqual(digest(gif.frames[i].rgba), digest(gif.frames[i - 1].rgba), `frames ${i - 1} and ${i} are equal`);
    }
    const delays = gif.frames.map((f) => f.delay);
    assert.ok(delays.every((d) => d > 0 && d % 2 === 0), `delays ${delays}`);
    const total = delays.reduce((a, b) => a + b, 0) * 10;
    assert.ok(Math.abs(total - recordedMs) < 400, `${total} ms of delays for ${recordedMs} ms recorded`);

    // A second recording is a fresh file; the Record button works as Ctrl+F7 does.
    await page.click('#record');
    await pause(300);
    await page.click('#record');
    assert.equal((await download(page, 1)).name, 'noise3d-002.gif');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('with "4:3 GIF" pressed the recording is the picture as shown, 640 x 480, its rows spread as the window spreads them', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const native = nativeNoise3d();
    const spread = new Map(native.frames.map((f) => [digest(shownAt640x480(f.rgba)), f.table]));
    const prepare = (page) => page.evaluateOnNewDocument(() => {
      if (!sessionStorage.getItem('opened')) localStorage.removeItem('lattice-record-shape');
      sessionStorage.setItem('opened', '1');
      window.caught = [];
      HTMLAnchorElement.prototype.click = function () { window.caught.push({ href: this.href, name: this.download }); };
    });
    const { page, errors } = await openPage('program=noise3d&seed=7&speed=20', { prepare });
    await firstFrame(page);
    const pressed = () => page.$eval('#record-shape', (b) => b.getAttribute('aria-pressed'));
    assert.equal(await pressed(), 'false', 'the recording is not the exact picture at first');
    // From the keyboard as well as by a click; the choice outlives the page.
    await page.focus('#record-shape');
    await page.keyboard.press('Space');
    assert.equal(await pressed(), 'true');
    await page.reload();
    await firstFrame(page);
    assert.equal(await pressed(), 'true', 'the choice is not remembered');
    await pause(500);
    await ctrl(page, 'F7');
    assert.ok(await page.waitForFunction(() => / - recording$/.test(document.title), { timeout: 5000 }));
    assert.equal(await page.$eval('#record-shape', (b) => b.disabled), true, 'the shape changes mid-recording');
    await pause(2000);
    await ctrl(page, 'F7');
    const shownGif = await download(page);
    assert.match(await page.$eval('#message', (e) => e.textContent), /\(640 × 480, /);
    const gif = gifFrames(shownGif.bytes);
    assert.deepEqual([gif.width, gif.height, gif.loops], [640, 480, 0]);
    assert.ok(gif.frames.length >= 20, `${gif.frames.length} frames in 2 s at 20 steps a second`);
    for (const [i, frame] of gif.frames.entries()) {
      const table = spread.get(digest(frame.rgba));
      assert.ok(table, `frame ${i} is no picture of the native run spread to 640 x 480`);
      assert.ok(table.equals(frame.table), `frame ${i} has another colour table than the native frame`);
    }
    // A frame after the first holds only the rows and columns its change spreads to.
    for (let i = 1; i < gif.frames.length; i++) assert.ok(gif.frames[i].width * gif.frames[i].height < 640 * 480);

    // The exact recording again, for the size a frame: LZW takes the repeated rows cheaply.
    await page.click('#record-shape');
    assert.equal(await pressed(), 'false');
    await ctrl(page, 'F7');
    await pause(2000);
    await ctrl(page, 'F7');
    const exact = gifFrames((await download(page, 1)).bytes);
    assert.deepEqual([exact.width, exact.height], [320, 200]);
    const perFrame = (g, bytes) => bytes.length / g.frames.length;
    const ratio = perFrame(gif, shownGif.bytes) / perFrame(exact, (await download(page, 1)).bytes);
    assert.ok(ratio < 4, `a 640 x 480 frame takes ${ratio.toFixed(2)} times an exact one's bytes (4.8 times the pixels)`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a recording running when the program ends is downloaded whole', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave320');
    await firstFrame(page);
    await ctrl(page, 'F7');
    await pause(500);
    await page.keyboard.press('Escape');
    const { name, bytes } = await download(page);
    assert.equal(name, 'wave320-001.gif');
    const gif = gifFrames(bytes);
    assert.ok(gif.frames.length >= 5, `${gif.frames.length} frames`);
    assert.equal(bytes.at(-1), 0x3b, 'no trailer');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('recording at its size cap', () => {
  test('a recording that reaches --record-max ends by itself, whole and within the cap', async (t) => {
    if (skipWithoutBrowser(t)) return;
    // The page's program with --record-max 1 (a part of the test's own, before the page's).
    const prepare = (page) => page.evaluateOnNewDocument(() => {
      window.caught = [];
      HTMLAnchorElement.prototype.click = function () { window.caught.push({ href: this.href, name: this.download }); };
      window.latticeParts = [{ starting: (module) => { module.arguments.push('--record-max', '1'); } }];
    });
    const { page, errors } = await openPage('program=wave320&seed=1', { prepare });
    await firstFrame(page);
    await ctrl(page, 'F7');
    // wave320 records about 0.9 MB a second.
    const { name, bytes } = await download(page, 0, 20000);
    assert.equal(name, 'wave320-001.gif');
    assert.ok(bytes.length <= 1000000 && bytes.length > 500000, `${bytes.length} bytes`);
    assert.equal(bytes.at(-1), 0x3b, 'no trailer');
    assert.ok(gifFrames(bytes).frames.length > 10);
    assert.match(await page.$eval('#message', (e) => e.textContent), /size cap/);
    assert.equal(await page.$eval('#record', (b) => b.classList.contains('recording')), false);
    // The next one starts afresh.
    await ctrl(page, 'F7');
    assert.ok(await page.waitForFunction(() => / - recording$/.test(document.title), { timeout: 5000 }));
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('figures', () => {
  const header = (csv) => csv.toString('utf8').split('\n')[0];

  // Where the chart starts hidden (a laptop's 768 rows, a touch screen), turning it on charts the
  // run from that moment: the file's header, then the rows of the steps that follow.
  for (const [screen, viewport] of [['a 1366 x 768 laptop', { width: 1366, height: 768 }],
    ['a phone', SCREENS.phoneUpright]]) {
    test(`on ${screen} the chart shown mid-run charts the same run from then on`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const prepare = (page) => page.evaluateOnNewDocument(() => {
        localStorage.removeItem('lattice-figures-hidden');
        window.caught = [];
        HTMLAnchorElement.prototype.click = function () { window.caught.push({ href: this.href, name: this.download }); };
      });
      const { page, errors } = await openPage('program=wave100', { viewport, prepare });
      await firstFrame(page);
      assert.equal(await page.$eval('#figures', (e) => e.hidden), true, 'the chart is shown at first');
      await pause(1000);
      if (viewport.hasTouch) await page.tap('#figures-toggle');
      else await page.click('#figures-toggle');
      await page.waitForFunction(() => window.latticePage.figures.rows > 5, { timeout: 10000 })
        .catch(async () => assert.fail(`no rows: ${await page.$eval('#figures .figures-note', (e) => e.textContent)}`));
      if (viewport.hasTouch) await page.tap('#figures-csv');
      else await page.click('#figures-csv');
      const { bytes } = await download(page);
      const [head, ...rows] = bytes.toString('utf8').trim().split('\n');
      assert.match(head, /^step \[steps\],method \[index\],damping_divisor/);
      const steps = rows.map((row) => Number(row.split(',')[0]));
      assert.ok(steps[0] > 20, `the rows begin at step ${steps[0]}, not where the chart was shown`);
      steps.forEach((step, i) => assert.equal(step, steps[0] + i, 'the rows are not the run\'s steps one by one'));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // The same rows as the native file; wave100's figures are sums of integers, byte for byte the
  // same, diffcomp's reals are summed in another order by the native vector code.
  const close = (a, b) => a === b || Math.abs(Number(a) - Number(b)) <= 1e-5 * Math.max(1, Math.abs(Number(a)));
  test('the CSV of a scripted run is the native --figures file', async (t) => {
    if (skipWithoutBrowser(t)) return;
    for (const [program, exact] of [['wave100', true], ['diffcomp', false]]) {
      const script = 'wait 300\nkey Escape\n';
      // At full speed the page keeps one row in 16, as --figures-every 16 does.
      const folder = nativeRun(program, script, ['--seed', '7', '--figures', 'native.csv', '--figures-every', '16']);
      const native = readFileSync(join(folder, 'native.csv'));
      writeFileSync(join(work, `${program}-figures.txt`), script);
      const { page, errors } = await open(`program=${program}&script=test-scripts/${program}-figures.txt&seed=7&speed=max`);
      await page.waitForFunction(() => window.latticePage.ended, { timeout: 60000 });
      await page.click('#figures-csv');
      const { name, bytes } = await download(page);
      assert.equal(name, `${program}-001.csv`);
      assert.equal(header(bytes), header(native));
      if (exact) {
        assert.ok(bytes.equals(native), `${program}: the page's CSV differs from the native one`);
      } else {
        const rows = (csv) => csv.toString('utf8').split('\n').map((row) => row.split(','));
        const [ours, theirs] = [rows(bytes), rows(native)];
        assert.equal(ours.length, theirs.length);
        ours.forEach((row, i) => assert.ok(row.length === theirs[i].length && row.every((v, j) => close(v, theirs[i][j])),
          `${program}: row ${i} is ${row}, natively ${theirs[i]}`));
      }
      // The chart holds every row by the end.
      assert.equal(await page.evaluate(() => window.latticePage.figures.rows), native.toString().split('\n').length - 2);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

  // The Values line: every program's numbers by the names of its figures' columns, renewed a few
  // times a second; with the chart hidden, and no figures file written for it.
  test('the Values line names each program\'s numbers and follows them', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const names = {
      diffcomp: /^Values step [0-9,]+ · mean abs real minus byte [-0-9.]+ cell value · .* · mean count [0-9,]+ steps$/,
      diffvar: /^Values step [0-9,]+ · random round mean error /,
      laplace: /^Values step [0-9,]+ · run 0 \(0 = title\) · label [0-9,]+ steps · largest change .* · free cells [0-9,]+$/,
      wave100: /^Values step [0-9,]+ · method 0 · damping divisor 32 · amplitude 127 cell value · kinetic /,
      wave320: /^Values step [0-9,]+ · method 0 · damping divisor 32 · amplitude 127 cell value · kinetic /,
      noise3d: /^Values step [0-9,]+ · field rms [-0-9.]+ cell value · average rms [-0-9.]+ cell value · count /,
    };
    for (const program of Object.keys(names)) {
      const prepare = (page) => page.evaluateOnNewDocument(() => localStorage.setItem('lattice-figures-hidden', '1'));
      const { page, errors } = await openPage(`program=${program}`, { prepare });
      await firstFrame(page);
      const line = () => page.$eval('#values', (e) => e.textContent);
      await page.waitForFunction(() => window.latticePage.values.updates >= 2, { timeout: 10000 });
      assert.match(await line(), names[program], program);
      const step = async () => Number(/^Values step ([0-9,]+)/.exec(await line())[1].replace(/,/g, ''));
      const first = await step();
      await page.waitForFunction((n) => Number(/step ([0-9,]+)/.exec(document.getElementById('values').textContent)[1]
        .replace(/,/g, '')) > n, { timeout: 5000 }, first);
      if (program === 'wave320') {
        // Its settings show nowhere else while the right button is up.
        await page.focus('#screen');
        await page.keyboard.press('a');
        await page.waitForFunction(() => /damping divisor 64 /.test(document.getElementById('values').textContent),
          { timeout: 5000 });
      }
      assert.equal(await page.evaluate(() => window.latticePage.figures.rows), 0, `${program}: rows charted while hidden`);
      assert.deepEqual(errors, [], program);
      await page.evaluate(() => localStorage.removeItem('lattice-figures-hidden'));  // as the other tests find it
      await page.close();
    }
  });

  test('the chart moves while the program runs, rests while hidden, and starts again with the program', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    const figures = () => page.evaluate(() => ({ ...window.latticePage.figures }));
    const chart = () => page.$eval('#figures canvas', (c) => c.toDataURL());
    await page.waitForFunction(() => window.latticePage.figures.rows > 10, { timeout: 10000 });
    const before = { ...(await figures()), chart: await chart() };
    await pause(1000);
    const later = { ...(await figures()), chart: await chart() };
    assert.ok(later.rows >= before.rows + 30, `${later.rows - before.rows} rows in a second at 60 steps a second`);
    assert.ok(later.updates > before.updates);
    assert.notEqual(later.chart, before.chart, 'the chart did not move');

    await page.click('#figures .figures-bar button:last-child');  // Hide
    assert.equal(await page.$eval('#figures', (e) => e.hidden), true);
    const hidden = await figures();
    await pause(800);
    assert.equal((await figures()).updates, hidden.updates, 'a hidden chart was drawn');
    await page.click('#figures-toggle');
    assert.equal(await page.$eval('#figures', (e) => e.hidden), false);
    await page.waitForFunction((n) => window.latticePage.figures.rows > n, { timeout: 5000 }, hidden.rows);

    // The program ended and started again: the chart holds the new run's rows only.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.latticePage.ended, { timeout: 5000 });
    const endRows = (await figures()).rows;
    await page.click('#again');
    await page.waitForFunction(() => window.latticePage.running && window.latticePage.presents > 0, { timeout: 10000 });
    await page.waitForFunction(() => window.latticePage.figures.updates > 0 && window.latticePage.figures.rows > 0,
      { timeout: 5000 });
    const again = await figures();
    assert.ok(again.rows < endRows, `${again.rows} rows after the start, ${endRows} before`);
    // Hidden stays hidden through a reload, and a run started so writes no figures until the chart
    // is shown; then its rows begin.
    await page.click('#figures-toggle');
    await page.reload();
    await firstFrame(page);
    assert.equal(await page.$eval('#figures', (e) => e.hidden), true);
    await pause(300);
    assert.equal((await figures()).rows, 0);
    await page.click('#figures-toggle');
    await page.waitForFunction(() => window.latticePage.figures.rows > 0, { timeout: 5000 });
    await Promise.all([page.waitForNavigation(), page.click('#restart')]);
    await page.waitForFunction(() => window.latticePage.presents > 0 && window.latticePage.figures.rows > 0,
      { timeout: 10000 });
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('sharing', () => {
  // A session of noise3d (seeded from the clock): Space pauses it; the address Share makes.
  async function pausedSession() {
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    await pause(700);
    await page.keyboard.press('Space');
    await pause(400);
    await page.click('#share');
    await page.waitForFunction(() => /copied|address bar/.test(document.getElementById('message').textContent),
      { timeout: 5000 });
    const address = await page.evaluate(() => location.href);
    return { page, errors, address };
  }

  test('a shared address opened in another page replays the run to the same picture, then hands over', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const first = await pausedSession();
    assert.match(first.address, /\?program=noise3d#share=60~[A-Za-z0-9_-]+$/);
    const shownThere = await picture(first.page);

    const second = await open(first.address);
    await second.page.waitForFunction(() => window.latticePage.share.replayed, { timeout: 30000 });
    await pause(300);
    assert.ok((await picture(second.page)).equals(shownThere), 'the replayed picture differs');
    assert.equal(await second.page.$eval('#message', (e) => e.textContent), 'The shared run has been replayed: it is yours now.');
    // The user's keys reach the program now: Space resumes it.
    await second.page.keyboard.press('Space');
    await pause(400);
    assert.ok(!(await picture(second.page)).equals(shownThere), 'a key after the replay changed nothing');

    // The address holds the session as a script of the headless machine: it replays there too.
    const data = Buffer.from(first.address.split('~')[1], 'base64url');
    const script = unpackScript(inflateSync(data), 16000000);
    assert.match(script, /^# noise3d: a session's input/);
    const seed = /^# options: --draws 2 --seed ([0-9]+)$/m.exec(script)[1];
    const folder = nativeRun('noise3d', `${script}idle 10\ndump end.dump\nkey Escape\n`, ['--seed', seed]);
    const dump = readFileSync(join(folder, 'end.dump'));
    const eight = (v) => Math.floor(((v & 63) * 255 + 31) / 63);
    const rgba = Buffer.alloc(320 * 200 * 4);
    for (let i = 0; i < 64000; i++) {
      const at = 64000 + 3 * dump[i];
      rgba.set([eight(dump[at]), eight(dump[at + 1]), eight(dump[at + 2]), 255], 4 * i);
    }
    assert.ok(rgba.equals(shownThere), 'the headless replay of the shared script shows another picture');
    assert.deepEqual(first.errors, []);
    assert.deepEqual(second.errors, []);
    await first.page.close();
    await second.page.close();
  });

  // wave100's event mouse by a locked mouse (relative motion) and by touch (the program's pointer
  // first pushed into the corner, then brought under the finger): stamps, then Space's step mode.
  const waveSessions = [
    ['a locked mouse', false, async (page, at) => {
      await page.mouse.move(...await at(30, 70));
      await page.mouse.down();  // takes the pointer where the browser allows it
      await page.mouse.up();
      await pause(200);
      for (const [x, y] of [[40, 60], [50, 50], [60, 40]]) {
        await page.mouse.move(...await at(x, y), { steps: 5 });
        await pause(50);
      }
      await page.mouse.down();
      await pause(150);
      await page.mouse.up();
      await page.mouse.move(...await at(70, 70), { steps: 5 });
    }],
    ['touch', true, async (page, at) => {
      await page.touchscreen.touchStart(...await at(30, 70));
      await pause(100);
      for (const x of [10, -20, 10, 30, 50]) {
        await page.touchscreen.touchMove(...await at(x, 70));
        await pause(30);
      }
      await page.touchscreen.touchEnd();
      await page.touchscreen.touchStart(...await at(80, 40));
      await pause(100);
      await page.touchscreen.touchEnd();
    }],
  ];
  for (const [how, hasTouch, act] of waveSessions) {
    test(`wave100 stamped by ${how}, shared, gives the same picture in another page`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open('program=wave100', { hasTouch });
      await mouseReady(page);
      await act(page, (x, y) => at(page, x, y));
      await pause(300);
      await page.keyboard.press('Space');
      await pause(300);
      await ctrl(page, 'F10');  // frees a locked pointer, so that the click reaches Share
      await pause(200);
      await page.click('#share');
      await page.waitForFunction(() => /copied|address bar/.test(document.getElementById('message').textContent),
        { timeout: 5000 });
      const address = await page.evaluate(() => location.href);
      const shown = await picture(page);
      const second = await open(address);
      await second.page.waitForFunction(() => window.latticePage.share.replayed, { timeout: 30000 });
      await pause(300);
      assert.ok((await picture(second.page)).equals(shown), 'the replayed picture differs');
      assert.deepEqual(errors, []);
      assert.deepEqual(second.errors, []);
      await page.close();
      await second.page.close();
    });
  }

  // Share sets the address; any input after it takes the fragment off, so that the bar never
  // holds a link that replays an older run. A replayed address stands until the user's input.
  test('the address holds the run on the page, or no run', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const first = await pausedSession();
    const hash = () => first.page.evaluate(() => location.hash);
    assert.match(await hash(), /^#share=/);
    await first.page.keyboard.press('Space');
    await first.page.waitForFunction(() => location.hash === '', { timeout: 5000 })
      .catch(() => assert.fail('the address still holds the run before the key'));
    await pause(300);
    await first.page.keyboard.press('Space');
    await first.page.click('#share');
    await first.page.waitForFunction((before) => location.href !== before && /^#share=/.test(location.hash),
      { timeout: 5000 }, first.address);
    const address = await first.page.evaluate(() => location.href);

    const second = await open(address);
    await second.page.waitForFunction(() => window.latticePage.share.replayed, { timeout: 30000 });
    await pause(300);
    assert.equal(await second.page.evaluate(() => location.href), address, 'the replayed run\'s address was dropped');
    await second.page.keyboard.press('Space');
    await second.page.waitForFunction(() => location.hash === '', { timeout: 5000 })
      .catch(() => assert.fail('the replayed address stands after the user\'s key'));
    assert.deepEqual(first.errors, []);
    assert.deepEqual(second.errors, []);
    await first.page.close();
    await second.page.close();
  });

  // A session whose whole input does not fit in an address (moves to random places, which no
  // compression shortens): Share gives the longest start that fits, says so, and it replays.
  test('past the longest address Share gives the start of the run and says how much', async (t) => {
    if (skipWithoutBrowser(t)) return;
    let seed = 5;
    const random = (n) => {
      seed ^= seed << 13;
      seed ^= seed >>> 17;
      seed ^= seed << 5;
      return (seed >>> 0) % n;
    };
    const moves = Array.from({ length: 60000 }, () => `move ${random(320)} ${random(200)}\nidle 1`);
    writeFileSync(join(work, 'long.txt'), `wait 2\n${moves.join('\n')}\nidle 1\nmove 5 5\n`);
    const { page, errors } = await open('program=diffcomp&script=test-scripts/long.txt&seed=3&speed=max');
    await firstFrame(page);
    await page.waitForFunction(() => window.latticePage.share.logLength() >= 0 && !window.latticePage.share.scriptPlays(),
      { timeout: 120000 });
    await page.click('#share');
    await page.waitForFunction(() => /copied|address bar/.test(document.getElementById('message').textContent),
      { timeout: 30000 });
    const message = await page.$eval('#message', (e) => e.textContent);
    assert.match(message, /^The address of the first [0-9]{1,2} % of this session's input \(all of it is too long /);
    const address = await page.evaluate(() => location.href);
    assert.ok(address.length - address.indexOf('#') <= 100000, `${address.length} characters`);
    const script = unpackScript(inflateSync(Buffer.from(address.split('~')[1], 'base64url')), 16000000);
    const kept = script.split('\n').filter((line) => line.startsWith('move ')).length;
    assert.ok(kept > 10000 && kept < 60000, `${kept} moves kept`);

    const second = await open(address);
    await second.page.waitForFunction(() => window.latticePage.share.replayed, { timeout: 60000 });
    assert.deepEqual(second.errors, []);
    assert.deepEqual(errors, []);
    await page.close();
    await second.page.close();
  });

  // Ctrl+F8 as in the window: the session so far as a script download, which replays natively to
  // its end.
  test('Ctrl+F8 saves the session as a script', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d&seed=4');
    await firstFrame(page);
    await pause(500);
    await page.keyboard.press('Space');
    await pause(300);
    await ctrl(page, 'F8');
    const { name, bytes } = await download(page);
    assert.equal(name, 'noise3d-001.txt');
    const script = bytes.toString('utf8');
    assert.match(script, /^# noise3d: a session's input; replay it with\n.*\n# options:(?: --draws [0-9]+)? --seed 4\n/);
    assert.match(script, /\nkey Space\n/);
    assert.match(await page.$eval('#message', (e) => e.textContent), /saved as noise3d-001\.txt/);
    assert.match(script, /\nend\n$/);
    nativeRun('noise3d', script, []);  // its own options line; it ends where it was saved, status 0
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('input is held back while the shared run replays', async (t) => {
    if (skipWithoutBrowser(t)) return;
    // A run of 30000 polls, replayed flat out: Escape pressed during its replay does not end it.
    const script = "# noise3d: a session's input; replay it with\n#   noise3d --headless --script FILE and the options below\n" +
      '# options: --draws 2 --seed 3\nidle 30000\n';
    const address = `${base}index.html?program=noise3d#share=60~${deflateSync(script).toString('base64url')}`;
    const { page, errors } = await open(address);
    await firstFrame(page);
    assert.equal(await page.evaluate(() => window.latticePage.share.replaying()), true);
    await page.keyboard.press('Escape');
    await pause(500);
    assert.equal(await page.evaluate(() => window.latticePage.ended), false, 'Escape reached the program during the replay');
    await page.waitForFunction(() => window.latticePage.share.replayed, { timeout: 30000 });
    const replayMs = await page.evaluate(() => performance.now() - window.latticePage.firstFrameAt);
    assert.ok(replayMs < 20000, `30000 polls replayed in ${replayMs} ms`);
    assert.equal(await page.evaluate(() => window.latticePage.speed), 60, 'the shared speed was not set after the replay');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.latticePage.ended, { timeout: 5000 });
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a bad shared address gives one plain line and the program starts without it', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page: source, address } = await pausedSession();
    await source.close();
    const [front, data] = address.split('~');
    const altered = data.slice(0, 20) + (data[20] === 'A' ? 'B' : 'A') + data.slice(21);
    const pack = (text) => `${base}index.html?program=noise3d#share=60~${deflateSync(text).toString('base64url')}`;
    const head = "# noise3d: a session's input; replay it with\n#   noise3d --headless --script FILE and the options below\n";
    const cases = [
      ['truncated', `${front}~${data.slice(0, data.length - 8)}`, /cut short or altered/],
      ['altered', `${front}~${altered}`, /cut short or altered/],
      ['too long', `${front}~${data}${'A'.repeat(100000)}`, /longer than 100000 characters/],
      ['not of the form', `${base}index.html?program=noise3d#share=60~abc<script>`, /not of the form/],
      ['too fast', `${base}index.html?program=noise3d#share=999999~${data}`, /speed is above/],
      ['another program\'s run', address.replace('program=noise3d', 'program=wave100'), /no run of wave100/],
      ['an options line it does not know', pack(`${head}# options: --draws 2 --seed 1 --record x.gif\nidle 5\n`), /options line/],
      // Made before the draws changed (no --draws), or under another layout.
      ['a run of the earlier draws', pack(`${head}# options: --seed 1\nidle 5\n`), /earlier build, whose random draws differ/],
      ['a run of another layout', pack(`${head}# options: --draws 1 --seed 1\nidle 5\n`), /earlier build/],
      // HTML, and a script the program's parser refuses: only ever text on the page.
      ['markup in a script', pack(`${head}# options: --draws 2 --seed 1\nkey <img src=x onerror="window.pwned=1">\n`),
        /^This shared address cannot be played \(script:4: .*\); noise3d starts without it\.$/],
    ];
    for (const [what, bad, reason] of cases) {
      const { page, errors } = await open(bad);
      await page.waitForFunction(() => window.latticePage.running && window.latticePage.presents > 0 &&
        /cannot be played/.test(document.getElementById('message').textContent), { timeout: 20000 })
        .catch(async () => {
          const seen = await page.evaluate(() => [window.latticePage.running, document.getElementById('message').textContent]);
          throw new Error(`${what}: ${JSON.stringify(seen)}`);
        });
      await pause(300);
      const message = await page.$eval('#message', (e) => ({ text: e.textContent, elements: e.children.length }));
      const program = /program=(\w+)/.exec(bad)[1];
      assert.match(message.text, new RegExp(`^This shared address cannot be played \\(.+\\); ${program} starts without it\\.$`),
        what);
      assert.match(message.text, reason, what);
      assert.equal(message.elements, 0, what);
      assert.equal(await page.evaluate(() => window.pwned), undefined, what);
      assert.equal(await page.evaluate(() => location.hash), '', `${what}: the address keeps the bad fragment`);
      assert.equal(await page.evaluate(() => window.latticePage.running && !window.latticePage.share.replaying()), true,
        `${what}: the program does not run as itself`);
      assert.deepEqual(errors, [], what);
      await page.close();
    }
  });
});
