// The program's files: its WebAssembly (compiled as it comes, its progress shown), its
// JavaScript, and the script of the address.
import { siteFile } from './files.js';
import { $, name, shown } from './page.js';

// The answer for `url`, its body reporting the bytes read so far (and the whole size when it is
// known) as it is read.
async function counted(url, progress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url} (${response.status})`);
  // A compressed answer gives its compressed length, not the length read here: that comes in
  // X-Decoded-Length where the server says it (web/serve.mjs does).
  const length = Number((response.headers.get('content-encoding') ? response.headers.get('x-decoded-length')
    : response.headers.get('content-length')) || 0);
  progress(0, length);
  let read = 0;
  const body = response.body.pipeThrough(new TransformStream({
    transform(part, onward) {
      read += part.length;
      progress(read, length);
      onward.enqueue(part);
    },
  }));
  return new Response(body, { headers: { 'content-type': response.headers.get('content-type') || '' } });
}

// The program's WebAssembly, compiled while it comes in where the host says what it is.
export async function compiledWasm(progress) {
  const response = await counted(siteFile(`${name}.wasm`), progress);
  if (/^application\/wasm\b/.test(response.headers.get('content-type'))) return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

// The loading panel: how much of the program's WebAssembly, most of its bytes, has come. (Its
// JavaScript comes beside it through a script element, which the browser parses as it comes.)
export function showLoading(read, length) {
  const bar = $('loading-bar');
  const kb = (bytes) => Math.round(bytes / 1024);
  if (length > 0 && read <= length) {
    bar.max = length;
    bar.value = read;
    $('loading-text').textContent = `Loading ${name}: ${kb(read)} of ${kb(length)} KB`;
  } else {
    bar.removeAttribute('value');
    $('loading-text').textContent = `Loading ${name}: ${kb(read)} KB`;
  }
}

export function loadScript(src) {
  return new Promise((resolve, reject) => {
    const tag = document.createElement('script');
    tag.src = src;
    tag.onload = resolve;
    tag.onerror = () => reject(new Error(`cannot load ${src}`));
    document.head.appendChild(tag);
  });
}

// The script of the address: a file on this site, played into the program as in the window.
export async function fetchScript(address) {
  const url = new URL(address, location.href);
  if (url.origin !== location.origin) throw new Error(`the script ${shown(address)} is not on this site`);
  // Where the site's service worker runs, it answers a file that is not there with why in
  // X-Lattice-Status rather than a failed load, which the browser would log as an error.
  const response = await fetch(url, { headers: { 'X-Lattice-Script': '1' } });
  const unread = response.headers.get('x-lattice-status');
  if (!response.ok || unread !== null) {
    throw new Error(`cannot read the script ${shown(address)} (${unread ?? `${response.status} ${response.statusText}`})`);
  }
  return response.text();
}
