// The README's pictures of recording, figures and sharing in the page, made in Chromium:
//   node tests/web/share_pictures.mjs
// docs/pictures/web-recording.gif  a recording made with the page's Record button (wave100's scene)
// docs/pictures/web-figures.png    the page with wave320's figures charted
// README.md, between its shared-links marks: a shared address per program, each made by the
//   page's Share button after the program's scene of docs/scripts (up to its first `shot`) played.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PROGRAMS, launch, serve, site, top } from './support.mjs';

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

const SERVED_AT = 'http://127.0.0.1:8080/';  // ./run web's address
const work = mkdtempSync(join(tmpdir(), 'lattice-share-pictures-'));

// The scene of docs/scripts/PROGRAM.txt: what comes before its first picture.
function scene(program) {
  const lines = readFileSync(join(top, 'docs', 'scripts', `${program}.txt`), 'utf8').split('\n');
  const shot = lines.findIndex((line) => line.startsWith('shot '));
  return `${lines.slice(0, shot).join('\n')}\n`;
}

async function open(browser, base, query, height = 800) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height });
  await page.evaluateOnNewDocument(() => {
    localStorage.setItem('lattice-figures-hidden', '');  // the chart shown
    window.caught = [];
    HTMLAnchorElement.prototype.click = function () { window.caught.push(this.href); };
  });
  await page.goto(`${base}index.html?${query}`);
  await page.waitForFunction(() => window.latticePage.presents > 0, { timeout: 20000 });
  return page;
}

// Plays the scene flat out, then back to 60 steps a second.
async function playScene(browser, base, program) {
  writeFileSync(join(work, `${program}.txt`), scene(program));
  const page = await open(browser, base, `program=${program}&script=scenes/${program}.txt&seed=1&speed=max`);
  await page.waitForFunction(() => !window.latticePage.share.scriptPlays(), { timeout: 120000 });
  while (await page.evaluate(() => window.latticePage.speed) !== 60) {
    await page.click('#slower');
    await pause(50);
  }
  return page;
}

const { server, base } = await serve(site, 0, { '/scenes/': work });
const { browser, why } = await launch(join(work, 'profile'));
if (!browser) {
  console.error(`no pictures: ${why}`);
  process.exit(1);
}
try {
  // The shared addresses.
  const rows = [];
  for (const program of PROGRAMS) {
    const page = await playScene(browser, base, program);
    await page.click('#share');
    await page.waitForFunction(() => /copied|address bar/.test(document.getElementById('message').textContent));
    const address = (await page.evaluate(() => location.href)).replace(base, SERVED_AT);
    rows.push(`| ${program} | [${program}, ${address.length} characters](${address}) |`);
    if (program === 'wave100') {
      await page.click('#record');
      await pause(4000);
      await page.click('#record');
      await page.waitForFunction(() => window.caught.length > 0, { timeout: 30000 });
      const gif = Buffer.from(await page.evaluate(async () =>
        Array.from(new Uint8Array(await (await fetch(window.caught[0])).arrayBuffer()))));
      writeFileSync(join(top, 'docs', 'pictures', 'web-recording.gif'), gif);
      console.log(`docs/pictures/web-recording.gif (${Math.round(gif.length / 1000)} kB)`);
    }
    await page.close();
  }
  const readme = join(top, 'README.md');
  const text = readFileSync(readme, 'utf8');
  const start = '<!-- shared-links -->\n', end = '<!-- /shared-links -->';
  const from = text.indexOf(start), to = text.indexOf(end);
  if (from < 0 || to < from) throw new Error('README.md has no shared-links marks');
  writeFileSync(readme, `${text.slice(0, from + start.length)}| program | the scene, shared |\n|---|---|\n${rows.join('\n')}\n${text.slice(to)}`);
  console.log('README.md: the shared addresses');

  // The chart: wave320 driven by its sources, eight seconds on.
  const page = await open(browser, base, 'program=wave320&seed=1');
  await pause(8000);
  await page.screenshot({ path: join(top, 'docs', 'pictures', 'web-figures.png') });
  console.log('docs/pictures/web-figures.png');
  await page.close();
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
