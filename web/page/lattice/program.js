// The program's life in the page: its files loaded once, each start (the first, Restart's
// "Start again", a start without a bad script) and its end.
import { optionsOfAddress } from './address.js';
import { backendCalls } from './backend.js';
import { siteFile } from './files.js';
import { clearInput } from './input.js';
import { fillKeypad, keypadLive } from './keypad.js';
import { layout } from './layout.js';
import { compiledWasm, fetchScript, loadScript, showLoading } from './loading.js';
import { clearOutput, notice, outputLine, print } from './messages.js';
import { $, canvas, hook, name, page, params, parts, program, run, setRun, shown, touchOnly } from './page.js';
import { locked, resetClicks } from './pointer.js';
import { present, stopFrames } from './schedule.js';

let wasm = null;  // the program's compiled WebAssembly, kept for starting it again
let scriptText = null;
let addressOptions = [];

// The runtime's exit after the program yielded surfaces as an ExitStatus thrown out of the
// resumed program: that is its end, reported through onExit.
export function isExit(error) {
  return error && (error.name === 'ExitStatus' || error instanceof Error && /^ExitStatus/.test(String(error)));
}

function ended(status) {
  if (page.ended) return;
  page.running = false;
  page.ended = true;
  page.status = status;
  page.endedAt = performance.now();
  stopFrames();
  keypadLive(false);
  if (locked()) document.exitPointerLock();
  // The whole script is read before the program begins: a bad line ends it at once. The platform's
  // lines begin with the program's name ("wave100: script:2: ..."); the notice names it itself.
  const prefix = `${name}: `;
  const scriptError = status !== 0 && scriptText !== null &&
    outputLine((line) => line.startsWith(prefix) && /^script:[0-9]+: /.test(line.slice(prefix.length)));
  if (scriptError) {
    scriptText = null;
    notice(`${scriptError.slice(prefix.length)} (in ${shown(params.get('script'))}): ${name} started without the script.`);
    setTimeout(start, 0);
    return;
  }
  // What the program left on the screen, even when it ended before an animation frame came.
  if (run && run.latticeReady) present();
  $('loading').hidden = true;
  const how = status === 0 ? 'ended' : `stopped with status ${status}`;
  $('overlay-text').textContent = `${name} has ${how}.`;
  $('overlay').hidden = false;
  $('again').focus();
  hook('ended', status);
}

export async function start() {
  $('overlay').hidden = true;
  clearOutput();
  clearInput();
  page.ended = false;
  page.status = null;
  page.presents = 0;
  resetClicks();
  keypadLive(true);
  const module = {
    arguments: [...addressOptions, ...(scriptText !== null ? ['--script', '/script.txt'] : [])],
    lattice: backendCalls,
    print,
    printErr: print,
    onExit: ended,
    onRuntimeInitialized: () => { module.latticeReady = true; },
    preRun: [() => { if (scriptText !== null) module.FS.writeFile('/script.txt', scriptText); }],
    // The WebAssembly compiled once, for every start.
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), (error) => {
        page.errors.push(String(error));
        notice(`${name} could not start: ${error}`);
      });
      return {};
    },
  };
  hook('starting', module);
  setRun(module);
  page.running = true;
  try {
    await window.createLatticeProgram(module);
  } catch (error) {
    if (isExit(error)) return;
    page.running = false;
    page.errors.push(String(error));
    notice(`${name} could not start: ${error}`);
  }
}

export async function open() {
  // The files first, the page's own work while they come.
  $('loading-text').textContent = `Loading ${name}…`;
  const compiling = compiledWasm(showLoading);
  const code = loadScript(siteFile(`${name}.js`));
  const address = params.get('script');
  const script = address === null ? Promise.resolve(null) : fetchScript(address).catch((error) => {
    notice(`${error.message}: ${name} started without it.`);
    return null;
  });
  const helpFiles = [siteFile(`help/${program.help}.html`), 'help/page.html'];
  Promise.all(helpFiles.map((file) => fetch(file).then((r) => (r.ok ? r.text() : ''))))
    .then((texts) => { $('help-text').innerHTML = texts.join('\n'); });
  document.title = `${name} - lattice demos`;
  $('title').textContent = `${name}: ${program.about}`;
  $('program').value = name;
  canvas.setAttribute('aria-label', `${name}: the program's picture; its keys and pointer go to the program`);
  canvas.classList.toggle('pointer-hidden', program.mouse !== 'none');
  $('stage-column').hidden = false;
  $('loading').hidden = false;
  fillKeypad();
  layout();
  // The keys go to the picture from the start; a touch screen shows no ring round it for that.
  if (!touchOnly()) canvas.focus({ preventScroll: true });
  addressOptions = optionsOfAddress();
  try {
    // A part may have the start wait for what it loads (share.js: a shared run's script).
    [wasm] = await Promise.all([compiling, code, ...parts.map((part) => part.loading)]);
    $('loading-text').textContent = `Starting ${name}…`;
    scriptText = await script;
  } catch (error) {
    page.errors.push(String(error));
    $('loading-text').textContent = `${name} could not be loaded: ${error.message || error}`;
    $('loading-bar').hidden = true;
    return;
  }
  start();
}
