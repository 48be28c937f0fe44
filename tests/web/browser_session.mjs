// A browser test file's set-up, through node:test's before and after: a folder of its own, the
// built site served, a fresh Chromium, and the site's pages opened in it.
import { after, before } from 'node:test';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve, site } from './support.mjs';

// `routes(work)`: further folders served under the site (the test's own files). `browser` stays
// null, with `why`, when Chromium cannot start.
export function browserSession(name, routes = () => ({})) {
  const session = {
    work: mkdtempSync(join(tmpdir(), `lattice-${name}-`)), browser: null, why: null, server: null, base: '',
    // A page of the site with its errors collected.
    open: async (query, { viewport = { width: 1280, height: 800 }, hasTouch = false } = {}) => {
      const page = await session.browser.newPage();
      await page.setViewport({ ...viewport, hasTouch });
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
      await page.goto(`${session.base}index.html?${query}`);
      return { page, errors };
    },
  };
  before(async () => {
    if (!existsSync(join(site, 'index.html'))) throw new Error(`no built page in ${site}: run ./run web --build-only`);
    ({ server: session.server, base: session.base } = await serve(site, 0, routes(session.work)));
    ({ browser: session.browser, why: session.why } = await launch(join(session.work, 'profile')));
    if (!session.browser) console.log(`# browser tests skipped: ${session.why}`);
  });
  after(async () => {
    if (session.browser) await session.browser.close();
    if (session.server) session.server.close();
    rmSync(session.work, { recursive: true, force: true });
  });
  return session;
}
