// The page as a newcomer meets it, on a desktop, phones and tablets: the toolbar from the
// keyboard, no animation while nothing runs, the address's mistakes, loading on a slow link, the
// layouts and touch targets, the help's width, the speed's label, hosting in a sub-folder, the
// accessible names, and the README's figures of this build.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { brotliCompressSync, brotliDecompressSync, gunzipSync } from 'node:zlib';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PROGRAMS, TABLE, pageSizes, serve, site, siteFile, top } from './support.mjs';
import { SCREENS, at, base, browser, ended, firstFrame, open, pause, region, skipWithoutBrowser, touchDrag, until, work } from './harness.mjs';

const TOUCH_TARGET = 40;  // CSS px, the least a finger can hit

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const presents = (page) => page.evaluate(() => window.latticePage.presents);
const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
const visible = (page, selector) => page.$eval(selector, (e) => {
  const box = e.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(e).visibility !== 'hidden';
});

// A tap of the finger in the middle of the element.
async function tap(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await pause(80);
  await page.touchscreen.touchEnd();
}

// Presses `key` (with Shift when `shift`) until the element `id` has the focus, at most `times` times.
async function pressUntilFocused(page, key, id, { shift = false, times = 15 } = {}) {
  for (let i = 0; i < times && (await focused(page)) !== id; i++) {
    if (shift) await page.keyboard.down('Shift');
    await page.keyboard.press(key);
    if (shift) await page.keyboard.up('Shift');
  }
  return (await focused(page)) === id;
}

async function hasFocusRing(page, selector) {
  return page.$eval(selector, (e) => {
    const style = getComputedStyle(e);
    return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
  });
}

