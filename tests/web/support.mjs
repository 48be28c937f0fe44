// What the browser tests and the benchmark share: where the built site and the native programs
// are, the static server, and Debian's Chromium driven through puppeteer-core.
import { after, before } from 'node:test';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

export { serve };

export const top = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
export const site = process.env.LATTICE_SITE || join(top, 'build-web', 'site');
export const nativeBin = process.env.LATTICE_NATIVE_BIN || join(top, 'build', 'bin');

export function chromiumPath() {
  for (const path of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser',
    '/usr/bin/chromium-headless-shell']) {
    if (path && existsSync(path)) return path;
  }
  return null;
}

// A fresh headless Chromium with a profile of its own; null with `why` when it cannot start.
export async function launch(userDataDir) {
  const executablePath = chromiumPath();
  if (!executablePath) return { browser: null, why: 'no chromium installed' };
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${userDataDir}`, '--window-size=1280,800'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({ executablePath, args, headless: true, defaultViewport: null,
      protocolTimeout: 120000 });
    return { browser, why: null };
  } catch (error) {
    return { browser: null, why: `chromium did not start: ${error.message.split('\n')[0]}` };
  }
}

export const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// One browser and one static server for a test file, set up before its tests and closed after
// them: the built site, and a folder of the file's own (`session.work`) under /test-scripts/.
// Without a browser the tests skip (skipWithoutBrowser) and say why.
export function browserSession(name) {
  const session = { work: mkdtempSync(join(tmpdir(), `${name}-`)), browser: null, why: null, server: null, base: '' };
  before(async () => {
    if (!existsSync(join(site, 'index.html'))) throw new Error(`no built page in ${site}: run ./run web --build-only`);
    ({ server: session.server, base: session.base } = await serve(site, 0, { '/test-scripts/': session.work }));
    ({ browser: session.browser, why: session.why } = await launch(join(session.work, 'profile')));
    if (!session.browser) console.log(`# browser tests skipped: ${session.why}`);
  });
  after(async () => {
    if (session.browser) await session.browser.close();
    if (session.server) session.server.close();
    rmSync(session.work, { recursive: true, force: true });
  });
  session.skipWithoutBrowser = (t) => {
    if (session.browser) return false;
    t.skip(session.why);
    return true;
  };
  return session;
}
