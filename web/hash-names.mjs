// The site with hashed names: every file that index.html reaches gets its content's hash in its
// name (schedule.js -> schedule.3f9a1c2e.js), so that a server may keep it a year, and every
// reference to it is rewritten. Kept as they are: the files a browser must find at one address
// (index.html, the manifest, the service worker made after this), and what the page never loads
// (the libraries' licences).
//   node web/hash-names.mjs PLAIN SITE NAMES
// PLAIN: the site as the sources name its files; SITE: the site to write (files that are not the
// new site's are removed, its compressed forms kept); NAMES: a JSON file of each file's name in the
// site by its name in the sources, for the tests.
//
// A reference is:
// - in a script, an import's specifier (static, dynamic, export ... from) from the script's folder,
//   and any other string that is the path of a site file from the site's top, as the page's
//   addresses are (new Worker('record-worker.js'), tag.src = 'lib/fflate.js'); object keys are names;
// - in HTML, a src or href from the site's top (the help pages are shown inside index.html);
// - in CSS, a url() from the stylesheet's folder;
// - in the manifest, its strings, as in a script.
// Names made at run time come from lattice/files.js, whose strings are such references.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, rmdirSync, writeFileSync } from 'node:fs';
import { dirname, join, posix } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parse, parseExpressionAt } from 'acorn';
import { fullAncestor } from 'acorn-walk';

// Found at one address: the page, and the manifest a phone's home screen keeps.
const STABLE = new Set(['index.html', 'site.webmanifest']);
// Made in the site after this, so not removed.
const LATER = new Set(['sw.js']);
const COMPRESSED = /\.(br|gz)$/;

const HASH_LENGTH = 8;
const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, HASH_LENGTH);

// `path` with `hash` before its last extension.
export function hashedName(path, hash) {
  const dot = path.lastIndexOf('.');
  if (dot <= path.lastIndexOf('/')) throw new Error(`${path}: a file the page loads needs an extension`);
  return `${path.slice(0, dot)}.${hash}${path.slice(dot)}`;
}

function listFiles(folder, under = '') {
  const files = [];
  for (const entry of readdirSync(join(folder, under), { withFileTypes: true })) {
    const path = under ? `${under}/${entry.name}` : entry.name;
    if (entry.isDirectory()) files.push(...listFiles(folder, path));
    else files.push(path);
  }
  return files.sort();
}

