// The layout rule, walked as one table: every program on every screen, with the chart, the keys'
// buttons and the help each on and off. The picture keeps most of the screen; no control overlaps
// another or the picture, none is cut, a finger can hit every one; what does not fit folds away.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PROGRAMS } from './support.mjs';
import { base, browser, skipWithoutBrowser } from './harness.mjs';

const TOUCH = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const LAYOUT_SCREENS = [
  { width: 1366, height: 768 }, { width: 1920, height: 1080 },
  { width: 820, height: 1180, ...TOUCH }, { width: 1180, height: 820, ...TOUCH },
  { width: 390, height: 844, ...TOUCH }, { width: 844, height: 390, ...TOUCH },
];
const PANELS = ['figures', 'keys', 'help'];
const STATES = [0, 1, 2, 3, 4, 5, 6, 7].map((bits) => Object.fromEntries(PANELS.map((p, i) => [p, Boolean(bits & (1 << i))])));
const TOUCH_TARGET = 44;
const CHART = { width: 200, height: 100 };  // CSS px, the least a chart can be read in

// The panels as the page shows them now.
const panelsShown = (page) => page.evaluate(() => ({
  figures: document.getElementById('figures')?.hidden === false,
  keys: !document.getElementById('keypad').hidden,
  help: document.body.classList.contains('help-open'),
}));

// The panels to `wanted`, by their toolbar buttons, and the layout settled: the picture's box the
// same over three animation frames.
async function setPanels(page, wanted) {
  const toggles = { figures: '#figures-toggle', keys: '#keys-toggle', help: '#help-toggle' };
  for (const panel of PANELS) {
    if ((await panelsShown(page))[panel] !== wanted[panel]) await page.$eval(toggles[panel], (b) => b.click());
  }
  await page.evaluate(() => new Promise((done) => {
    let last = '', same = 0;
    const look = () => {
      const box = JSON.stringify(document.getElementById('screen').getBoundingClientRect());
      same = box === last ? same + 1 : 0;
      last = box;
      if (same >= 3) done(); else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }));
  return panelsShown(page);
}

// What breaks the rule in the page as it is laid out now; [] when nothing does.
function faults({ touch, least, chart }) {
  const found = [];
  const rect = (e) => e.getBoundingClientRect();
  const width = innerWidth, height = innerHeight;
  const toolbar = document.getElementById('toolbar');
  const style = getComputedStyle(toolbar);
  const row = Math.max(...[...toolbar.children].filter((e) => e.checkVisibility()).map((e) => rect(e).height)) +
    parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) + parseFloat(style.borderBottomWidth);
  const picture = rect(document.getElementById('screen'));
  const keys = !document.getElementById('keypad').hidden;
  const size = `${picture.width.toFixed(0)} x ${picture.height.toFixed(0)}`;
  if (width > height) {
    const tall = width === 844 && keys ? 300 : 0.8 * (height - row);
    if (picture.height < tall - 0.5) found.push(`the picture is ${size}, less than ${tall.toFixed(0)} high`);
  } else if (picture.width < 0.9 * width - 0.5) {
    found.push(`the picture is ${size}, less than ${(0.9 * width).toFixed(0)} wide`);
  }
  if (picture.left < -0.5 || picture.top < -0.5 || picture.right > width + 0.5 || picture.bottom > height + 0.5) {
    found.push(`the picture (${size} at ${picture.left.toFixed(0)}, ${picture.top.toFixed(0)}) is not whole on the screen`);
  }
  if (document.documentElement.scrollWidth > width) found.push('the page is wider than the screen');
  // The help opened over the picture covers what lies under it, until it is closed.
  const help = document.getElementById('help');
  const over = help.checkVisibility() && ['absolute', 'fixed'].includes(getComputedStyle(help).position) ? rect(help) : null;
  const meets = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
  const name = (e) => e.id || e.dataset.key || e.dataset.bar || e.dataset.button || e.textContent.trim().slice(0, 20);
  const controls = [...document.querySelectorAll('button, select, a[href], input')]
    .filter((e) => e.checkVisibility() && !e.closest('#help-text') && !(over && !help.contains(e) && meets(rect(e), over)));
  // Cut: not whole on the screen once scrolled to, clipped by a box round it, or its text
  // sticking out of it.
  for (const control of controls) {
    control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const box = rect(control);
    let clip = { left: 0, top: 0, right: width, bottom: height };
    for (let e = control.parentElement; e && e !== document.documentElement; e = e.parentElement) {
      if (getComputedStyle(e).overflow !== 'visible') {
        const r = rect(e);
        clip = { left: Math.max(clip.left, r.left), top: Math.max(clip.top, r.top),
          right: Math.min(clip.right, r.right), bottom: Math.min(clip.bottom, r.bottom) };
      }
    }
    if (box.left < clip.left - 0.5 || box.top < clip.top - 0.5 || box.right > clip.right + 0.5 || box.bottom > clip.bottom + 0.5) {
      found.push(`${name(control)} is cut`);
    } else if (control.tagName === 'BUTTON' && control.scrollWidth > control.clientWidth + 1 ||
      [...control.querySelectorAll('*')].filter((e) => rect(e).width > 1)
        .some((e) => rect(e).right > box.right + 0.5 || rect(e).left < box.left - 0.5)) {
      found.push(`${name(control)}'s text is cut`);
    }
    if (touch && (box.width < least - 0.01 || box.height < least - 0.01)) {
      found.push(`${name(control)} is ${box.width.toFixed(1)} x ${box.height.toFixed(1)}`);
    }
  }
  for (const e of document.querySelectorAll('*')) { e.scrollTop = 0; e.scrollLeft = 0; }
  scrollTo(0, 0);
  const boxes = controls.map((e) => [e, rect(e)]);
  const screen = rect(document.getElementById('screen'));
  boxes.forEach(([a, boxA], i) => {
    if (!help.contains(a) && meets(boxA, screen)) found.push(`${name(a)} overlaps the picture`);
    for (const [b, boxB] of boxes.slice(i + 1)) {
      if (!a.contains(b) && !b.contains(a) && meets(boxA, boxB)) found.push(`${name(a)} overlaps ${name(b)}`);
    }
  });
  // The chart, when shown, is one to read, wherever it is.
  const chartBox = document.querySelector('#figures .figures-chart');
  if (chartBox && !document.getElementById('figures').hidden) {
    chartBox.scrollIntoView({ block: 'nearest' });
    const box = rect(chartBox);
    if (box.width < chart.width || box.height < chart.height) {
      found.push(`the chart is ${box.width.toFixed(0)} x ${box.height.toFixed(0)}`);
    } else if (box.top < -0.5 || box.bottom > height + 0.5) {
      found.push('the chart cannot be scrolled to');
    }
    for (const e of document.querySelectorAll('*')) { e.scrollTop = 0; e.scrollLeft = 0; }
  }
  return found;
}

