// What the page shows after a key: wave320 with the right button held draws its value panel after
// each key and covers it with its next picture within the step; on the PC it flashes after every
// key, so the canvas must show it in a frame after every key, parameter keys that change the step
// among them, typed as a hand types them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { firstFrame, open, pause, skipWithoutBrowser } from './harness.mjs';

test('wave320 shows its panel after every key typed with the right button held', async (t) => {
  if (skipWithoutBrowser(t)) return;
  const { page, errors } = await open('program=wave320&seed=1');
  await firstFrame(page);

  // Every animation frame, after the page has presented in it: the share of the damping value's
  // field (ten characters from column 138, rows 20 to 27) in neither of the panel's colours, red
  // text (colour 128) on blue (colour 127); 0 while the panel shows.
  await page.evaluate(() => {
    const context = document.getElementById('screen').getContext('2d');
    const seen = window.fieldSeen = [];
    const watch = () => {
      requestAnimationFrame(watch);
      const data = context.getImageData(138, 20, 80, 8).data;
      let other = 0;
      for (let i = 0; i < data.length; i += 4) {
        const red = data[i] === 170 && data[i + 1] === 0 && data[i + 2] === 0;
        const blue = data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 170;
        if (!red && !blue) other++;
      }
      seen.push({ at: performance.now(), noise: other / (80 * 8) });
    };
    requestAnimationFrame(watch);
  });
  const now = () => page.evaluate(() => performance.now());
  const framesSince = (from) => page.evaluate((from) => window.fieldSeen.filter((f) => f.at >= from), from);
  const lastNoise = () => page.evaluate(() => window.fieldSeen.at(-1)?.noise ?? 0);
  // The noise's share moves from frame to frame: the frame that showed it is the one judged.
  const end = Date.now() + 30000;
  let noise = 0;
  while (Date.now() < end && (noise = await lastNoise()) <= 0.2) await pause(100);
  assert.ok(noise > 0.2, 'the random update\'s noise did not reach the panel: ' +
    JSON.stringify(await page.evaluate(() => ({ watched: window.fieldSeen.length, ...window.latticePage }))));

  // The first click takes the pointer for the event mouse; only then does a button reach it.
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => window.latticePage.locked, { timeout: 5000 });
  await page.mouse.down({ button: 'right' });

  const missed = [];
  for (const key of ['a', 'c', 'm', 'b', 'B', 'p', 'P', 'r', 'R']) {
    await pause(250);
    assert.ok((await lastNoise()) > 0.05, `the panel stands without a key (before ${key})`);
    const from = await now();
    await page.keyboard.down(key);
    await pause(100);
    await page.keyboard.up(key);
    await pause(150);
    const frames = await framesSince(from);
    if (!frames.some((f) => f.noise === 0)) missed.push(key);
  }
  await page.mouse.up({ button: 'right' });
  assert.deepEqual(missed, [], `no frame showed the panel after ${missed.join(' ')}`);
  assert.equal(await page.evaluate(() => window.latticePage.ended), false);
  assert.deepEqual(errors, []);
  await page.close();
});
