// Where the picture, the keypad and the help go, and the picture's size.
import { $, WIDTH, canvas, hook, program } from './page.js';

// A picture at a whole number of device pixels a column, unless that leaves more than this
// much of the room unused; then it fills the room.
const WHOLE_SCALE_AT_LEAST = 0.85;
// The help beside the picture only while the picture keeps this much of its size.
const HELP_BESIDE_AT_LEAST = 0.85;
const HELP_WIDTH_REM = 24;  // style.css's --help

let helpChoice = null;  // 'open' or 'closed' once the user chose; else the page decides

export function chooseHelp(choice) {
  helpChoice = choice;
}

// The largest 4:3 box (each pixel 1 wide, 1.2 high) inside width x height.
function fitted(width, height) {
  return Math.max(0, Math.min(width, height * 4 / 3));
}

// The picture's width on a stage of width x height CSS px: as large as fits, at a whole
// number of device pixels a column where that fills the stage nearly as well; room is kept for
// the focus ring.
export function pictureWidth(width, height) {
  const ring = 8;
  const ratio = window.devicePixelRatio || 1;
  const fit = fitted(Math.max(0, width - ring) * ratio, Math.max(0, height - ring) * ratio) / WIDTH;
  const whole = Math.floor(fit);
  return WIDTH * (whole >= 1 && whole >= WHOLE_SCALE_AT_LEAST * fit ? whole : fit) / ratio;
}

// The help beside the picture while it costs the picture little, else folded away (opened over
// the picture by the Help button); the keypad beside the picture or under it, wherever the
// picture is the larger.
function placeHelpAndKeypad() {
  const classes = document.body.classList;
  const column = $('stage-column');
  const pad = $('keypad');
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
  const padding = rem, gap = rem / 2;  // style.css's #stage-column
  // The keypad's width beside the picture and its height under it.
  const keypadSizes = () => {
    column.classList.add('keypad-beside');
    const beside = pad.offsetWidth + gap;
    column.classList.remove('keypad-beside');
    return { beside, under: pad.offsetHeight + gap };
  };
  const pictureIn = (width, height, keypad) => {
    const w = width - padding, h = height - padding;
    if (pad.hidden) return pictureWidth(w, h);
    return Math.max(pictureWidth(w - keypad.beside, h), pictureWidth(w, h - keypad.under));
  };
  classes.add('help-folded');
  classes.remove('help-open');
  const main = $('main');
  const width = main.clientWidth, height = main.clientHeight;
  const keypad = keypadSizes();
  const beside = pictureIn(width - HELP_WIDTH_REM * rem, height, keypad) >=
    HELP_BESIDE_AT_LEAST * pictureIn(width, height, keypad);
  const open = helpChoice === null ? beside : helpChoice === 'open';
  classes.toggle('help-folded', !beside);
  classes.toggle('help-open', open);
  $('help-toggle').setAttribute('aria-expanded', String(open));
  if (pad.hidden) {
    column.classList.remove('keypad-beside');
    return;
  }
  const placed = keypadSizes();
  const w = column.clientWidth - padding, h = column.clientHeight - padding;
  column.classList.toggle('keypad-beside', pictureWidth(w - placed.beside, h) > pictureWidth(w, h - placed.under));
}

function fitPicture() {
  const stage = $('stage');
  const width = pictureWidth(stage.clientWidth, stage.clientHeight);
  canvas.style.width = width + 'px';
  canvas.style.height = (width * 3 / 4) + 'px';
}

export function layout() {
  if (!program) return;
  if (!document.fullscreenElement) {
    placeHelpAndKeypad();
    hook('arrange', { pictureWidth });
  }
  fitPicture();
}
