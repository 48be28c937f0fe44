// The README's picture of the page on a phone held upright: wave100 with its keys as buttons
// under the picture, after a finger stamped a disc into the tank.
//   node tests/web/phone_picture.mjs OUT.png
import { pictureBrowser } from './support.mjs';

const out = process.argv[2] || 'web-phone.png';
const { browser, base, close } = await pictureBrowser('lattice-web-phone-');
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(`${base}index.html?program=wave100&seed=1`);
  await page.waitForFunction(() => window.latticePage.presents > 0 && window.latticePage.eventMouse);
  const box = await (await page.$('#screen')).boundingBox();
  await page.touchscreen.touchStart(box.x + 28.5 * box.width / 320, box.y + 30.5 * box.height / 200);
  await pause(400);
  await page.touchscreen.touchEnd();
  await pause(300);
  await page.screenshot({ path: out });
  console.log(out);
} finally {
  await close();
}