describe('the layout rule', () => {
  test('every program on every screen, with the chart, the keys and the help each on and off', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const context = await browser.createBrowserContext();  // the panels' choices stay here
    const broken = [];
    const errors = [];
    const walk = async (program, viewport) => {
      const page = await context.newPage();
      page.on('pageerror', (error) => errors.push(`${program}: ${error.message}`));
      await page.setViewport(viewport);
      await page.goto(`${base}index.html?program=${program}`);
      await page.waitForFunction(() => window.latticePage.presents > 0 && document.querySelector('#help h2'),
        { timeout: 30000 }).catch(async (error) => {
        const state = await page.evaluate(() => JSON.stringify({ ...window.latticePage, help: Boolean(document.querySelector('#help h2')) }));
        throw new Error(`${program} at ${viewport.width} x ${viewport.height}: ${error.message} ${state}`);
      });
      for (const state of STATES) {
        const shown = await setPanels(page, state);
        const where = `${program} at ${viewport.width} x ${viewport.height} with ` +
          (PANELS.filter((p) => state[p]).join(', ') || 'no panel');
        if (JSON.stringify(shown) !== JSON.stringify(state)) {
          broken.push(`${where}: the panels are ${JSON.stringify(shown)}`);
          continue;
        }
        for (const fault of await page.evaluate(faults, { touch: Boolean(viewport.hasTouch), least: TOUCH_TARGET, chart: CHART })) {
          broken.push(`${where}: ${fault}`);
        }
      }
      await page.close();
    };
    // Three pages at a time.
    const walks = PROGRAMS.flatMap((program) => LAYOUT_SCREENS.map((viewport) => [program, viewport]));
    const next = async () => {
      for (let job = walks.shift(); job; job = walks.shift()) await walk(...job);
    };
    try {
      await Promise.all([next(), next(), next()]);
    } finally {
      await context.close();
    }
    assert.deepEqual(broken, [], `${broken.length} faults:\n${broken.join('\n')}`);
    assert.deepEqual(errors, []);
  });
});
