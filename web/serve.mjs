// A static server for the built page, on the loopback only.
//   node web/serve.mjs FOLDER [PORT]    serves FOLDER and prints its address (PORT 0: any free one)
// Also imported by the browser tests, which serve their scripts beside the page.
// A file's brotli or gzip form beside it (FILE.br, FILE.gz, as the build makes them) is sent to a
// browser that accepts it, with Vary: Accept-Encoding. A file whose name holds its content's hash
// (name.0123abcd.js) is cached for a year, unchanged; every other file is revalidated (ETag).
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8', '.json': 'application/json', '.md': 'text/markdown; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
};
// The type of a file by its name: licence files have no extension.
const typeOf = (file) => TYPES[extname(file)] || (/LICEN[CS]E$/.test(file) ? 'text/plain; charset=utf-8' : 'application/octet-stream');

const HASHED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;
// The encodings beside the file, in the server's order of preference.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// Whether the request's Accept-Encoding takes `coding` (q above 0, or by a *).
function accepts(request, coding) {
  let star = false;
  for (const part of (request.headers['accept-encoding'] || '').toLowerCase().split(',')) {
    const [name, ...params] = part.trim().split(';').map((p) => p.trim());
    const q = params.find((p) => p.startsWith('q='));
    const weight = q ? Number(q.slice(2)) : 1;
    if (name === coding) return weight > 0;
    if (name === '*') star = weight > 0;
  }
  return star;
}

// The form of `file` to send: [path, info, coding or null]. A compressed form counts only while
// it is at least as new as the file.
async function chooseForm(request, file, info) {
  for (const [coding, suffix] of ENCODINGS) {
    if (!accepts(request, coding)) continue;
    try {
      const packed = await stat(file + suffix);
      if (packed.isFile() && packed.mtimeMs >= info.mtimeMs) return [file + suffix, packed, coding];
    } catch { /* none beside it */ }
  }
  return [file, info, null];
}

function inside(folder, file) {
  return file === folder || file.startsWith(folder + sep);
}

// Whether the browser's copy (its ETag, or else its date) is still the file's.
function fresh(request, etag, modified) {
  const tags = request.headers['if-none-match'];
  if (tags !== undefined) return tags.split(',').some((tag) => tag.trim() === etag || tag.trim() === '*');
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(modified / 1000) * 1000 <= since;
}

// Serves `root`, and beside it the folders of `extra` (URL prefix ending in '/' to folder).
// Resolves to the server and its base address.
export async function serve(root, port = 0, extra = {}) {
  const folders = await Promise.all([...Object.entries(extra), ['/', root]].map(
    async ([prefix, folder]) => [prefix, resolve(folder), await realpath(resolve(folder))]));
  const server = createServer(async (request, response) => {
    const answer = (status, headers = {}, body = '') => {
      response.writeHead(status, { 'x-content-type-options': 'nosniff', ...headers });
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      answer(405, { allow: 'GET, HEAD', 'content-type': 'text/plain' }, 'only GET and HEAD\n');
      return;
    }
    try {
      const url = new URL(request.url, 'http://localhost');
      const path = decodeURIComponent(url.pathname);
      if (path.includes('\0')) throw new Error('a NUL in the path');
      // A folder's prefix without its slash is that folder (and answered with the slash).
      const [prefix, folder, realFolder] = folders.find(([p]) => path.startsWith(p) || path + '/' === p);
      let file = normalize(join(folder, path.slice(prefix.length)));
      if (!inside(folder, file)) throw new Error('outside the folder');
      let info = await stat(file);
      if (info.isDirectory()) {
        if (!url.pathname.endsWith('/')) {
          // Relative, so that it stays on this host; the page's own addresses are relative to it.
          const last = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
          answer(301, { location: `./${last}/${url.search}`, 'content-type': 'text/plain' }, 'moved\n');
          return;
        }
        file = join(file, 'index.html');
        info = await stat(file);
      }
      // Nor through a link that leads out of it.
      if (!inside(realFolder, await realpath(file))) throw new Error('outside the folder');
      const [sent, sentInfo, coding] = await chooseForm(request, file, info);
      if (coding && !inside(realFolder, await realpath(sent))) throw new Error('outside the folder');
      const etag = `W/"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${coding ? `-${coding}` : ''}"`;
      const headers = {
        etag, 'last-modified': info.mtime.toUTCString(), vary: 'Accept-Encoding',
        'cache-control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      };
      if (fresh(request, etag, info.mtimeMs)) {
        answer(304, headers);
        return;
      }
      const body = await readFile(sent);
      // The page's loading bar counts the bytes as they come unpacked: it is told their number.
      answer(200, { ...headers, 'content-type': typeOf(file), 'content-length': sentInfo.size,
        ...(coding ? { 'content-encoding': coding, 'x-decoded-length': info.size } : {}) }, body);
    } catch {
      answer(404, { 'content-type': 'text/plain' }, 'not found\n');
    }
  });
  await new Promise((done, fail) => { server.once('error', fail); server.listen(port, '127.0.0.1', done); });
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  if (!folder) {
    console.error('usage: node serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const { base } = await serve(folder, Number(process.argv[3] || 0));
  console.log(`Serving ${folder} at ${base}  (Ctrl+C stops)`);
  console.log(`  for example ${base}index.html?program=wave100`);
}