// The site path `spec` names, seen from `folder` ('.' for the site's top), or null when it
// leaves the site or has a query, a fragment or a scheme.
function resolved(spec, folder) {
  if (spec === '' || /^[a-z][a-z0-9+.-]*:|^\/|[?#\\]/i.test(spec)) return null;
  const path = posix.normalize(posix.join(folder, spec));
  return path.startsWith('../') || path === '..' ? null : path;
}

const IMPORTS = new Set(['ImportDeclaration', 'ExportNamedDeclaration', 'ExportAllDeclaration', 'ImportExpression']);

function scriptReferences(file, text, files) {
  let tree;
  try {
    tree = parse(text, { ecmaVersion: 'latest', sourceType: 'module' });
  } catch {
    tree = parse(text, { ecmaVersion: 'latest', sourceType: 'script' });  // a classic script
  }
  const found = [];
  fullAncestor(tree, (node, ancestors) => {
    const parent = ancestors.at(-2);
    let value;
    if (node.type === 'Literal') value = node.value;
    else if (node.type === 'TemplateLiteral' && node.expressions.length === 0) value = node.quasis[0].value.cooked;
    // With escapes inside, the text is no path.
    if (typeof value !== 'string' || node.end - node.start !== value.length + 2) return;
    if (parent && parent.type === 'Property' && parent.key === node && !parent.computed) return;
    const imported = parent && IMPORTS.has(parent.type) && parent.source === node;
    const target = resolved(value, imported ? posix.dirname(file) : '.');
    if (target !== null && files.has(target)) found.push({ start: node.start + 1, end: node.end - 1, spec: value, target });
    else if (imported) throw new Error(`${file}: imports ${value}, which is not a file of the site`);
  });
  return found;
}

function manifestReferences(text, files) {
  const found = [];
  fullAncestor(parseExpressionAt(text, 0, { ecmaVersion: 'latest' }), (node, ancestors) => {
    const parent = ancestors.at(-2);
    if (node.type !== 'Literal' || typeof node.value !== 'string' || (parent.type === 'Property' && parent.key === node)) return;
    const target = resolved(node.value, '.');
    if (target !== null && files.has(target) && node.end - node.start === node.value.length + 2) {
      found.push({ start: node.start + 1, end: node.end - 1, spec: node.value, target });
    }
  });
  return found;
}

function patternReferences(text, pattern, folder, files) {
  const found = [];
  for (const match of text.matchAll(pattern)) {
    const target = resolved(match.groups.spec, folder);
    if (target === null || !files.has(target)) continue;
    const [start, end] = match.indices.groups.spec;
    found.push({ start, end, spec: match.groups.spec, target });
  }
  return found;
}

// The references in `file` (a path of the site) whose text is `text`, sorted by place.
export function referencesOf(file, text, files) {
  let found = [];
  if (/\.m?js$/.test(file)) found = scriptReferences(file, text, files);
  else if (/\.(webmanifest|json)$/.test(file)) found = manifestReferences(text, files);
  else if (file.endsWith('.html')) {
    found = patternReferences(text, /\s(?:src|href)\s*=\s*(["'])(?<spec>[^"']*)\1/dg, '.', files);
  } else if (file.endsWith('.css')) {
    found = patternReferences(text, /url\(\s*(["']?)(?<spec>[^"')\s]*)\1\s*\)/dg, posix.dirname(file), files);
  }
  return found.sort((a, b) => a.start - b.start);
}

// The new site as { path in the sources: { name, bytes } }, from the files of `plain` as
// { path: bytes }.
export function hashSite(plain) {
  const files = new Set(Object.keys(plain));
  const isText = (file) => /\.(m?js|html|css|json|webmanifest)$/.test(file);
  const references = new Map([...files].map((file) => [file,
    isText(file) ? referencesOf(file, plain[file].toString('utf8'), files) : []]));
  if (!files.has('index.html')) throw new Error('the site has no index.html');
  const reached = new Set();
  const reach = (file) => {
    if (reached.has(file)) return;
    reached.add(file);
    for (const { target } of references.get(file)) reach(target);
  };
  reach('index.html');

  const hashed = (file) => reached.has(file) && !STABLE.has(file);

  // A file's name needs its text, its text the names of the files it names: each is made once,
  // and a file that keeps its name is named without its text, so only hashed files cannot cycle.
  const names = new Map(), texts = new Map();
  const nameOf = (file, chain) => {
    if (!hashed(file)) return file;
    if (!names.has(file)) {
      if (chain.includes(file)) {
        throw new Error(`files that name each other cannot each hold the other's hash: ${[...chain, file].join(' -> ')}`);
      }
      names.set(file, hashedName(file, hashOf(textOf(file, [...chain, file]))));
    }
    return names.get(file);
  };
  const textOf = (file, chain) => {
    if (texts.has(file)) return texts.get(file);
    let bytes = plain[file];
    const found = references.get(file);
    if (found.length > 0) {
      const text = bytes.toString('utf8');
      let out = '', at = 0;
      for (const { start, end, spec, target } of found) {
        out += text.slice(at, start) + spec.slice(0, spec.lastIndexOf('/') + 1) + posix.basename(nameOf(target, chain));
        at = end;
      }
      bytes = Buffer.from(out + text.slice(at), 'utf8');
    }
    texts.set(file, bytes);
    return bytes;
  };
  return Object.fromEntries([...files].sort().map((file) => [file, { name: nameOf(file, []), bytes: textOf(file, []) }]));
}

function writeIfChanged(path, bytes) {
  try {
    if (readFileSync(path).equals(bytes)) return;
  } catch { /* not there yet */ }
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
}

function main([plainFolder, siteFolder, namesFile]) {
  if (!namesFile) throw new Error('usage: node web/hash-names.mjs PLAIN SITE NAMES');
  const plain = Object.fromEntries(listFiles(plainFolder).filter((f) => !COMPRESSED.test(f))
    .map((file) => [file, readFileSync(join(plainFolder, file))]));
  const site = hashSite(plain);
  const names = new Set(Object.values(site).map(({ name }) => name));
  mkdirSync(siteFolder, { recursive: true });
  for (const file of listFiles(siteFolder)) {
    const original = file.replace(COMPRESSED, '');
    if (!names.has(original) && !LATER.has(original)) rmSync(join(siteFolder, file));
  }
  const removeEmpty = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      if (!entry.isDirectory()) continue;
      removeEmpty(join(folder, entry.name));
      if (readdirSync(join(folder, entry.name)).length === 0) rmdirSync(join(folder, entry.name));
    }
  };
  removeEmpty(siteFolder);
  // Unchanged files keep their times, so that their compressed forms are not made again.
  for (const { name, bytes } of Object.values(site)) writeIfChanged(join(siteFolder, name), bytes);
  const table = Object.fromEntries(Object.entries(site).map(([file, { name }]) => [file, name]));
  writeIfChanged(namesFile, Buffer.from(`${JSON.stringify(table, null, 2)}\n`));
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    console.error(`hash-names: ${error.message}`);
    process.exit(1);
  }
}
