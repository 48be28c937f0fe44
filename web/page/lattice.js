// The page's half of the web backend (platform/backends/web/web_backend.cpp): loads the chosen
// program's WebAssembly, queues the user's keys and pointer for its poll points, lets it yield
// to the browser, presents its picture, and shows its end. Each concern is a module of lattice/;
// this one wires them to the page's events.
//
// Address: index.html?program=NAME[&script=URL][&seed=N][&speed=N|max]
import { backendCalls } from './lattice/backend.js';
import { showChooser } from './lattice/chooser.js';
import { FASTER, SET_SPEED, SLOWER, SPEED, queueInput, queued } from './lattice/input.js';
import { onKeyDown, toggleFullscreen } from './lattice/keys.js';
import { showKeypad } from './lattice/keypad.js';
import { chooseHelp, layout } from './lattice/layout.js';
import { dismiss, notice, say } from './lattice/messages.js';
import { isExit, open, start } from './lattice/program.js';
import { $, asked, canvas, download, hook, name, page, params, program, run, touchOnly } from './lattice/page.js';
import {
  onLockChange, onLockRefused, onPointerCancel, onPointerDown, onPointerLeave, onPointerMove, onPointerUp,
  releaseButtons,
} from './lattice/pointer.js';
import { fingerDown, fingerUp } from './lattice/schedule.js';
import { screenshot } from './lattice/screenshot.js';
import { wireToolbar } from './lattice/toolbar.js';

// What tests and benchmarks read besides the page's state.
page.queued = queued;
page.readFile = (path) => (run && run.FS ? Array.from(run.FS.readFile(path)) : null);

window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });

document.addEventListener('keydown', onKeyDown);
canvas.addEventListener('pointermove', onPointerMove);
canvas.addEventListener('pointerleave', onPointerLeave);
canvas.addEventListener('pointerdown', onPointerDown);
canvas.addEventListener('pointerup', onPointerUp);
canvas.addEventListener('pointercancel', onPointerCancel);
canvas.addEventListener('contextmenu', (event) => event.preventDefault());
document.addEventListener('pointerlockchange', onLockChange);
document.addEventListener('pointerlockerror', onLockRefused);
window.addEventListener('pointerdown', (event) => { if (event.pointerType !== 'mouse') fingerDown(event.pointerId); }, true);
for (const type of ['pointerup', 'pointercancel']) {
  window.addEventListener(type, (event) => fingerUp(event.pointerId), true);
}
window.addEventListener('blur', releaseButtons);
$('program').addEventListener('change', (event) => {
  if (event.target.value) location.search = `?program=${event.target.value}`;
});
// Where the focus goes after a button: toolbar.js.
wireToolbar();
const onClick = (id, action) => $(id).addEventListener('click', action);
onClick('slower', () => queueInput(SPEED, SLOWER));
onClick('faster', () => queueInput(SPEED, FASTER));
onClick('fullscreen', toggleFullscreen);
onClick('screenshot', screenshot);
onClick('restart', () => location.reload());
onClick('keys-toggle', () => showKeypad($('keypad').hidden));
$('help-toggle').addEventListener('click', (event) => {
  const opening = !document.body.classList.contains('help-open');
  chooseHelp(opening ? 'open' : 'closed');
  layout();
  if (event.detail === 0 && opening) $('help-close').focus();
});
$('help-close').addEventListener('click', (event) => {
  chooseHelp('closed');
  layout();
  (event.detail !== 0 ? canvas : $('help-toggle')).focus({ preventScroll: true });
});
// The bar goes with its button: the keys go back to the picture.
$('message-close').addEventListener('click', () => { dismiss(); canvas.focus({ preventScroll: true }); });
$('again').addEventListener('click', () => { start(); canvas.focus(); });
const resized = new ResizeObserver(layout);
resized.observe($('main'));
resized.observe($('stage'));
document.addEventListener('fullscreenchange', layout);
if (program) {
  hook('attach', { page, calls: backendCalls, canvas, say, notice, start, layout, run: () => run, touchOnly, download,
    setSpeed: (stepsPerSecond) => queueInput(SPEED, SET_SPEED, stepsPerSecond) });
  if (asked !== name) {
    params.set('program', name);
    history.replaceState(null, '', `?${params}${location.hash}`);
  }
  open();
} else {
  showChooser();
}
