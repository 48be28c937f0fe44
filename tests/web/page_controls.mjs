// The page's controls in every input state: two fingers on the keys' buttons, the focus after a
// button pressed from the keyboard, Escape closing what the page put over the picture, and what
// each control says of its state (pressed, disabled, a file saved, the pointer taken).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { SCREENS, at, ended, firstFrame, mouseReady, open, pause, skipWithoutBrowser, until } from './harness.mjs';

const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
const running = (page) => page.evaluate(() => window.latticePage.running && !window.latticePage.ended);
const centre = async (page, selector) => {
  const box = await (await page.$(selector)).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};

describe('two fingers', () => {
  // wave320 draws its value panel after a key only while the right button is held: the panel
  // shows in the damping field (two colours at most) where the water's noise was.
  test('one finger holds wave320\'s right button, shown pressed, while another taps keys', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave320&seed=1', { viewport: SCREENS.phoneUpright });
    await firstFrame(page);
    await page.evaluate(() => {
      const context = document.getElementById('screen').getContext('2d');
      window.fieldSeen = [];
      const watch = () => {
        requestAnimationFrame(watch);
        const data = context.getImageData(138, 20, 80, 8).data;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        window.fieldSeen.push({ at: performance.now(), colours: colours.size });
      };
      requestAnimationFrame(watch);
    });
    const lastColours = () => page.evaluate(() => window.fieldSeen.at(-1)?.colours ?? 0);
    assert.ok(await until(async () => (await lastColours()) > 8, 30000), 'the water\'s noise never reached the field');
    const cdp = await page.createCDPSession();
    const finger = (point, id) => ({ x: point.x, y: point.y, id, radiusX: 4, radiusY: 4, force: 1 });
    const right = finger(await centre(page, '#keypad [data-button="right"]'), 1);
    const pressed = () => page.$eval('#keypad [data-button="right"]', (b) => b.getAttribute('aria-pressed'));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right] });
    await pause(100);
    assert.equal(await pressed(), 'true', 'the held right button is not shown pressed');
    const missed = [];
    for (const key of ['a', 'A', 'r', 'R']) {
      const tap = finger(await centre(page, `#keypad [data-key="${key}"]`), 2);
      const from = await page.evaluate(() => performance.now());
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right, tap] });
      // Fingers drift apart a little while they rest, as in a pinch: the browser must not take it as one.
      for (let move = 1; move <= 8; move++) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [
          { ...right, x: right.x - 2 * move, y: right.y - move }, { ...tap, x: tap.x + 2 * move, y: tap.y + move }] });
        await pause(8);
      }
      await pause(30);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [tap] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [right] });
      const shown = await until(() => page.evaluate((from) => window.fieldSeen.some((f) => f.at >= from && f.colours <= 2), from), 2000);
      if (!shown) missed.push(key);
      assert.equal(await pressed(), 'true', `the right button was let go when ${key} was tapped`);
      await pause(150);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [right] });
    assert.ok(await until(async () => (await pressed()) === 'false'), 'the right button stays pressed after the finger left');
    assert.deepEqual(missed, [], `no panel after ${missed.join(' ')}: the keys did not come with the right button held`);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the keyboard\'s focus and Escape', () => {
  test('a toolbar button pressed from the keyboard keeps the focus; one clicked gives the keys back to the picture', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    for (const id of ['record', 'share', 'figures-toggle', 'keys-toggle', 'faster']) {
      await page.$eval(`#${id}`, (b) => b.focus());
      await page.keyboard.press('Enter');
      assert.equal(await focused(page), id, `Enter on ${id} moved the focus`);
      await page.keyboard.press('Enter');  // the button's again, not the program's
      assert.equal(await focused(page), id);
      await page.click(`#${id}`);
      assert.equal(await focused(page), 'screen', `a click on ${id} left the focus there`);
      if (id === 'record') await page.click('#record');  // an odd number of presses: stopped again
    }
    assert.equal(await running(page), true);
    assert.deepEqual(errors.filter((e) => !/clipboard/i.test(e)), []);
    await page.close();
  });

  test('Escape closes the help over the picture and the More menu before the program has it', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d', { viewport: SCREENS.window800 });
    await firstFrame(page);
    await page.waitForSelector('#help h2');
    const helpOpen = () => page.evaluate(() => document.body.classList.contains('help-open'));
    assert.equal(await helpOpen(), false);
    await page.click('#help-toggle');
    assert.equal(await helpOpen(), true);
    assert.equal(await focused(page), 'screen');
    await page.keyboard.press('Escape');
    assert.equal(await helpOpen(), false, 'Escape did not close the help over the picture');
    await page.click('#more');
    assert.equal(await page.$eval('#actions', (e) => e.checkVisibility()), true, 'More showed no actions');
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#actions', (e) => e.checkVisibility()), false, 'Escape did not close the menu');
    assert.equal(await focused(page), 'more');
    await pause(300);
    assert.equal(await running(page), true, 'an Escape that closed something reached the program');
    await page.$eval('#screen', (e) => e.focus());
    await page.keyboard.press('Escape');
    assert.equal(await ended(page, 5000), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('on a touch screen the picture shows no focus ring, at load nor after a touch', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d', { viewport: SCREENS.phoneUpright });
    await firstFrame(page);
    assert.equal(await page.$eval('#screen', (e) => e.matches(':focus-visible')), false);
    // Nor after a finger touched it, which gives it the keys.
    await page.touchscreen.touchStart(...await at(page, 160, 100));
    await pause(80);
    await page.touchscreen.touchEnd();
    assert.equal(await focused(page), 'screen');
    assert.equal(await page.$eval('#screen', (e) => e.matches(':focus-visible')), false);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('what the controls say', () => {
  test('Screenshot says its file name for a moment; Record, Figures and Fullscreen say whether they are on', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    await page.evaluate(() => { HTMLAnchorElement.prototype.click = function () { window.caught = this.download; }; });
    await page.click('#screenshot');
    await page.waitForFunction(() => window.caught, { timeout: 5000 });
    assert.equal(await page.$eval('#toast', (e) => e.checkVisibility() && e.textContent), 'Saved noise3d-001.png');
    await page.waitForFunction(() => document.getElementById('toast').hidden, { timeout: 5000 });
    const pressed = (id) => page.$eval(`#${id}`, (b) => b.getAttribute('aria-pressed'));
    const figures = await pressed('figures-toggle');
    assert.ok(figures === 'true' || figures === 'false', `Figures' aria-pressed is ${figures}`);
    await page.click('#figures-toggle');
    assert.equal(await pressed('figures-toggle'), figures === 'true' ? 'false' : 'true');
    await page.click('#figures-toggle');
    assert.equal(await pressed('record'), 'false');
    await page.click('#record');
    assert.ok(await until(async () => (await pressed('record')) === 'true'), 'Record is not shown pressed while recording');
    await page.click('#record');
    assert.ok(await until(async () => (await pressed('record')) === 'false'));
    assert.equal(await pressed('fullscreen'), 'false');
    await page.click('#fullscreen');
    assert.ok(await until(async () => (await pressed('fullscreen')) === 'true'), 'Fullscreen is not shown pressed');
    await page.keyboard.press('Escape');
    assert.ok(await until(async () => (await pressed('fullscreen')) === 'false'), 'Escape did not leave fullscreen');
    assert.equal(await running(page), true, 'the Escape that left fullscreen reached the program');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('at max "+" is disabled; max is taken in any case', async (t) => {
    if (skipWithoutBrowser(t)) return;
    for (const given of ['max', 'MAX', 'Max']) {
      const { page, errors } = await open(`program=noise3d&speed=${given}`);
      await firstFrame(page);
      assert.ok(await until(() => page.evaluate(() => window.latticePage.speed === 0)), `speed=${given} is not max`);
      assert.equal(await page.$eval('#message-bar', (e) => e.hidden), true, `speed=${given} was refused`);
      assert.equal(await page.$eval('#faster', (b) => b.disabled), true);
      await page.click('#slower');
      assert.ok(await until(() => page.$eval('#faster', (b) => !b.disabled)), '"+" stays disabled below max');
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

  test('the keys\' buttons are dead once the program ended and live again when it starts', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=noise3d');
    await firstFrame(page);
    await page.click('#keys-toggle');
    const dead = () => page.$$eval('#keypad button', (buttons) => buttons.map((b) => b.disabled));
    assert.deepEqual(await dead(), [false, false]);
    await page.keyboard.press('Escape');
    await ended(page, 5000);
    assert.deepEqual(await dead(), [true, true]);
    await page.click('#again');
    await page.waitForFunction(() => window.latticePage.running);
    assert.deepEqual(await dead(), [false, false]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('while the program has the pointer the page says how to free it; pushed out of the picture it is freed', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open('program=wave100');
    await mouseReady(page);
    const take = async () => {
      await page.mouse.move(...await at(page, 160, 100));
      await page.mouse.click(...await at(page, 160, 100));
      return until(() => page.evaluate(() => window.latticePage.locked), 3000);
    };
    if (!(await take())) {
      t.diagnostic('pointer lock not granted in this browser');
    } else {
      assert.match(await page.$eval('#toast', (e) => e.checkVisibility() && e.textContent), /Esc/);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !window.latticePage.locked);
      assert.equal(await page.$eval('#toast', (e) => e.hidden), true);
      // Taken again, then the mouse goes up to the toolbar, as a hand moves it: the click there is
      // the toolbar's.
      await pause(300);
      assert.ok(await take(), 'the pointer was not taken again');
      const from = await at(page, 160, 100);
      const to = await centre(page, '#keys-toggle');
      for (let step = 1; step <= 30; step++) {
        await page.mouse.move(from[0] + (to.x - from[0]) * step / 30, from[1] + (to.y - from[1]) * step / 30);
        await pause(8);
      }
      assert.ok(await until(() => page.evaluate(() => !window.latticePage.locked), 3000),
        'the pointer pushed out of the picture stays the program\'s');
      await page.mouse.click(to.x, to.y);
      assert.equal(await page.$eval('#keypad', (e) => e.hidden), false, 'the click on Keys went to the picture');
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the page has a heading and a description; each key button is named by what it shows', async (t) => {
    if (skipWithoutBrowser(t)) return;
    for (const query of ['program=laplace', 'program=wave320', null]) {
      const { page, errors } = await open(query);
      if (query) await firstFrame(page); else await page.waitForSelector('#chooser a');
      assert.equal(await page.$$eval('h1', (hs) => hs.filter((h) => !h.closest('[hidden]') && h.textContent.trim()).length), 1,
        `${query}: not one heading`);
      assert.ok((await page.$eval('meta[name="description"]', (m) => m.content)).length > 40);
      if (query) {
        await page.click('#keys-toggle');
        const nameOf = async (handle) => (await page.accessibility.snapshot({ root: handle, interestingOnly: false }))?.name ?? '';
        for (const button of await page.$$('#keypad button')) {
          const [glyph, what, labelled] = await button.evaluate((b) => [b.querySelector('.glyph').textContent.replace(/:$/, ''),
            b.querySelector('.what').textContent, b.hasAttribute('aria-label')]);
          assert.equal(labelled, false, `${glyph} is named apart from what it shows`);
          assert.equal(await nameOf(button), `${glyph}: ${what}`);
        }
      }
      assert.deepEqual(errors, []);
      await page.close();
    }
  });
});
