// What the browser tests and the benchmark share: where the built site and the native programs
// are, the static server, Debian's Chromium driven through puppeteer-core, and the page's weight.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

export { serve };

export const top = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
export const site = process.env.LATTICE_SITE || join(top, 'build-web', 'site');
export const nativeBin = process.env.LATTICE_NATIVE_BIN || join(top, 'build', 'bin');
// The build's table of the site's files: each one's name in the site (with its content's hash) by
// its name in the sources.
export const namesFile = process.env.LATTICE_SITE_NAMES || join(site, '..', 'site-names.json');
let names = null;
export function siteNames() {
  names ??= JSON.parse(readFileSync(namesFile, 'utf8'));
  return names;
}
// The site's name of the file the sources call `file` (e.g. wave100.wasm -> wave100.0123abcd.wasm).
export function siteFile(file) {
  const name = siteNames()[file];
  if (name === undefined) throw new Error(`${file} is not a file of the site (${namesFile})`);
  return name;
}

// The programs' table (programs/programs.tsv), in its order: name -> { help, mouse, about, keys,
// bar, right, seed }, each row's fields as the table gives them.
export const TABLE = (() => {
  const table = {};
  const rows = readFileSync(join(top, 'programs', 'programs.tsv'), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#')).map((line) => line.split('\t'));
  for (const [kind, name, help, mouse, about] of rows) {
    if (kind === 'program') table[name] = { help, mouse, about, keys: [], bar: [], right: null };
  }
  for (const [kind, owners, ...fields] of rows) {
    for (const owner of kind === 'program' ? [] : owners.split(' ')) {
      if (kind === 'right' || kind === 'seed') table[owner][kind] = fields[0];
      else table[owner][kind === 'key' ? 'keys' : kind].push(fields);
    }
  }
  return table;
})();
export const PROGRAMS = Object.keys(TABLE);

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

// A picture script's browser: the site served and Chromium with its profile in a scratch folder
// named from `label`; without Chromium the script says why and fails. `close` undoes all three.
export async function pictureBrowser(label) {
  const work = mkdtempSync(join(tmpdir(), label));
  const { server, base } = await serve(site);
  const { browser, why } = await launch(join(work, 'profile'));
  if (!browser) {
    console.error(`no picture: ${why}`);
    process.exit(1);
  }
  const close = async () => {
    await browser.close();
    server.close();
    rmSync(work, { recursive: true, force: true });
  };
  return { browser, base, close };
}

// The bytes of a program's wasm and of its whole page (the wasm, its JS and the page's own files,
// the help and the chart included; not what only a recording or a shared run loads), and the same
// gzipped.
export function pageSizes(program) {
  const wasm = readFileSync(join(site, siteFile(`${program}.wasm`)));
  const files = ['index.html', 'lattice.js', 'style.css', `${program}.js`, 'record.js', 'figures.js', 'share.js',
    'share-format.js', 'values.js', 'parts.css', 'lib/uPlot.iife.min.js', 'lib/uPlot.min.css',
    ...Object.keys(siteNames()).filter((file) => /^(lattice|help)\//.test(file))];
  let page = wasm.length, pageGzip = gzipSync(wasm).length;
  for (const file of files) {
    const body = readFileSync(join(site, siteFile(file)));
    page += body.length;
    pageGzip += gzipSync(body).length;
  }
  return { wasm: wasm.length, wasmGzip: gzipSync(wasm).length, page, pageGzip };
}
