// The site's hashed names: the build's renaming on a small site of its own, then the built site
// (each file the page loads named by its content's hash and kept a year by the server, and a second
// visit without the service worker asking again only for the files at one address).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { hashSite } from '../../web/hash-names.mjs';
import { serve, site, siteFile, siteNames } from './support.mjs';
import { firstFrame, open, skipWithoutBrowser } from './harness.mjs';

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 8);
const HASHED = /\.([0-9a-f]{8})\.[a-z0-9]+$/;
// Found at one address: the page, its manifest, its service worker; and what the page never loads.
const STABLE = /^(index\.html|site\.webmanifest|sw\.js|lib\/[^/]*LICEN[CS]E[^/]*)$/;

describe('the build\'s hashed names', () => {
  const SOURCES = {
    'index.html': '<link rel="manifest" href="site.webmanifest"><link rel="stylesheet" href="style.css">\n'
      + '<a href="index.html">home</a> <a href="https://example.org/main.js">away</a>\n<script type="module" src="main.js"></script>\n',
    'main.js': "import { b } from './lib/b.js';\nexport * from './lib/b.js';\nconst worker = new Worker('worker.js', { type: 'module' });\n"
      + "const later = () => import('./lib/later.js');\nfetch(`help/page.html`);\nconst keys = { 'worker.js': 1 };\n"
      + "const made = (name) => `${name}.js`;\nconst escaped = 'worker\\x2ejs';\n// 'worker.js' in a comment\n",
    'lib/b.js': "import '../shared.js';\nexport const b = 'b';\n",
    'lib/later.js': "export const later = 'shared.js';\n",
    'shared.js': 'export const shared = 1;\n',
    'worker.js': "import './shared.js';\n",
    'help/page.html': '<p>help</p>\n',
    'style.css': '.a { background: url(icons/i.png) } .b { background: url( "icons/i.png" ) }\n',
    'icons/i.png': 'PNG',
    'site.webmanifest': '{ "start_url": "index.html", "icons": [{ "src": "icons/i.png" }], "icons/i.png": 0 }\n',
    'lib/LICENSE': 'the licence\n',
  };
  const buffers = (sources) => Object.fromEntries(Object.entries(sources).map(([file, text]) => [file, Buffer.from(text)]));
  const textOf = (made, file) => made[file].bytes.toString();
  const nameOf = (made, file) => made[file].name;

  test('every file the page reaches is named by its hash, every reference to it rewritten', () => {
    const made = hashSite(buffers(SOURCES));
    for (const [file, { name, bytes }] of Object.entries(made)) {
      if (['index.html', 'site.webmanifest', 'lib/LICENSE'].includes(file)) {
        assert.equal(name, file);
        continue;
      }
      const [, hash] = name.match(HASHED);
      assert.equal(name, file.replace(/\.[a-z]+$/, (ext) => `.${hash}${ext}`));
      assert.equal(hash, hashOf(bytes), file);
    }
    const n = (file) => nameOf(made, file).split('/').at(-1);
    const CASES = [
      ['index.html', `href="${nameOf(made, 'style.css')}"`], ['index.html', `src="${nameOf(made, 'main.js')}"`],
      ['index.html', 'href="site.webmanifest"'], ['index.html', 'href="index.html"'], ['index.html', 'https://example.org/main.js'],
      ['main.js', `from './lib/${n('lib/b.js')}';\nexport * from './lib/${n('lib/b.js')}'`],
      ['main.js', `new Worker('${n('worker.js')}'`], ['main.js', `import('./lib/${n('lib/later.js')}')`],
      ['main.js', `fetch(\`${nameOf(made, 'help/page.html')}\`)`],
      ['main.js', "{ 'worker.js': 1 }"], ['main.js', '`${name}.js`'], ["main.js", "'worker\\x2ejs'"], ['main.js', "// 'worker.js'"],
      ['lib/b.js', `import '../${n('shared.js')}'`], ['worker.js', `import './${n('shared.js')}'`],
      ['lib/later.js', `'${n('shared.js')}'`],
      ['style.css', `url(${nameOf(made, 'icons/i.png')})`], ['style.css', `url( "${nameOf(made, 'icons/i.png')}" )`],
      ['site.webmanifest', `"src": "${nameOf(made, 'icons/i.png')}"`], ['site.webmanifest', '"icons/i.png": 0'],
      ['site.webmanifest', '"start_url": "index.html"'],
    ];
    for (const [file, expected] of CASES) assert.ok(textOf(made, file).includes(expected), `${file}: no ${expected}\n${textOf(made, file)}`);
    assert.deepEqual(hashSite(buffers(SOURCES)), made, 'the same sources gave other names');
  });

  test('a changed file renames it and the files that name it, and nothing else', () => {
    const before = hashSite(buffers(SOURCES));
    const after = hashSite(buffers({ ...SOURCES, 'shared.js': 'export const shared = 2;\n' }));
    const renamed = Object.keys(before).filter((file) => before[file].name !== after[file].name).sort();
    assert.deepEqual(renamed, ['lib/b.js', 'lib/later.js', 'main.js', 'shared.js', 'worker.js']);
    assert.notDeepEqual(after['index.html'].bytes, before['index.html'].bytes);
  });

  test('what cannot be named is said', () => {
    const CASES = [
      [{ 'a.js': "import './b.js';\n", 'b.js': "import './a.js';\n" }, /name each other.*a\.js -> b\.js -> a\.js/],
      [{ 'a.js': "import './missing.js';\n" }, /a\.js: imports \.\/missing\.js/],
      [{ 'a.js': "fetch('README');\n", README: 'no extension' }, /README: a file the page loads needs an extension/],
    ];
    for (const [sources, error] of CASES) {
      assert.throws(() => hashSite(buffers({ 'index.html': '<script type="module" src="a.js"></script>', ...sources })), error);
    }
  });
});

