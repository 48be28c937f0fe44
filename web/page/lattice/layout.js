// Where the picture, the keypad, the figures' chart and the help go, and the picture's size.
import { $, WIDTH, canvas, program } from './page.js';

// A picture at a whole number of device pixels a column, unless that leaves more than this
// much of the room unused; then it fills the room.
const WHOLE_SCALE_AT_LEAST = 0.9;
// The help or the chart beside or under the picture only while the picture keeps this much of
// the size it has with both folded away.
const PANEL_AT_LEAST = 0.9;
const HELP_WIDTH_REM = 24;  // style.css's --help
const CHART_HEIGHT_REM = 12.7;  // the chart's panel: its bar, the plot and a row of legend
const HELP_HEIGHT_REM = 15;  // the least the help keeps with the chart under it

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

// Each panel where the picture keeps the most room: the keypad beside the picture or under it;
// the help beside it, else folded away (opened over the picture by Help); the chart beside it
// (under the help), under it, else below it, out of the screen until scrolled to.
function place() {
  const classes = document.body.classList;
  const column = $('stage-column');
  const main = $('main');
  const pad = $('keypad');
  const chart = $('figures');
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
  const padding = rem, gap = rem / 2;  // style.css's #stage-column and #play
  classes.remove('chart-below');
  classes.add('help-folded');
  const width = main.clientWidth, height = main.clientHeight;
  main.style.setProperty('--room', `${height}px`);
  main.style.setProperty('--main-top', `${main.getBoundingClientRect().top}px`);
  const side = HELP_WIDTH_REM * rem;
  // The keypad's width beside the picture, and its height under it in a column `across` wide.
  column.classList.add('keypad-beside');
  const keypadBeside = pad.hidden ? 0 : pad.offsetWidth + gap;
  column.classList.remove('keypad-beside');
  const keypadUnder = (across) => {
    if (pad.hidden) return 0;
    pad.style.width = `${across}px`;
    const under = pad.offsetHeight + gap;
    pad.style.width = '';
    return under;
  };
  const under = { [false]: keypadUnder(width - padding), [true]: keypadUnder(width - side - padding) };
  // The chart's height under the picture: as its legend wraps once it has one, else as it will.
  const chartUnder = Math.max(CHART_HEIGHT_REM * rem, chart && chart.parentElement === column ? chart.offsetHeight : 0) + gap;
  // The picture and where the keypad goes, with or without the side column and the chart under it.
  const arrangement = (withSide, withChart) => {
    const w = width - padding - (withSide ? side : 0), h = height - padding - (withChart ? chartUnder : 0);
    const beside = pictureWidth(w - keypadBeside, h), below = pictureWidth(w, h - under[withSide]);
    return { picture: pad.hidden ? pictureWidth(w, h) : Math.max(beside, below), keypadBeside: beside > below };
  };
  const alone = arrangement(false, false);
  const keeps = (chosen) => chosen.picture >= PANEL_AT_LEAST * alone.picture;
  const helpFits = keeps(arrangement(true, false));
  const helpOpen = helpChoice === null ? helpFits : helpChoice === 'open';
  const helpBeside = helpOpen && helpFits;
  let chosen = arrangement(helpBeside, false);
  let chartAt = 'none';
  if (chart && !chart.hidden) {
    const besideIt = arrangement(true, false), underIt = arrangement(helpBeside, true);
    const sideRoom = !helpBeside || height - chartUnder >= HELP_HEIGHT_REM * rem;
    if (sideRoom && keeps(besideIt) && besideIt.picture >= underIt.picture) [chartAt, chosen] = ['side', besideIt];
    else if (keeps(underIt)) [chartAt, chosen] = ['under', underIt];
    else chartAt = 'below';
  }
  classes.toggle('help-folded', !helpFits);
  classes.toggle('help-open', helpOpen);
  classes.toggle('chart-below', chartAt === 'below');
  column.classList.toggle('keypad-beside', !pad.hidden && chosen.keypadBeside);
  $('help-toggle').setAttribute('aria-expanded', String(helpOpen));
  if (chartAt === 'side' && chart.parentElement !== $('side')) $('side').append(chart);
  if ((chartAt === 'under' || chartAt === 'below') && chart.parentElement !== column) column.append(chart);
}

function fitPicture() {
  const stage = $('stage');
  const width = pictureWidth(stage.clientWidth, stage.clientHeight);
  canvas.style.width = width + 'px';
  canvas.style.height = (width * 3 / 4) + 'px';
}

export function layout() {
  if (!program) return;
  if (!document.fullscreenElement) place();
  fitPicture();
}
