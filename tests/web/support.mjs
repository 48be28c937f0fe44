// What the browser tests and the benchmark share: a static server for the built site on a port
// of the loopback chosen by the system, and Debian's Chromium driven through puppeteer-core.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

export const top = resolve(import.meta.dirname, '..', '..');
export const site = process.env.LATTICE_SITE || join(top, 'build-web', 'site');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

// Serves `root`, and `extra` (a map of URL prefix to folder) beside it. Resolves to the server
// and its base address.
export async function serve(root, extra = {}) {
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://here').pathname);
      let base = root, rest = path;
      for (const [prefix, folder] of Object.entries(extra)) {
        if (path.startsWith(prefix)) { base = folder; rest = path.slice(prefix.length); }
      }
      let file = normalize(join(base, rest));
      if (!file.startsWith(normalize(base))) throw new Error('outside');
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end('not found');
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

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