describe('the built site\'s names', () => {
  let hosting = null;
  const served = [];
  before(async () => {
    hosting = await serve(site);
    hosting.server.on('request', (asked, answer) => answer.on('finish', () => served.push([asked.url, answer.statusCode])));
  });
  after(() => { if (hosting) hosting.server.close(); });

  const listed = (under = '') => readdirSync(join(site, under), { withFileTypes: true }).flatMap((entry) => {
    const path = under ? `${under}/${entry.name}` : entry.name;
    return entry.isDirectory() ? listed(path) : [path];
  });

  test('every file the page loads holds its content\'s hash in its name, and the server keeps it a year', async () => {
    const files = listed().filter((file) => !/\.(br|gz)$/.test(file));
    const stable = files.filter((file) => STABLE.test(file)).sort();
    assert.deepEqual(stable.filter((file) => !file.startsWith('lib/')), ['index.html', 'site.webmanifest', 'sw.js']);
    assert.ok(files.length > 40, `${files.length} files`);
    for (const file of files) {
      const bytes = readFileSync(join(site, file));
      const answer = await fetch(`${hosting.base}${file}`, { headers: { 'accept-encoding': 'identity' } });
      assert.equal(answer.status, 200, file);
      if (STABLE.test(file)) {
        assert.equal(answer.headers.get('cache-control'), 'no-cache', file);
        continue;
      }
      const hash = file.match(HASHED)?.[1];
      assert.equal(hash, hashOf(bytes), `${file}: not named by its content's hash`);
      assert.equal(answer.headers.get('cache-control'), 'public, max-age=31536000, immutable', file);
      // The compressed forms follow the name.
      for (const [suffix, unpack] of [['.br', brotliDecompressSync], ['.gz', gunzipSync]]) {
        if (/\.(png)$/.test(file)) continue;
        assert.ok(unpack(readFileSync(join(site, file + suffix))).equals(bytes), `${file}${suffix}`);
      }
    }
    // The build's table names each of these files, and only them.
    const named = Object.values(siteNames());
    assert.deepEqual([...named].sort(), files.filter((file) => file !== 'sw.js').sort());
    assert.match(siteFile('wave100.wasm'), /^wave100\.[0-9a-f]{8}\.wasm$/);
  });

  // The browser's own cache, without the service worker: a second visit asks again only for the
  // files at one address; all else it kept.
  test('a second visit without the service worker asks again only for the page', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const address = `${hosting.base}index.html?program=wave100`;
    const { page, errors } = await open(null, { address, prepare: (p) => p.setBypassServiceWorker(true) });
    await firstFrame(page);
    await page.waitForSelector('#help h2');
    // The chart is shown at this size from the start (this origin is new to the browser).
    await page.waitForFunction(() => typeof window.uPlot === 'function', { timeout: 20000 });
    assert.deepEqual(served.filter(([, status]) => status !== 200 && status !== 304), [], 'not found');
    // What the page loaded (the service worker's install fetched the rest of the site beside it).
    const loaded = () => page.evaluate((origin) => [...new Set(performance.getEntriesByType('resource')
      .map((entry) => new URL(entry.name)).filter((url) => url.origin === origin).map((url) => url.pathname.slice(1)))].sort(),
    new URL(hosting.base).origin);
    const first = new Set(await loaded());
    for (const file of ['wave100.js', 'wave100.wasm', 'help/wave.html', 'help/page.html', 'lattice/files.js', 'lib/uPlot.iife.min.js']) {
      assert.ok(first.has(siteFile(file)), `${file} was not loaded`);
    }
    // The service worker's install fetches the rest of the site: done before the count begins.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    served.length = 0;
    await page.goto(address);
    await firstFrame(page);
    await page.waitForSelector('#help h2');
    await page.waitForFunction(() => typeof window.uPlot === 'function', { timeout: 20000 });
    assert.deepEqual(await loaded(), [...first], 'the second visit loaded other files');
    const asked = served.map(([url]) => new URL(url, hosting.base).pathname.slice(1) || 'index.html');
    assert.deepEqual(asked.filter((file) => !STABLE.test(file)), [], 'asked for again');
    assert.ok(asked.includes('index.html'), asked.join(' '));
    assert.deepEqual(errors, []);
    await page.close();
  });
});
