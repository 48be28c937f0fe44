// The README's picture of the page: wave100 in Chromium after a disc was stamped.
//   node tests/web/page_picture.mjs OUT.png
import { pictureBrowser } from './support.mjs';

const out = process.argv[2] || 'web-page.png';
const { browser, base, close } = await pictureBrowser('lattice-web-picture-');
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(`${base}index.html?program=wave100&seed=1`);
  await page.waitForFunction(() => window.latticePage.presents > 0 && window.latticePage.eventMouse);
  await page.keyboard.type('bb');
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.move(box.x + 28.5 * box.width / 320, box.y + 30.5 * box.height / 200);
  await page.mouse.down();  // takes the pointer where pointer lock is granted
  await page.mouse.up();
  await page.mouse.down();
  await new Promise((done) => setTimeout(done, 150));
  await page.mouse.up();
  await new Promise((done) => setTimeout(done, 1500));
  await page.screenshot({ path: out });
  console.log(out);
} finally {
  await close();
}
