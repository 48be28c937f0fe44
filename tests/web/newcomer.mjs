// The page as a newcomer meets it: the server's answers, and the page hosted in a sub-folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, site } from './support.mjs';
import { firstFrame, open, skipWithoutBrowser } from './harness.mjs';

// Raw requests to the server: the path exactly as written (no URL clean-up on the way).
function get(base, path, { method = 'GET', headers = {} } = {}) {
  const { hostname, port } = new URL(base);
  return new Promise((resolve, reject) => {
    const asking = request({ hostname, port, path, method, headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(parts).toString() }));
    });
    asking.on('error', reject);
    asking.end();
  });
}

describe('the server', () => {
  // The site in a sub-folder, demos/lattice, of the served folder; beside the served folder a
  // secret file and, inside it, a link out to the secret's folder.
  const outside = mkdtempSync(join(tmpdir(), 'lattice-serve-'));
  const hosted = join(outside, 'hosted');
  let hosting = null;
  const served = [];
  before(async () => {
    mkdirSync(join(hosted, 'demos'), { recursive: true });
    cpSync(site, join(hosted, 'demos', 'lattice'), { recursive: true });
    writeFileSync(join(outside, 'secret.txt'), 'the secret\n');
    symlinkSync(outside, join(hosted, 'link'));
    hosting = await serve(hosted);
    hosting.server.on('request', (asked, answer) => answer.on('finish', () => served.push([asked.url, answer.statusCode])));
  });
  after(() => {
    if (hosting) hosting.server.close();
    rmSync(outside, { recursive: true, force: true });
  });

  test('a folder without its slash is answered with a redirect to the slash, the address kept', async () => {
    const answer = await get(hosting.base, '/demos/lattice?program=wave100&seed=3');
    assert.equal(answer.status, 301);
    assert.equal(new URL(answer.headers.location, `${hosting.base}demos/lattice?program=wave100&seed=3`).href,
      `${hosting.base}demos/lattice/?program=wave100&seed=3`);
    assert.equal((await get(hosting.base, '/demos/lattice/')).status, 200);
  });

  test('answers carry an ETag and a date; a browser\'s copy that is still good gets a 304', async () => {
    const first = await get(hosting.base, '/demos/lattice/wave100.wasm');
    assert.equal(first.status, 200);
    const { etag, 'last-modified': modified } = first.headers;
    assert.ok(etag && modified, JSON.stringify(first.headers));
    const CASES = [
      [{ 'if-none-match': etag }, 304], [{ 'if-none-match': `W/"0-0", ${etag}` }, 304], [{ 'if-none-match': 'W/"0-0"' }, 200],
      [{ 'if-modified-since': modified }, 304], [{ 'if-modified-since': 'Thu, 01 Jan 1970 00:00:00 GMT' }, 200],
      [{ 'if-none-match': 'W/"0-0"', 'if-modified-since': modified }, 200],
    ];
    for (const [headers, status] of CASES) {
      const answer = await get(hosting.base, '/demos/lattice/wave100.wasm', { headers });
      assert.equal(answer.status, status, JSON.stringify(headers));
      assert.equal(answer.body.length, status === 304 ? 0 : first.body.length);
    }
    const head = await get(hosting.base, '/demos/lattice/index.html', { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(head.body, '');
    assert.equal((await get(hosting.base, '/demos/lattice/index.html', { method: 'POST' })).status, 405);
  });

  test('nothing outside the served folder comes out', async () => {
    const PATHS = ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/%2e%2e%2fsecret.txt',
      '/demos/..%2f..%2fsecret.txt', '/demos/lattice/..%2F..%2F..%2Fsecret.txt', '/link/secret.txt', '/link/hosted/../secret.txt',
      '/..%5csecret.txt', '//../secret.txt', '/%00', '/secret.txt%00.html', '/%E0%A4%A', `/${'../'.repeat(8)}etc/passwd`];
    for (const path of PATHS) {
      const answer = await get(hosting.base, path);
      assert.equal(answer.status === 404 || answer.status === 400, true, `${path}: ${answer.status}`);
      assert.ok(!answer.body.includes('the secret') && !answer.body.includes('root:'), path);
    }
  });

  test('the page in a sub-folder, asked for without the slash, plays; a second visit downloads nothing again', async (t) => {
    if (skipWithoutBrowser(t)) return;
    const { page, errors } = await open(null, { address: `${hosting.base}demos/lattice?program=wave100` });
    await firstFrame(page);
    assert.equal(page.url(), `${hosting.base}demos/lattice/?program=wave100`);
    assert.equal(await page.$eval('body', (e) => getComputedStyle(e).backgroundColor), 'rgb(17, 17, 17)');
    await page.waitForSelector('#help h2');
    served.length = 0;
    await page.reload();
    await firstFrame(page);
    await page.waitForSelector('#help h2');
    const files = served.filter(([url]) => url.startsWith('/demos/lattice/'));
    assert.ok(files.length >= 7, JSON.stringify(served));
    assert.deepEqual(files.filter(([, status]) => status !== 304), [], 'downloaded again');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
