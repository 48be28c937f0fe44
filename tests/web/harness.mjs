// What the browser test files share: one Chromium and one server for the whole run (the built
// site, and beside it under /test-scripts/ a scratch folder for the tests' scripts), and the
// steps the tests take on a page.
import { after, before } from 'node:test';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve, site } from './support.mjs';

export const work = mkdtempSync(join(tmpdir(), 'lattice-web-'));
export let browser = null;
export let why = null;
export let server = null;
export let base = '';

before(async () => {
  if (!existsSync(join(site, 'index.html'))) throw new Error(`no built page in ${site}: run ./run web --build-only`);
  ({ server, base } = await serve(site, 0, { '/test-scripts/': work }));
  ({ browser, why } = await launch(join(work, 'profile')));
  if (!browser) console.log(`# browser tests skipped: ${why}`);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  rmSync(work, { recursive: true, force: true });
});

// The screens the page is tried on: a viewport with `hasTouch` (and `isMobile`) is a touch screen.
export const SCREENS = {
  desktop: { width: 1280, height: 800 },
  window800: { width: 800, height: 600 },
  phoneUpright: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  phoneSideways: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  tabletUpright: { width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  tabletSideways: { width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

// A page of the site (or at `address`) with its errors collected. `prepare(page)` runs before
// the navigation.
export async function open(query, { viewport = SCREENS.desktop, hasTouch = false, prepare = null, address = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, hasTouch: hasTouch || Boolean(viewport.hasTouch) });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  if (prepare) await prepare(page);
  await page.goto(address || `${base}index.html${query === null ? '' : `?${query}`}`);
  return { page, errors };
}

export async function firstFrame(page) {
  await page.waitForFunction(() => window.latticePage.presents > 0, { timeout: 20000 });
}

// The program has its mouse handler in place: from then on a click on the picture is the program's
// (the first picture comes from setting the mode, before a program opens its mouse).
export async function mouseReady(page) {
  await firstFrame(page);
  await page.waitForFunction(() => window.latticePage.eventMouse, { timeout: 20000 });
}

export async function ended(page, timeout = 60000) {
  await page.waitForFunction(() => window.latticePage.ended, { timeout });
  return page.evaluate(() => window.latticePage.status);
}

// The page position of picture pixel (x, y): a whole CSS pixel inside it where there is one, as
// touch positions are rounded to whole CSS pixels.
export async function at(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  const inside = (start, size, i, count) => {
    const from = start + i * size / count, to = start + (i + 1) * size / count, middle = (from + to) / 2;
    return [Math.round(middle), Math.floor(middle), Math.ceil(middle)].find((v) => v >= from && v < to) ?? middle;
  };
  return [inside(box.x, box.width, x, 320), inside(box.y, box.height, y, 200)];
}

// RGBA bytes of the canvas inside [x0, x1) x [y0, y1) of the picture.
export async function region(page, x0, y0, x1, y1) {
  return page.evaluate((x0, y0, x1, y1) => Array.from(
    document.getElementById('screen').getContext('2d').getImageData(x0, y0, x1 - x0, y1 - y0).data), x0, y0, x1, y1);
}

export const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// A finger dragged from picture pixel (x0, y0) to (x1, y1) in eight moves.
export async function touchDrag(page, [x0, y0], [x1, y1]) {
  const [px0, py0] = await at(page, x0, y0);
  const [px1, py1] = await at(page, x1, y1);
  await page.touchscreen.touchStart(px0, py0);
  await pause(150);
  for (let i = 1; i <= 8; i++) {
    await page.touchscreen.touchMove(px0 + (px1 - px0) * i / 8, py0 + (py1 - py0) * i / 8);
    await pause(20);
  }
  await pause(150);
  await page.touchscreen.touchEnd();
}

// Polls `probe` until it returns true (every 50 ms, at most `ms`).
export async function until(probe, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await probe()) return true;
    await pause(50);
  }
  return false;
}

export function skipWithoutBrowser(t) {
  if (browser) return false;
  t.skip(why);
  return true;
}
