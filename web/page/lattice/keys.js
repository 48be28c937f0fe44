// The keyboard: the page's own keys (fullscreen, screenshot, speed, the parts' keys) wherever the
// focus is, the rest to the program while the picture has the focus.
import { ALT, CTRL, FASTER, KEY, SLOWER, SPEED, queueInput } from './input.js';
import { $, canvas, page, parts } from './page.js';
import { lockJustReleased, locked } from './pointer.js';
import { screenshot } from './screenshot.js';
import { closeOverPicture } from './toolbar.js';

// Ctrl with these stays the browser's (reload, address, tabs, windows).
const BROWSER_CTRL_KEYS = new Set(['r', 'l', 'w', 't', 'n', 'q']);

function modifiers(event) {
  return (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0);
}

export function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  const stage = $('stage');
  if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
}

// The page's own keys, wherever the focus is.
function hotkeyAction(event) {
  const plain = !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
  if (event.key === 'F11' && plain) return toggleFullscreen;
  if (!event.ctrlKey || event.altKey) return null;
  for (const part of parts) {
    const action = part.hotkey && part.hotkey(event);
    if (action) return action;
  }
  switch (event.key) {
    case 'F5': return screenshot;
    case 'F10': return () => { if (document.pointerLockElement) document.exitPointerLock(); };
    case 'F11': return () => queueInput(SPEED, SLOWER);
    case 'F12': return () => queueInput(SPEED, FASTER);
    default: return null;
  }
}

// The program has the keys while the picture has the focus, or nothing else has; the page's
// controls keep theirs, and Tab always moves the focus.
function programHasKeys(event) {
  const target = event.target;
  return event.key !== 'Tab' &&
    (target === canvas || target === document.body || target === document.documentElement || target === $('stage'));
}

export function onKeyDown(event) {
  if (event.key === 'Escape' && closeOverPicture()) {
    event.preventDefault();
    return;
  }
  if (!page.running || event.metaKey) return;
  if (event.ctrlKey && !event.altKey && BROWSER_CTRL_KEYS.has(event.key.toLowerCase())) return;
  const action = hotkeyAction(event);
  if (action) {
    event.preventDefault();
    if (!event.repeat) action();
    return;
  }
  if (!programHasKeys(event)) return;
  event.preventDefault();
  if (event.key === 'Escape') {
    // Escape frees a locked pointer (the browser's rule) and only then reaches the program.
    const wasLocked = locked();
    if (wasLocked || lockJustReleased()) {
      if (wasLocked) document.exitPointerLock();
      return;
    }
  }
  queueInput(KEY, modifiers(event), 0, 0, event.key, event.code);
}

// A key of the keypad, typed as the keyboard would.
export function typeKey(key) {
  queueInput(KEY, 0, 0, 0, key === 'Space' ? ' ' : key, key.length === 1 ? 'Key' + key.toUpperCase() : key);
}