describe('the toolbar from the keyboard', () => {
  test('Tab reaches the toolbar, whose buttons take Enter and Space; the picture keeps the program\'s keys', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    assert.equal(await focused(page), 'screen', 'the picture does not have the focus at the start');
    const speed = () => page.evaluate(() => window.latticePage.speed);
    assert.ok(await pressUntilFocused(page, 'Tab', 'slower', { shift: true }), 'Shift+Tab never reached "−"');
    assert.ok(await hasFocusRing(page, '#slower'), 'no focus ring on "−"');
    await page.keyboard.press('Enter');
    assert.ok(await until(async () => (await speed()) === 30), `Enter on "−" gave ${await speed()} steps/s`);
    await page.keyboard.press('Space');
    assert.ok(await until(async () => (await speed()) === 15), `Space on "−" gave ${await speed()} steps/s`);
    assert.ok(await pressUntilFocused(page, 'Tab', 'keys-toggle'), 'Tab never reached "Keys"');
    const before = await presents(page);
    await page.keyboard.press('Space');
    assert.ok(await until(() => visible(page, '#keypad')), 'Space on "Keys" did not show the keys');
    assert.equal(await focused(page), 'keys-toggle', 'the focus left the button pressed from the keyboard');
    // noise3d was not paused by that Space: its picture goes on changing.
    assert.ok(await until(async () => (await presents(page)) > before + 3), 'the Space on "Keys" reached the program');
    // Back to the picture by Tab: its ring shows, and Space is the program's again (it pauses).
    assert.ok(await pressUntilFocused(page, 'Tab', 'screen'), 'Tab never came back to the picture');
    assert.ok(await hasFocusRing(page, '#screen'), 'no focus ring on the picture');
    await page.keyboard.press('Space');
    await pause(300);
    const paused = await presents(page);
    await pause(500);
    assert.equal(await presents(page), paused, 'Space on the picture did not pause noise3d');
    // A mouse click on a button gives the keys back to the picture.
    await page.click('#faster');
    assert.equal(await focused(page), 'screen');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('animation only while a program runs', () => {
  // Counts the animation frames the page is given.
  const counting = (page) => page.evaluateOnNewDocument(() => {
    window.animationFrames = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => { window.animationFrames++; callback(time); });
  });
  const framesInASecond = async (page) => {
    const first = await page.evaluate(() => window.animationFrames);
    await pause(1000);
    return (await page.evaluate(() => window.animationFrames)) - first;
  };

  test('no frames on the chooser nor after a program ended; none while it is paused, which sleeps until a key', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const chooser = await open(null, { prepare: counting });
    await pause(300);
    assert.equal(await framesInASecond(chooser.page), 0, 'the chooser animates');
    assert.deepEqual(chooser.errors, []);
    await chooser.page.close();

    const { page, errors } = await open('program=noise3d', { prepare: counting });
    await firstFrame(page);
    const running = await framesInASecond(page);
    assert.ok(running >= 30, `only ${running} frames a second while noise3d runs`);
    await page.keyboard.press('Space');  // noise3d pauses
    // However long a loaded machine takes to get there, the paused program falls asleep until
    // input; then nothing wakes it nor asks for frames.
    const asleep = () => page.evaluate(() => window.latticePage.asleep);
    assert.ok(await until(asleep), 'the paused noise3d never slept until input');
    await pause(100);  // a frame asked for before it fell asleep
    const before = await page.evaluate(() => [window.latticePage.presents, window.latticePage.resumes]);
    const paused = await framesInASecond(page);
    const after = await page.evaluate(() => [window.latticePage.presents, window.latticePage.resumes]);
    assert.equal(paused, 0, `${paused} frames a second while noise3d is paused`);
    assert.equal(after[1] - before[1], 0, `the paused noise3d woke ${after[1] - before[1]} times in a second`);
    assert.equal(after[0], before[0], 'the paused picture changed');
    assert.ok(await asleep(), 'the paused noise3d woke without input');
    await page.keyboard.press('Escape');  // ends the pause and then the program
    assert.equal(await ended(page, 5000), 0);
    await pause(300);
    assert.equal(await framesInASecond(page), 0, 'the page animates after the program ended');
    await page.click('#again');
    await firstFrame(page);
    assert.ok((await framesInASecond(page)) >= 30, 'no frames after starting again');
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The browser may hold the program back (the page busy with other work, a hidden tab): a
  // running program that drew nothing only because it could not run is not waiting, and goes on
  // by itself once let run.
  test('a running program held back by a busy page goes on by itself, without input', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=laplace');  // its title runs until a key or a click
    await firstFrame(page);
    for (let hold = 1; hold <= 8; hold++) {
      await page.evaluate(() => {
        const end = performance.now() + 200;
        while (performance.now() < end) { /* the page's thread is busy */ }
      });
      const before = await presents(page);
      assert.ok(await until(async () => (await presents(page)) > before + 3, 3000),
        `after hold ${hold} the program stood still (asleep until input: ${await page.evaluate(() => window.latticePage.asleep)})`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the address', () => {
  const SEED_RANGE = 'is not a whole number from 0 to 18446744073709551615: noise3d started with a random seed.';
  const SPEED_RANGE = 'is not a whole number from 1 to 100000 or max: noise3d started at its default speed.';
  const BAD_VALUES = [
    ['seed=abc', `seed=abc ${SEED_RANGE}`],
    ['seed=-1', `seed=-1 ${SEED_RANGE}`],
    ['seed=18446744073709551616', `seed=18446744073709551616 ${SEED_RANGE}`],
    ['seed=', `seed= ${SEED_RANGE}`],
    ['speed=-5', `speed=-5 ${SPEED_RANGE}`],
    ['speed=0', `speed=0 ${SPEED_RANGE}`],
    ['speed=100001', `speed=100001 ${SPEED_RANGE}`],
    ['speed=1.5', `speed=1.5 ${SPEED_RANGE}`],
  ];
  for (const [query, line] of BAD_VALUES) {
    test(`${query}: one line naming it and its range, the program started with the default`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open(`program=noise3d&${query}`);
      await firstFrame(page);
      assert.equal(await text(page, '#message'), line);
      assert.equal(await page.evaluate(() => window.latticePage.running), true);
      if (query.startsWith('speed')) assert.equal(await page.evaluate(() => window.latticePage.speed), 60);
      // Started again, it starts with the default once more.
      await page.keyboard.press('Escape');
      assert.equal(await ended(page, 5000), 0);
      await page.click('#again');
      await page.waitForFunction(() => window.latticePage.running && window.latticePage.presents > 0, { timeout: 10000 });
      assert.equal(await text(page, '#message'), line);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // What a bad seed's line says is what the run did: the programs that seed themselves took one
  // from the clock; the others seed nothing and start as they always do (the options of the
  // session's script say which).
  for (const [program, { seed }] of Object.entries(TABLE)) {
    test(`a bad seed for ${program}: the line says how it started, and so it did`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open(`program=${program}&seed=x`);
      await firstFrame(page);
      await page.waitForFunction(() => window.latticePage.share.log() !== null, { timeout: 10000 });
      assert.equal(await text(page, '#message'),
        `seed=x is not a whole number from 0 to 18446744073709551615: ${program} started ${seed}.`);
      const options = /^# options:(.*)$/m.exec(await page.evaluate(() => window.latticePage.share.log()))[1];
      assert.equal(/--seed [0-9]+/.test(options), seed === 'with a random seed', `${program}: options${options}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('values at the ends of their ranges are taken without a word', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d&seed=18446744073709551615&speed=1');
    await firstFrame(page);
    assert.equal(await text(page, '#message'), '');
    assert.equal(await visible(page, '#message-bar'), false);
    assert.equal(await page.evaluate(() => window.latticePage.speed), 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // What the page shows of the programs' table: the menu, the chooser's cards, each keypad.
  test('the menu and the chooser: the table\'s programs in its order, with its descriptions', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open(null);
    await page.waitForSelector('#chooser a');
    const cards = await page.$$eval('#chooser a', (links) => links.map((link) =>
      [link.querySelector('b').textContent, link.lastChild.textContent, link.getAttribute('href')]));
    assert.deepEqual(cards, PROGRAMS.map((name) => [name, TABLE[name].about, `index.html?program=${name}`]));
    const menu = await page.$$eval('#program option', (options) => options.map((o) => [o.value, o.textContent]));
    assert.deepEqual(menu, [['', 'choose…'], ...PROGRAMS.map((name) => [name, name])]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const program of PROGRAMS) {
    test(`${program}'s keypad: the table's bar buttons, right button and keys, in its order`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open(`program=${program}`);
      await page.waitForSelector('#keypad button');
      const buttons = await page.$$eval('#keypad button', (all) => all.map((button) => {
        const caption = button.querySelector('.what').textContent;
        const { bar, key } = button.dataset;
        return bar ? ['bar', bar, caption] : key ? ['key', key, caption] : [button.dataset.button, caption];
      }));
      const { bar, right, keys } = TABLE[program];
      assert.deepEqual(buttons, [...bar.map(([label, what]) => ['bar', label, what]),
        ...(right ? [['right', right]] : []), ...keys.map(([key, what]) => ['key', key, what])]);
      assert.ok(keys.length > 0);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  const UNKNOWN = [
    ['program=nosuch', 'There is no program "nosuch": choose one of the six below.'],
    ['program=', 'The address names no program (program= is empty): choose one below.'],
    ['program=Wave1000', 'There is no program "Wave1000": choose one of the six below.'],
    [`program=${encodeURIComponent('<img src=x onerror="window.hacked=1">')}`,
      'There is no program "<img src=x onerror="window.hacked=1">": choose one of the six below.'],
  ];
  for (const [query, line] of UNKNOWN) {
    test(`${query}: the chooser says the name is unknown`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open(query);
      await page.waitForSelector('#chooser a');
      assert.equal(await text(page, '#message'), line);
      assert.equal((await page.$$('#chooser a')).length, 6);
      await pause(100);
      assert.equal(await page.evaluate(() => window.hacked), undefined);
      assert.equal(await page.$('#message img'), null);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  for (const [asked, name] of [['Wave100', 'wave100'], ['NOISE3D', 'noise3d'], ['Laplace', 'laplace']]) {
    test(`program=${asked} starts ${name}`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open(`program=${asked}&seed=3`);
      await firstFrame(page);
      assert.equal(await page.evaluate(() => window.latticePage.program), name);
      assert.equal(await page.$eval('#program', (e) => e.value), name);
      assert.equal(new URL(page.url()).search, `?program=${name}&seed=3`);
      assert.equal(await text(page, '#message'), '');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  const UNREAD_SCRIPTS = [
    ['test-scripts/missing.txt', 'cannot read the script test-scripts/missing.txt (404 Not Found): wave100 started without it.'],
    ['http://elsewhere.invalid/scene.txt',
      'the script http://elsewhere.invalid/scene.txt is not on this site: wave100 started without it.'],
    ['javascript:window.hacked=1', 'the script javascript:window.hacked=1 is not on this site: wave100 started without it.'],
  ];
  for (const [address, line] of UNREAD_SCRIPTS) {
    test(`script=${address}: the notice, and the program runs without it`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open(`program=wave100&script=${encodeURIComponent(address)}`);
      await firstFrame(page);
      assert.equal(await text(page, '#message'), line);
      // It answers keys: Escape ends it.
      await page.keyboard.press('Escape');
      assert.equal(await ended(page, 5000), 0);
      assert.equal(await page.evaluate(() => window.hacked), undefined);
      assert.deepEqual(errors.filter((e) => !/404/.test(e)), []);
      await page.close();
    });
  }

  // Where the site's service worker runs (after a first visit), a script that is not there is the
  // same one line, and no failed load on the console, neither the page's nor the worker's.
  test('script= of a missing file after a first visit: the notice and no console error', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const first = await open('program=wave100');
    await first.page.waitForFunction(() => window.latticePage.offline === true, { timeout: 20000 });
    const worker = await (await browser.waitForTarget((target) => target.type() === 'service_worker' &&
      target.url().startsWith(base))).worker();
    const workerLog = [];
    const cdp = worker.client;
    cdp.on('Log.entryAdded', ({ entry }) => { if (entry.level === 'error') workerLog.push(entry.text); });
    cdp.on('Runtime.consoleAPICalled', ({ type, args }) => {
      if (type === 'error') workerLog.push(args.map((a) => a.value).join(' '));
    });
    await cdp.send('Log.enable');
    const { page, errors } = await open(`program=wave100&script=${encodeURIComponent('test-scripts/missing.txt')}`);
    assert.equal(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), true);
    await firstFrame(page);
    assert.equal(await text(page, '#message'),
      'cannot read the script test-scripts/missing.txt (404 Not Found): wave100 started without it.');
    // A script that is there still plays through it.
    writeFileSync(join(work, 'there.txt'), 'wait 3\nkey Escape\n');
    const played = await open('program=wave100&script=test-scripts/there.txt');
    assert.equal(await ended(played.page, 20000), 0);
    assert.deepEqual(errors, []);
    assert.deepEqual(played.errors, []);
    assert.deepEqual(workerLog, []);
    await Promise.all([first.page.close(), page.close(), played.page.close()]);
  });
});

describe('loading', () => {
  test('on a 1.6 Mbit/s link the stage shows how much of the program has come', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave100', {
      viewport: SCREENS.phoneUpright,
      prepare: async (page) => {
        await page.setCacheEnabled(false);
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.setBypassServiceWorker', { bypass: true });  // a first visit's
        await cdp.send('Network.emulateNetworkConditions',
          { offline: false, latency: 40, downloadThroughput: 200000, uploadThroughput: 100000 });
        // What the loading panel says, every 50 ms until the first picture.
        await page.evaluateOnNewDocument(() => {
          window.seen = [];
          const look = () => {
            const panel = document.getElementById('loading');
            const bar = document.getElementById('loading-bar');
            if (panel && !panel.hidden && panel.getBoundingClientRect().height > 0) {
              window.seen.push({ at: performance.now(), text: document.getElementById('loading-text').textContent,
                value: bar.position >= 0 ? bar.value : null, max: bar.max });
            }
            if (!(window.latticePage && window.latticePage.presents > 0)) setTimeout(look, 50);
          };
          document.addEventListener('DOMContentLoaded', look);
        });
      },
    });
    await firstFrame(page);
    const { seen, first } = await page.evaluate(() => ({ seen: window.seen, first: window.latticePage.firstFrameAt }));
    assert.ok(first > 1000, `the link was not slow: the first picture came after ${first} ms`);
    assert.ok(seen.length > 0 && seen[0].at < 1000, 'no loading panel in the first second');
    const values = [...new Set(seen.filter((s) => s.value !== null && s.max > 1).map((s) => s.value))];
    assert.ok(values.length >= 3, `the progress moved ${values.length} times`);
    assert.deepEqual(values, [...values].sort((a, b) => a - b), 'the progress went back');
    assert.ok(seen.some((s) => /^Loading wave100: \d+ of \d+ KB$/.test(s.text)), JSON.stringify(seen.map((s) => s.text)));
    assert.equal(await visible(page, '#loading'), false, 'the loading panel stays over the picture');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('layouts', () => {
  // The picture takes most of the room below the toolbar: at least this share of the largest 4:3
  // box that fits there (the help folds away, the keys sit beside or under it).
  const ROOM_SHARE = 0.8;
  const LAYOUTS = [
    ['phoneSideways', 'wave100'], ['phoneUpright', 'laplace'], ['tabletUpright', 'wave320'],
    ['tabletSideways', 'diffcomp'], ['window800', 'wave100'], ['desktop', 'noise3d'],
  ];
  for (const [screen, program] of LAYOUTS) {
    const viewport = SCREENS[screen];
    test(`${program} on ${screen} (${viewport.width} x ${viewport.height}): the picture takes the room; the help folds away`,
      async (t) => {
        if (skipWithoutBrowser(t)) return;
        const { page, errors } = await open(`program=${program}`, { viewport });
        await firstFrame(page);
        await page.waitForSelector('#help h2');
        const geometry = () => page.evaluate(() => {
          const box = (e) => e.getBoundingClientRect();
          const top = Math.max(...[...document.querySelectorAll('#toolbar, #message-bar')].map((e) => box(e).bottom));
          const picture = box(document.getElementById('screen'));
          return { width: innerWidth, height: innerHeight - top, picture: { width: picture.width, height: picture.height },
            documentWidth: document.documentElement.scrollWidth };
        });
        const { width, height, picture, documentWidth } = await geometry();
        const room = Math.min(width, height * 4 / 3);
        assert.ok(picture.width >= ROOM_SHARE * room,
          `the picture is ${picture.width.toFixed(0)} x ${picture.height.toFixed(0)} in a room for ${room.toFixed(0)} wide`);
        assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, 'the picture is not 4:3');
        assert.ok(documentWidth <= width, 'the page is wider than the screen');
        const touch = Boolean(viewport.hasTouch);
        const press = (selector) => (touch ? tap(page, selector) : page.click(selector));
        if (touch) {
          const small = await page.$$eval('button, select, a', (elements, least) => elements
            .filter((e) => e.getBoundingClientRect().width > 0)
            .map((e) => [e.id || e.textContent.trim(), e.getBoundingClientRect()])
            .filter(([, box]) => box.width < least || box.height < least)
            .map(([what, box]) => `${what} ${box.width.toFixed(0)} x ${box.height.toFixed(0)}`), TOUCH_TARGET);
          assert.deepEqual(small, [], 'targets too small for a finger');
        }
        const helpBeside = screen === 'desktop';
        assert.equal(await visible(page, '#help'), helpBeside);
        await press('#help-toggle');
        assert.equal(await visible(page, '#help'), !helpBeside, 'Help did not show or hide the help');
        if (!helpBeside) {
          const help = await page.$eval('#help', (e) => {
            const box = e.getBoundingClientRect();
            return { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
          });
          assert.ok(help.left >= 0 && help.right <= width + 0.5 && help.bottom <= viewport.height + 0.5,
            `the open help lies off the screen: ${JSON.stringify(help)}`);
          await press('#help-close');
          assert.equal(await visible(page, '#help'), false, 'the help did not close');
          // The picture is the same as before the help opened.
          assert.equal((await geometry()).picture.width, picture.width);
        }
        assert.deepEqual(errors, []);
        await page.close();
      });
  }

  // The figures' chart under the picture is made from the program's first rows; the picture must
  // not change size when it comes (a click aimed at the picture would then miss it).
  for (const program of PROGRAMS) {
    test(`${program} on desktop: the picture keeps its size from loading on, the chart taking its room at once`,
      async (t) => {
        if (skipWithoutBrowser(t)) return;
        const { page, errors } = await open(`program=${program}`, {
          prepare: (page) => page.evaluateOnNewDocument(() => {
            window.widthsSeen = [];
            const watch = () => {
              const canvas = document.getElementById('screen');
              const width = canvas ? canvas.getBoundingClientRect().width : 0;
              if (width > 0 && window.widthsSeen.at(-1) !== width) window.widthsSeen.push(width);
              requestAnimationFrame(watch);
            };
            requestAnimationFrame(watch);
          }),
        });
        await firstFrame(page);
        assert.ok(await until(() => page.evaluate(() => window.latticePage.figures.rows > 0), 10000), 'no figures charted');
        await pause(300);
        assert.equal(await page.$eval('#figures', (e) => e.hidden), false);
        assert.deepEqual(await page.evaluate(() => window.widthsSeen.length), 1,
          `the picture's widths: ${await page.evaluate(() => window.widthsSeen.join(', '))}`);
        assert.deepEqual(errors, []);
        await page.close();
      });
  }

  test('laplace on a phone held upright: its bar as on-page keys a finger can hit, a whole session by touch', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=laplace', { viewport: SCREENS.phoneUpright });
    await firstFrame(page);
    const BAR = ['cadre', 'dessine', 'lance', 'fin'];
    for (const selector of [...BAR.map((label) => `#keypad [data-bar="${label}"]`), '#keypad [data-button="right"]']) {
      const box = await (await page.$(selector)).boundingBox();
      assert.ok(box.width >= TOUCH_TARGET && box.height >= TOUCH_TARGET,
        `${selector} is ${box.width.toFixed(0)} x ${box.height.toFixed(0)}`);
    }
    const touchPicture = async (x, y, ms = 80) => {
      await page.touchscreen.touchStart(...await at(page, x, y));
      await pause(ms);
      await page.touchscreen.touchEnd();
    };
    const black = async (x, y) => (await region(page, x, y, x + 1, y + 1)).slice(0, 3).every((v) => v === 0);
    await pause(200);
    await touchPicture(160, 100);  // stops the title's run
    await pause(300);
    await tap(page, '#keypad [data-bar="cadre"]');
    await pause(300);
    await touchDrag(page, [40, 30], [200, 150]);
    assert.ok(await until(() => black(120, 90)), 'no black frame');
    await pause(200);
    await tap(page, '#keypad [data-bar="dessine"]');
    await pause(300);
    await touchPicture(100, 80, 300);
    assert.ok(await until(async () => !(await black(100, 80))), 'no painted cell');
    await tap(page, '#keypad [data-button="right"]');  // back to the bar
    await pause(300);
    await tap(page, '#keypad [data-bar="fin"]');
    assert.equal(await ended(page, 5000), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const screen of ['phoneUpright', 'phoneSideways', 'tabletUpright', 'window800']) {
    test(`the chooser on ${screen}: every card reachable in the page's own scroll`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const viewport = SCREENS[screen];
      const { page, errors } = await open(null, { viewport });
      await page.waitForSelector('#chooser a');
      // No box inside the page scrolls (and hides) the cards.
      const inner = await page.$$eval('#chooser a', (cards) => {
        const boxes = new Set();
        for (const card of cards) {
          for (let e = card.parentElement; e && e !== document.body && e !== document.documentElement; e = e.parentElement) {
            if (e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1) boxes.add(e.id || e.tagName);
          }
        }
        return [...boxes];
      });
      assert.deepEqual(inner, [], 'the cards scroll inside a box of the page');
      // Tab to the sixth card: it is whole on the screen.
      await page.keyboard.press('Tab');
      let cards = 0;
      for (let i = 0; i < 20 && cards < 6; i++) {
        if (await page.evaluate(() => document.activeElement.matches('#chooser a'))) cards++;
        if (cards < 6) await page.keyboard.press('Tab');
      }
      assert.equal(cards, 6);
      const box = await page.evaluate(() => {
        const r = document.activeElement.getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, name: document.activeElement.querySelector('b').textContent };
      });
      assert.equal(box.name, 'noise3d');
      assert.ok(box.top >= 0 && box.bottom <= viewport.height, `the sixth card is at ${box.top}..${box.bottom}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('the help\'s width', () => {
  const SCREENS_OF_HELP = [
    ['1280 x 800', { width: 1280, height: 800 }], ['1366 x 768', { width: 1366, height: 768 }],
    ['1920 x 1080', { width: 1920, height: 1080 }], ['phoneUpright', SCREENS.phoneUpright],
  ];
  for (const [screen, viewport] of SCREENS_OF_HELP) {
    test(`at ${screen} no line of any program's help sticks out of its panel`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      for (const program of ['diffcomp', 'diffvar', 'laplace', 'wave100', 'noise3d']) {
        const { page, errors } = await open(`program=${program}`, { viewport });
        await page.waitForSelector('#help h3');
        if (!(await visible(page, '#help'))) await tap(page, '#help-toggle');
        const out = await page.$eval('#help', (help) => {
          const edge = help.getBoundingClientRect().left + help.clientWidth + 0.5;
          const sticking = [...help.querySelectorAll('*')].filter((e) => e.getBoundingClientRect().right > edge)
            .map((e) => `${e.tagName} ${e.textContent.slice(0, 40)}`);
          if (help.scrollWidth > help.clientWidth) sticking.push(`the panel scrolls sideways by ${help.scrollWidth - help.clientWidth}`);
          return sticking;
        });
        assert.deepEqual(out, [], `${program}'s help`);
        assert.deepEqual(errors, []);
        await page.close();
      }
    });
  }
});

describe('the speed', () => {
  const LABELS = [['speed=1', '1 step/s', '#faster', '2 steps/s'], ['speed=2', '2 steps/s', '#slower', '1 step/s'],
    ['speed=max', 'max', '#slower', null]];
  for (const [query, label, button, next] of LABELS) {
    test(`${query} reads "${label}"`, async (t) => {
      if (skipWithoutBrowser(t)) return;
      const { page, errors } = await open(`program=noise3d&${query}`);
      await firstFrame(page);
      assert.equal(await text(page, '#speed'), label);
      await page.click(button);
      // The label says whatever the program reports.
      assert.ok(await until(async () => (await text(page, '#speed')) !== label), 'the label did not change');
      const reported = await page.evaluate(() => window.latticePage.speed);
      assert.equal(await text(page, '#speed'), reported === 1 ? '1 step/s' : `${reported} steps/s`);
      if (next !== null) assert.equal(await text(page, '#speed'), next);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// Raw requests to the server: the path exactly as written (no URL clean-up on the way).
function get(base, path, { method = 'GET', headers = {} } = {}) {
  const { hostname, port } = new URL(base);
  return new Promise((resolve, reject) => {
    const asking = request({ hostname, port, path, method, headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(parts).toString(), bytes: Buffer.concat(parts) }));
    });
    asking.on('error', reject);
    asking.end();
  });
}

describe('the server', () => {
  // The site in a sub-folder, demos/lattice, of the served folder; beside the served folder a
  // secret file and, inside it, a link out to the secret's folder.
  const outside = mkdtempSync(join(tmpdir(), 'lattice-serve-'));
  const hosted = join(outside, 'hosted');
  let hosting = null;
  const served = [];
  before(async () => {
    mkdirSync(join(hosted, 'demos'), { recursive: true });
    cpSync(site, join(hosted, 'demos', 'lattice'), { recursive: true, preserveTimestamps: true });
    writeFileSync(join(outside, 'secret.txt'), 'the secret\n');
    symlinkSync(outside, join(hosted, 'link'));
    hosting = await serve(hosted);
    hosting.server.on('request', (asked, answer) => answer.on('finish', () => served.push([asked.url, answer.statusCode])));
  });
  after(() => {
    if (hosting) hosting.server.close();
    rmSync(outside, { recursive: true, force: true });
  });

  test('a folder without its slash is answered with a redirect to the slash, the address kept', async () => {
    const answer = await get(hosting.base, '/demos/lattice?program=wave100&seed=3');
    assert.equal(answer.status, 301);
    assert.equal(new URL(answer.headers.location, `${hosting.base}demos/lattice?program=wave100&seed=3`).href,
      `${hosting.base}demos/lattice/?program=wave100&seed=3`);
    assert.equal((await get(hosting.base, '/demos/lattice/')).status, 200);
  });

  test('answers carry an ETag and a date; a browser\'s copy that is still good gets a 304', async () => {
    const first = await get(hosting.base, `/demos/lattice/${siteFile('wave100.wasm')}`);
    assert.equal(first.status, 200);
    const { etag, 'last-modified': modified } = first.headers;
    assert.ok(etag && modified, JSON.stringify(first.headers));
    const CASES = [
      [{ 'if-none-match': etag }, 304], [{ 'if-none-match': `W/"0-0", ${etag}` }, 304], [{ 'if-none-match': 'W/"0-0"' }, 200],
      [{ 'if-modified-since': modified }, 304], [{ 'if-modified-since': 'Thu, 01 Jan 1970 00:00:00 GMT' }, 200],
      [{ 'if-none-match': 'W/"0-0"', 'if-modified-since': modified }, 200],
    ];
    for (const [headers, status] of CASES) {
      const answer = await get(hosting.base, `/demos/lattice/${siteFile('wave100.wasm')}`, { headers });
      assert.equal(answer.status, status, JSON.stringify(headers));
      assert.equal(answer.body.length, status === 304 ? 0 : first.body.length);
    }
    const head = await get(hosting.base, '/demos/lattice/index.html', { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(head.body, '');
    assert.equal((await get(hosting.base, '/demos/lattice/index.html', { method: 'POST' })).status, 405);
  });

  // The build's .br and .gz forms, by the browser's Accept-Encoding, each named in the ETag; Vary
  // on every answer. The page's own files revalidate; a name that holds its hash is kept a year.
  test('a file goes out in the best form the browser accepts', async () => {
    const plain = readFileSync(join(site, siteFile('wave100.wasm')));
    const CASES = [
      ['gzip, deflate, br', 'br'], ['br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'], ['BR;Q=0.5', 'br'],
      ['*', 'br'], ['br;q=0, *', 'gzip'], ['br;q=0, gzip;q=0', undefined], ['identity', undefined], ['', undefined],
      ['deflate', undefined],
    ];
    const tags = new Set();
    for (const [accepted, coding] of CASES) {
      const answer = await get(hosting.base, `/demos/lattice/${siteFile('wave100.wasm')}`, { headers: { 'accept-encoding': accepted } });
      assert.equal(answer.status, 200, accepted);
      assert.equal(answer.headers['content-encoding'], coding, accepted);
      assert.equal(answer.headers.vary, 'Accept-Encoding', accepted);
      assert.equal(answer.headers['content-type'], 'application/wasm', accepted);
      const body = coding === 'br' ? brotliDecompressSync(answer.bytes) : coding === 'gzip' ? gunzipSync(answer.bytes) : answer.bytes;
      assert.ok(body.equals(plain), `${accepted}: not the file`);
      if (coding) assert.ok(answer.bytes.length < plain.length * 0.6, `${accepted}: ${answer.bytes.length} bytes`);
      tags.add(`${coding}:${answer.headers.etag}`);
      const again = await get(hosting.base, `/demos/lattice/${siteFile('wave100.wasm')}`,
        { headers: { 'accept-encoding': accepted, 'if-none-match': answer.headers.etag } });
      assert.equal(again.status, 304, `${accepted}: its own ETag`);
    }
    assert.equal(new Set([...tags].map((t) => t.split(':').slice(1).join(':'))).size, 3, [...tags].join(' '));
    const page = await get(hosting.base, '/demos/lattice/index.html', { headers: { 'accept-encoding': 'br' } });
    assert.equal(page.headers['cache-control'], 'no-cache');
    for (const [file, type] of [['lib/fflate-LICENSE', 'text/plain; charset=utf-8'], ['lib/gifenc-LICENSE.md', 'text/markdown; charset=utf-8']]) {
      assert.equal((await get(hosting.base, `/demos/lattice/${file}`)).headers['content-type'], type, file);
    }
  });

  test('a compressed form older than its file is not sent; a hashed name is kept a year', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'lattice-forms-'));
    writeFileSync(join(folder, 'page.js'), 'the new text\n');
    writeFileSync(join(folder, 'page.js.br'), brotliCompressSync('the old text\n'));
    utimesSync(join(folder, 'page.js.br'), new Date(2000, 0, 1), new Date(2000, 0, 1));
    writeFileSync(join(folder, 'lib.0123abcd.js'), 'kept\n');
    const { server, base } = await serve(folder);
    try {
      const stale = await get(base, '/page.js', { headers: { 'accept-encoding': 'br' } });
      assert.equal(stale.headers['content-encoding'], undefined);
      assert.equal(stale.body, 'the new text\n');
      assert.equal((await get(base, '/lib.0123abcd.js')).headers['cache-control'], 'public, max-age=31536000, immutable');
    } finally {
      server.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  // After one visit the page plays without the network (its service worker), and the manifest
  // names an icon for a phone's home screen.
  test('a second visit works offline; the site is an installable app', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open(null, { address: `${hosting.base}demos/lattice/index.html?program=wave320` });
    await firstFrame(page);
    await page.waitForFunction(() => window.latticePage.offline === true, { timeout: 20000 });
    await page.setOfflineMode(true);
    try {
      await page.reload();
      await firstFrame(page);
      await page.waitForFunction(() => window.latticePage.running && window.latticePage.presents > 5, { timeout: 20000 });
      await page.waitForSelector('#help h2');
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const body = await (await fetch(link.href)).json();
        const icon = await fetch(new URL(body.icons.at(-1).src, link.href));
        return { body, icon: icon.ok && icon.headers.get('content-type') };
      });
      assert.equal(manifest.body.display, 'standalone');
      assert.ok(manifest.body.icons.some((i) => i.sizes === '512x512') && manifest.body.icons.some((i) => i.sizes === '192x192'));
      assert.equal(manifest.icon, 'image/png');
    } finally {
      await page.setOfflineMode(false);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('nothing outside the served folder comes out', async () => {
    const PATHS = ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/%2e%2e%2fsecret.txt',
      '/demos/..%2f..%2fsecret.txt', '/demos/lattice/..%2F..%2F..%2Fsecret.txt', '/link/secret.txt', '/link/hosted/../secret.txt',
      '/..%5csecret.txt', '//../secret.txt', '/%00', '/secret.txt%00.html', '/%E0%A4%A', `/${'../'.repeat(8)}etc/passwd`];
    for (const path of PATHS) {
      const answer = await get(hosting.base, path);
      assert.equal(answer.status === 404 || answer.status === 400, true, `${path}: ${answer.status}`);
      assert.ok(!answer.body.includes('the secret') && !answer.body.includes('root:'), path);
    }
  });

  test('the page in a sub-folder, asked for without the slash, plays; a second visit downloads nothing again', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open(null, { address: `${hosting.base}demos/lattice?program=wave100` });
    await firstFrame(page);
    assert.equal(page.url(), `${hosting.base}demos/lattice/?program=wave100`);
    assert.equal(await page.$eval('body', (e) => getComputedStyle(e).backgroundColor), 'rgb(17, 17, 17)');
    await page.waitForSelector('#help h2');
    served.length = 0;
    await page.reload();
    await firstFrame(page);
    await page.waitForSelector('#help h2');
    // Each file came from the service worker or was revalidated (304): none was sent again.
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').length + 1);
    assert.ok(loaded >= 7, `${loaded} files loaded`);
    const files = served.filter(([url]) => url.startsWith('/demos/lattice/'));
    assert.deepEqual(files.filter(([url, status]) => status !== 304 && !url.endsWith('/sw.js')), [], 'downloaded again');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('accessible names', () => {
  test('the picture, the speed buttons and every key button say what they are', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave100');
    await firstFrame(page);
    const nameOf = async (handle) => (await page.accessibility.snapshot({ root: handle, interestingOnly: false }))?.name ?? '';
    assert.match(await nameOf(await page.$('#screen')), /wave100/);
    assert.match(await nameOf(await page.$('#slower')), /slower/i);
    assert.match(await nameOf(await page.$('#faster')), /faster/i);
    await page.click('#keys-toggle');
    const names = [];
    for (const button of await page.$$('#keypad button')) names.push(await nameOf(button));
    assert.equal(names.length, 13);
    assert.equal(new Set(names.map((n) => n.toLowerCase())).size, names.length, `names alike: ${names}`);
    assert.ok(names.includes('a: damping n ×2') && names.includes('A: damping n ÷2'), names.join(', '));
    for (const name of names) assert.match(name, /^\S+: \S/);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the README', () => {
  test('its browser figures are this build\'s wasm sizes and page weights', () => {
    const readme = readFileSync(join(top, 'README.md'), 'utf8');
    const section = readme.slice(readme.indexOf('\n## In a web browser'));
    for (const program of PROGRAMS) {
      const row = section.match(new RegExp(`^\\| ${program} \\|.*\\| (\\d+) KB \\((\\d+) KB\\) \\| (\\d+) KB \\((\\d+) KB\\) \\|$`, 'm'));
      assert.ok(row, `no row for ${program}`);
      const size = pageSizes(program);
      const built = [size.wasm, size.wasmGzip, size.page, size.pageGzip].map((bytes) => bytes / 1024);
      row.slice(1).map(Number).forEach((kb, i) => {
        assert.ok(Math.abs(kb - built[i]) <= Math.max(3, built[i] * 0.1),
          `${program}: the README says ${kb} KB where this build has ${built[i].toFixed(0)} KB`);
      });
    }
  });
});
