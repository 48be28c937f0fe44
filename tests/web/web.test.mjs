// The web page in Debian's Chromium: every program's scripted run gives the native build's dump
// byte for byte, and real keys, mouse and touch reach the programs through the page. The page's
// own behaviour (keyboard, layouts, loading, the address, the server) is tried in page_experience.mjs.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PROGRAMS, TABLE, nativeBin, siteFile, top } from './support.mjs';
import {
  SCREENS, at, base, ended, firstFrame, mouseReady, open, pause, region, skipWithoutBrowser, touchDrag, until, work,
} from './harness.mjs';
import './page_experience.mjs';
import './page_layout.mjs';
import './page_controls.mjs';
import './site_names.mjs';

const README = { diffcomp: 'diffcomp', diffvar: 'diffvar', laplace: 'laplace', wave100: 'wave', wave320: 'wave',
  noise3d: 'noise3d' };

describe('scripted runs give the native pictures', () => {
  for (const program of PROGRAMS) {
    test(program, async (t) => {
      if (skipWithoutBrowser(t)) return;
      // The README's script with dumps instead of PNG pictures (the browser build writes no PNG).
      const script = readFileSync(join(top, 'docs', 'scripts', `${program}.txt`), 'utf8')
        .replace(/^shot (\S+)\.png/gm, 'dump $1.dump');
      assert.match(script, /^dump /m);
      const scriptFile = join(work, `${program}.txt`);
      writeFileSync(scriptFile, script);
      const dumpName = script.match(/^dump (\S+)/m)[1];
      const nativeFolder = mkdtempSync(join(work, `${program}-native-`));
      execFileSync(join(nativeBin, program), ['--headless', '--script', scriptFile, '--seed', '7'],
        { cwd: nativeFolder, stdio: ['ignore', 'ignore', 'inherit'] });
      const native = readFileSync(join(nativeFolder, dumpName));
      assert.equal(native.length, 64000 + 768);

      const { page, errors } = await open(`program=${program}&script=test-scripts/${program}.txt&seed=7&speed=max`);
      await firstFrame(page);
      assert.equal(await ended(page, 120000), 0);
      const dump = Buffer.from(await page.evaluate((name) => window.latticePage.readFile(name), dumpName));
      assert.equal(dump.length, native.length);
      assert.ok(dump.equals(native), `the browser's ${dumpName} differs from the native one`);
      // The program closed its screen at its end: the page shows the text screen's black, also
      // when the run ended before an animation frame came (at full speed it often does).
      const shown = await region(page, 0, 0, 320, 200);
      const lit = shown.filter((v, i) => i % 4 !== 3 && v !== 0).length;
      assert.equal(lit, 0, `the ended page still shows the program's picture (${lit} colour bytes not black)`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// Whether wave100's tank shows a crest around picture pixel (30, 70). A crest is red; the
// crosshair's arms leave the diagonal neighbours of its centre free.
function discUnder(page) {
  const red = async (x, y) => {
    const [r, g, b] = await region(page, x, y, x + 1, y + 1);
    return r > 150 && r - b > 80 && r - g > 80;
  };
  return async () => (await red(32, 72)) && (await red(28, 68));
}

describe('input through the browser', () => {
  test('keys change wave100\'s panel, from the keyboard and from the page\'s buttons', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave100');
    await firstFrame(page);
    // The value under "Amorti", and the one under "Rayon".
    const damping = () => region(page, 200, 17, 300, 29);
    const radius = () => region(page, 200, 79, 300, 91);
    await pause(200);
    const damping32 = await damping();
    const radius10 = await radius();
    await page.keyboard.type('a');
    assert.ok(await until(async () => JSON.stringify(await damping()) !== JSON.stringify(damping32)), 'a changed nothing');
    await page.keyboard.type('A');
    assert.ok(await until(async () => JSON.stringify(await damping()) === JSON.stringify(damping32)), 'A did not undo a');
    // An arrow arrives as 0 and its scan code, which wave100 reads as a letter: Right is M.
    const amplitude = () => region(page, 150, 39, 300, 51);
    const amplitude127 = await amplitude();
    await page.keyboard.press('ArrowRight');
    assert.ok(await until(async () => JSON.stringify(await amplitude()) !== JSON.stringify(amplitude127)), 'Right changed nothing');
    await page.keyboard.type('m');
    assert.ok(await until(async () => JSON.stringify(await amplitude()) === JSON.stringify(amplitude127)), 'm did not undo Right');
    await page.click('#keys-toggle');
    await page.click('#keypad button[data-key="r"]');
    assert.ok(await until(async () => JSON.stringify(await radius()) !== JSON.stringify(radius10)), 'the r button changed nothing');
    await page.click('#keypad button[data-key="R"]');
    assert.ok(await until(async () => JSON.stringify(await radius()) === JSON.stringify(radius10)), 'R did not undo r');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the left button stamps a disc into wave100\'s tank; Escape frees a locked pointer, then ends', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave100');
    await mouseReady(page);
    const reddish = discUnder(page);
    assert.equal(await reddish(), false);
    await page.mouse.move(...await at(page, 30, 70));
    // The first click takes the pointer where the browser allows pointer lock; it only takes it.
    await page.mouse.down();
    await page.mouse.up();
    // The lock may come late on a loaded machine: a second click before it would be the one taken.
    const locked = await until(() => page.evaluate(() => window.latticePage.locked), 3000);
    if (!locked) {
      // Without the lock that click was a click; the tank settles again.
      await pause(300);
    }
    await page.mouse.down();
    assert.ok(await until(reddish, 5000), 'no disc under the pointer');
    await page.mouse.up();
    if (locked) {
      await page.keyboard.press('Escape');
      await pause(300);
      assert.equal(await page.evaluate(() => window.latticePage.ended), false, 'Escape with the pointer locked ended');
      assert.equal(await page.evaluate(() => window.latticePage.locked), false);
    } else {
      t.diagnostic('pointer lock not granted in this browser: the crosshair followed the page pointer');
    }
    await page.keyboard.press('Escape');
    assert.equal(await ended(page, 5000), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A browser may refuse the lock: here a frame that embeds the page without allowing it. The click
  // that asked for the lock must still reach the program, and so must the next.
  test('in a frame that refuses the pointer lock, every click stamps wave100\'s tank', async (t) => {
    if (skipWithoutBrowser(t)) return;
    writeFileSync(join(work, 'embed.html'), '<!doctype html><body style="margin:0">' +
      '<iframe sandbox="allow-scripts allow-same-origin" src="../index.html?program=wave100" ' +
      'style="width:1200px;height:780px;border:0"></iframe></body>');
    const { page, errors } = await open(null, { address: `${base}test-scripts/embed.html` });
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    await mouseReady(frame);
    await frame.evaluate(() => {
      window.lockRefusals = 0;
      document.addEventListener('pointerlockerror', () => { window.lockRefusals += 1; });
    });
    const reddish = discUnder(frame);
    // While the button is held wave100 stamps at every step, so the crest stays; a free ripple
    // passes the two pixels and goes.
    const staysRed = async () => {
      for (let sample = 0; sample < 8; sample++) {
        if (!(await reddish())) return false;
        await pause(75);
      }
      return true;
    };
    await page.mouse.move(...await at(frame, 30, 70));
    for (const click of [1, 2]) {
      await page.mouse.down();
      assert.ok(await until(reddish, 5000) && await staysRed(), `click ${click} did not stamp`);
      await page.mouse.up();
      assert.equal(await frame.evaluate(() => window.lockRefusals), click);
      await pause(300);
    }
    assert.equal(await frame.evaluate(() => window.latticePage.locked), false);
    // The browser's own word on each refusal, and the embedding page's missing icon.
    assert.deepEqual(errors.filter((e) => !/^Blocked pointer lock|404 \(Not Found\)/.test(e)), []);
    await page.close();
  });

  test('in fullscreen Escape leaves fullscreen first, the pointer locked or not; then it goes to the program', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave320');
    await firstFrame(page);
    const width = () => page.$eval('#screen', (e) => e.getBoundingClientRect().width);
    const small = await width();
    await page.click('#fullscreen');
    assert.ok(await until(() => page.evaluate(() => document.fullscreenElement?.id === 'stage'), 5000), 'no fullscreen');
    assert.ok(await until(async () => (await width()) > small), 'the picture did not grow in fullscreen');
    await page.mouse.click(...await at(page, 160, 100));  // takes the pointer where allowed
    await pause(200);
    await page.keyboard.press('Escape');
    assert.ok(await until(() => page.evaluate(() => !document.fullscreenElement), 5000), 'Escape did not leave fullscreen');
    await pause(300);
    assert.equal(await page.evaluate(() => window.latticePage.ended), false, 'the Escape that left fullscreen ended the program');
    await page.keyboard.press('Escape');
    assert.equal(await ended(page, 5000), 0);
    assert.equal(await page.$eval('#overlay', (e) => e.hidden), false);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // laplace's bar: cadre, dessine, lance, fin along the bottom row.
  async function laplaceSession(page, tap, drag) {
    await firstFrame(page);
    await pause(200);
    await tap(160, 100);  // stops the title run
    await pause(300);
    await tap(20, 195);  // cadre
    await pause(300);
    // The work area is covered in plain colour, then the dragged rectangle turns black.
    const inside = () => region(page, 120, 90, 121, 91);
    await drag([40, 30], [200, 150]);
    assert.ok(await until(async () => (await inside()).slice(0, 3).every((v) => v === 0)), 'no black frame');
    const outside = await region(page, 250, 170, 251, 171);
    assert.ok(outside.slice(0, 3).some((v) => v !== 0), 'the work area outside the frame is black');
    await pause(200);
    await tap(70, 195);  // dessine
    await pause(300);
    const cell = () => region(page, 100, 80, 101, 81);
    await drag([100, 80], [100, 80]);
    assert.ok(await until(async () => (await cell()).slice(0, 3).some((v) => v !== 0)), 'no painted cell');
    return cell;
  }

  test('laplace by mouse: a frame dragged, a cell painted, then "fin" ends it', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=laplace');
    const tap = async (x, y) => { await page.mouse.click(...await at(page, x, y), { delay: 60 }); };
    const drag = async ([x0, y0], [x1, y1]) => {
      await page.mouse.move(...await at(page, x0, y0));
      await page.mouse.down();
      await pause(150);
      await page.mouse.move(...await at(page, x1, y1), { steps: 8 });
      await pause(150);
      await page.mouse.up();
    };
    await laplaceSession(page, tap, drag);
    await page.mouse.click(...await at(page, 100, 80), { button: 'right', delay: 60 });  // back to the bar
    await pause(300);
    await tap(160, 195);  // fin
    assert.equal(await ended(page, 5000), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('laplace by touch: the same frame and cell with a finger', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=laplace', { hasTouch: true });
    const tap = async (x, y) => {
      const [px, py] = await at(page, x, y);
      await page.touchscreen.touchStart(px, py);
      await pause(60);
      await page.touchscreen.touchEnd();
    };
    const drag = (from, to) => touchDrag(page, from, to);
    await laplaceSession(page, tap, drag);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A click whose press and release come together (the test driver's, a touchpad's tap) is held
  // until the polled program has read the press: it stops laplace's title run.
  test('a click with no hold reaches a polled program: it stops laplace\'s title run', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=laplace');
    await firstFrame(page);
    await pause(300);
    const picture = () => region(page, 0, 0, 320, 200).then((bytes) => Buffer.from(bytes).toString('base64'));
    const changes = async () => {
      const before = await picture();
      await pause(400);
      return (await picture()) !== before;
    };
    assert.ok(await until(changes, 10000), 'the title run stands still');
    await page.mouse.click(...await at(page, 300, 20));
    await pause(300);
    assert.equal(await changes(), false, 'the click did not stop the title run');
    assert.deepEqual(errors, []);
    await page.close();
  });

  // laplace's "dessine" paints where a mouse read finds the pointer at rest with the left button
  // down; the PC's loop reads far more often than the hand moves, so a stroke paints every cell it
  // passes. At the default pace, with the hand's motion every 8 ms, the page must paint the whole
  // line at 250 and at 1000 CSS px a second, by mouse (2.8 CSS px a cell) and by finger (one).
  for (const [how, viewport] of [['mouse', SCREENS.desktop], ['finger', SCREENS.phoneUpright]]) {
    test(`laplace's "dessine" paints every cell of a stroke at a hand's speed, by ${how}`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open('program=laplace', { viewport });
      const touch = Boolean(viewport.hasTouch);
      const down = async (x, y) => {
        if (touch) return page.touchscreen.touchStart(x, y);
        await page.mouse.move(x, y);
        await pause(100);
        return page.mouse.down();
      };
      const move = (x, y) => (touch ? page.touchscreen.touchMove(x, y) : page.mouse.move(x, y));
      const up = () => (touch ? page.touchscreen.touchEnd() : page.mouse.up());
      const tap = async (x, y) => {
        await down(...await at(page, x, y));
        await pause(80);
        await up();
      };
      await firstFrame(page);
      await pause(300);
      await tap(300, 20);  // stops the title run
      await pause(300);
      await tap(78, 195);  // dessine
      await pause(300);
      // The frame's edge lines, which no step writes (black however long the title ran); the
      // crosshair, left at the end, covers the last cells.
      const FIRST = 100, LAST = 179, CHECKED_TO = 176;
      const blackCells = (row) => page.evaluate((row, from, to) => {
        const data = document.getElementById('screen').getContext('2d').getImageData(from, row, to - from + 1, 1).data;
        const black = [];
        for (let i = 0; i <= to - from; i++) if (data[4 * i] + data[4 * i + 1] + data[4 * i + 2] === 0) black.push(from + i);
        return black;
      }, row, FIRST, CHECKED_TO);
      for (const [speed, row] of [[250, 60], [1000, 140]]) {
        assert.equal((await blackCells(row)).length, CHECKED_TO - FIRST + 1, `row ${row} was not black before`);
        const [x0, y] = await at(page, FIRST, row);
        const [x1] = await at(page, LAST, row);
        await down(x0, y);
        for (let x = x0; x < x1; x += speed * 8 / 1000) {
          await move(touch ? Math.round(x) : x, y);
          await pause(8);
        }
        await move(x1, y);
        await pause(50);
        await up();
        await pause(500);
        assert.deepEqual(await blackCells(row), [], `cells of row ${row} not painted at ${speed} px/s`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('by touch a finger stamps in wave100 and moves diffcomp\'s probe', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const wave = await open('program=wave100', { hasTouch: true });
    await firstFrame(wave.page);
    const red = async (x, y) => {
      const [r, g, b] = await region(wave.page, x, y, x + 1, y + 1);
      return r > 150 && r - b > 80 && r - g > 80;
    };
    await wave.page.touchscreen.touchStart(...await at(wave.page, 30, 70));
    assert.ok(await until(async () => (await red(32, 72)) && (await red(28, 68)), 5000), 'no disc under the finger');
    // Out past the picture's left edge and back: the crosshair stops at the edge and comes back
    // under the finger, not 50 pixels to its right.
    for (const x of [10, -20, -50, -20, 10, 30]) {
      await wave.page.touchscreen.touchMove(...await at(wave.page, x, 70));
      await pause(30);
    }
    await wave.page.touchscreen.touchMove(...await at(wave.page, 30, 40));
    assert.ok(await until(async () => (await red(32, 42)) && (await red(28, 38)), 5000), 'no disc under the finger');
    assert.equal(await red(82, 42), false, 'the stamp drifted from the finger');
    await wave.page.touchscreen.touchEnd();
    assert.deepEqual(wave.errors, []);
    await wave.page.close();

    const { page, errors } = await open('program=diffcomp', { hasTouch: true });
    await firstFrame(page);
    const readout = async () => JSON.stringify(await region(page, 175, 135, 270, 160));
    const before = await readout();  // the pointer starts at the centre, over another panel
    await page.touchscreen.touchStart(...await at(page, 40, 30));
    assert.ok(await until(async () => (await readout()) !== before), 'the readout did not follow the finger');
    await page.touchscreen.touchEnd();
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('diffcomp\'s readout follows the pointer', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=diffcomp');
    await firstFrame(page);
    // The three readout lines at (175, 135).
    const readout = async () => JSON.stringify(await region(page, 175, 135, 270, 160));
    const blankAt = async (x, y) => {
      await page.mouse.move(...await at(page, x, y));
      await pause(150);
      return readout();
    };
    const blank = await blankAt(300, 190);
    const byte = await blankAt(40, 30);   // the byte lattice
    const real = await blankAt(40, 100);  // the real lattice
    assert.notEqual(byte, blank, 'nothing shown over the byte lattice');
    assert.notEqual(real, blank, 'nothing shown over the real lattice');
    assert.notEqual(real, byte, 'the same readout over two panels');
    assert.equal(await blankAt(300, 190), blank, 'the readout stays after the pointer left the panels');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Escape ends a program; the page says so and starts it again', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    await page.keyboard.press('Escape');
    assert.equal(await ended(page, 5000), 0);
    assert.equal(await page.$eval('#overlay', (e) => e.hidden), false);
    assert.match(await page.$eval('#overlay-text', (e) => e.textContent), /noise3d has ended/);
    await page.click('#again');
    await page.waitForFunction(() => window.latticePage.running && window.latticePage.presents > 0, { timeout: 10000 });
    assert.equal(await page.$eval('#overlay', (e) => e.hidden), true);
    await page.keyboard.press('Escape');
    assert.equal(await ended(page, 5000), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the speed buttons walk the ladder through 60; the screenshot is a 4:3 PNG of the picture', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    const speed = () => page.evaluate(() => [window.latticePage.speed, document.getElementById('speed').textContent]);
    await page.click('#faster');
    assert.ok(await until(async () => (await speed())[0] === 120));
    assert.deepEqual(await speed(), [120, '120 steps/s']);
    await page.click('#slower');
    await page.click('#slower');
    assert.ok(await until(async () => (await speed())[0] === 30));
    // The window's hotkeys, where the browser lets them through (it does for a page's own input).
    await page.keyboard.down('Control');
    await page.keyboard.press('F12');
    await page.keyboard.press('F11');
    await page.keyboard.press('F11');
    await page.keyboard.up('Control');
    assert.ok(await until(async () => (await speed())[0] === 15), `Ctrl+F12, Ctrl+F11 twice gave ${await speed()}`);
    await page.click('#faster');
    assert.ok(await until(async () => (await speed())[0] === 30));
    // The ladder goes through 60: down three steps and up three comes back to it.
    for (const [button, expected] of [['#faster', 60], ['#slower', 30], ['#slower', 15], ['#slower', 8],
                                      ['#faster', 15], ['#faster', 30], ['#faster', 60], ['#slower', 30]]) {
      await page.click(button);
      assert.ok(await until(async () => (await speed())[0] === expected), `${button} gave ${await speed()}`);
    }
    // Thirty steps a second: the picture changes about thirty times a second, not sixty.
    const before = await page.evaluate(() => window.latticePage.presents);
    await pause(1000);
    const shown = await page.evaluate(() => window.latticePage.presents) - before;
    assert.ok(shown >= 20 && shown <= 40, `${shown} pictures in a second at 30 steps/s`);
    // The download is caught at the link the page clicks.
    await page.evaluate(() => {
      HTMLAnchorElement.prototype.click = function () { window.caught = { href: this.href, name: this.download }; };
    });
    await page.keyboard.press('Space');  // noise3d pauses: the picture stands still
    await pause(200);
    await page.click('#screenshot');
    await page.waitForFunction(() => window.caught, { timeout: 5000 });
    const shot = await page.evaluate(async () => {
      const blob = await (await fetch(window.caught.href)).blob();
      const image = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const screen = document.getElementById('screen').getContext('2d');
      // Picture pixel (x, y) is the 5 x 6 block at (5x, 6y) of the shot.
      let same = true;
      for (const [x, y] of [[10, 10], [130, 30], [250, 100], [319, 199]]) {
        const a = Array.from(screen.getImageData(x, y, 1, 1).data);
        const b = Array.from(context.getImageData(5 * x + 2, 6 * y + 3, 1, 1).data);
        same = same && a.every((v, i) => v === b[i]);
      }
      return { name: window.caught.name, type: blob.type, width: image.width, height: image.height, same };
    });
    assert.deepEqual(shot, { name: 'noise3d-001.png', type: 'image/png', width: 1600, height: 1200, same: true });
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a program paced faster than it can step still lets the page draw and take keys', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave320&speed=100000');
    await firstFrame(page);
    const before = await page.evaluate(() => window.latticePage.presents);
    await pause(1000);
    const shown = await page.evaluate(() => window.latticePage.presents) - before;
    assert.ok(shown >= 20, `${shown} pictures in a second`);
    await page.keyboard.press('Escape');
    assert.equal(await ended(page, 5000), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a bad script shows its line and message on the page; the program runs without it, also when started again',
    async (t) => {
      if (skipWithoutBrowser(t)) return;
      writeFileSync(join(work, 'bad.txt'), 'wait 3\nkey NoSuchKey\n');
      const { page, errors } = await open('program=wave100&script=test-scripts/bad.txt');
      await firstFrame(page);
      const message = () => page.$eval('#message', (e) => e.textContent);
      assert.match(await message(), /^script:2: unknown key 'NoSuchKey' .*wave100 started without the script\.$/);
      assert.equal(await page.evaluate(() => window.latticePage.running), true);
      await page.keyboard.press('Escape');
      assert.equal(await ended(page, 5000), 0);
      await page.click('#again');
      await page.waitForFunction(() => window.latticePage.running && window.latticePage.presents > 0, { timeout: 10000 });
      assert.equal((await message()).split('\n').length, 1, 'the message grew on starting again');
      await page.keyboard.press('Escape');
      assert.equal(await ended(page, 5000), 0);
      assert.deepEqual(errors, []);
      await page.close();
    });
});

describe('help', () => {
  // The keys a program answers, as its README lists them in its key section.
  function readmeKeys(program) {
    const text = readFileSync(join(top, 'programs', README[program], 'README.md'), 'utf8');
    const section = text.slice(text.indexOf('\n## Keys')).split(/\n## (?!Keys)/)[0];
    const keys = new Set();
    for (const [, quoted] of section.matchAll(/`([A-Za-z])`/g)) keys.add(quoted);
    for (const [, first, second] of section.matchAll(/^\| ([A-Za-z])(?:, ([A-Za-z]))? \|/gm)) {
      keys.add(first);
      if (second) keys.add(second);
    }
    for (const [named] of section.matchAll(/\b(Space|Escape)\b/g)) keys.add(named);
    if (/\bany key\b/.test(section)) keys.add('any key');
    return keys;
  }

  for (const program of PROGRAMS) {
    test(`${program}'s help lists every key it answers`, async () => {
      const response = await fetch(`${base}${siteFile(`help/${TABLE[program].help}.html`)}`);
      assert.equal(response.status, 200);
      const html = await response.text();
      const listed = new Set([...html.matchAll(/<kbd>([^<]+)<\/kbd>/g)].map((m) => m[1]));
      const keys = readmeKeys(program);
      assert.ok(keys.size > 0);
      for (const key of keys) assert.ok(listed.has(key), `${program}: ${key} missing from the help`);
    });
  }
});
