// The toolbar: its actions folded behind "More" on a narrow screen, where the focus goes after a
// button, and Escape closing what the page put over the picture.
import { chooseHelp, layout } from './layout.js';
import { $, canvas } from './page.js';

const menu = () => $('actions');
// The browser itself may leave fullscreen at Escape and still pass the key on: it was not the program's.
let leftFullscreenAt = -1e9;

export function menuOpen() {
  return menu().classList.contains('open');
}

export function showMenu(open) {
  menu().classList.toggle('open', open);
  $('more').setAttribute('aria-expanded', String(open));
  if (!open) return;
  // Dropped under its button, inside the screen.
  const button = $('more').getBoundingClientRect(), bar = $('toolbar').getBoundingClientRect();
  menu().style.top = `${button.bottom - bar.top + 4}px`;
  menu().style.left = `${Math.max(0, Math.min(button.left - bar.left, bar.width - menu().offsetWidth))}px`;
}

// What Escape closes before the program may have it: the menu, fullscreen, the help over the
// picture. True when it closed something.
export function closeOverPicture() {
  if (menuOpen()) {
    showMenu(false);
    $('more').focus();
    return true;
  }
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
    return true;
  }
  if (performance.now() - leftFullscreenAt < 250) return true;
  const classes = document.body.classList;
  if (classes.contains('help-open') && classes.contains('help-folded')) {
    const inHelp = $('help').contains(document.activeElement);
    chooseHelp('closed');
    layout();
    if (inHelp) $('help-toggle').focus();
    return true;
  }
  return false;
}

export function wireToolbar() {
  const bar = $('toolbar');
  $('more').addEventListener('click', () => showMenu(!menuOpen()));
  // A button clicked with the mouse or a finger gives the keys back to the picture; one pressed
  // from the keyboard keeps the focus, for the next press. An action taken from the menu closes it.
  bar.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button || button.id === 'more') return;
    const fromMenu = menuOpen() && menu().contains(button);
    if (fromMenu) showMenu(false);
    if (event.detail !== 0) {
      canvas.focus({ preventScroll: true, focusVisible: false });
    } else if (document.activeElement === canvas || document.activeElement === document.body) {
      (fromMenu ? $('more') : button).focus();
    }
  });
  // A press anywhere else closes the menu.
  document.addEventListener('pointerdown', (event) => {
    if (menuOpen() && !menu().contains(event.target) && !$('more').contains(event.target)) showMenu(false);
  }, true);
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) leftFullscreenAt = performance.now();
    $('fullscreen').setAttribute('aria-pressed', String(Boolean(document.fullscreenElement)));
  });
}
