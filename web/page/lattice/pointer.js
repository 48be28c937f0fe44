// The pointer over the picture: the place under it for a polled mouse, motion in mickeys while
// the event mouse holds the pointer lock, the buttons, and the lock's coming and going.
import { BUTTON, MEET_AT, MOTION, MOVE_TO, queueInput } from './input.js';
import { HEIGHT, WIDTH, canvas, page } from './page.js';
import { hideToast, toast } from './toast.js';

let mickeyRestX = 0, mickeyRestY = 0;
let swallowButton = -1;  // the click that took the pointer lock, kept from the program
let lockAsked = -1;      // the button whose click asked for the lock, until the browser answers
let lockReleasedAt = -1e9;
let meet = true;  // the next absolute place brings the event mouse's pointer to the page's
// While locked: where the page's pointer would be (CSS px from the picture's corner), the click
// that took the lock its start. Pushed this far past the picture's edge, the lock is let go, so
// that the toolbar can be reached.
let lockedX = 0, lockedY = 0;
const FREED_PAST_EDGE = 24;

export function locked() {
  return document.pointerLockElement === canvas;
}

// Escape just freed the lock (the browser's rule): it is not the program's.
export function lockJustReleased() {
  return performance.now() - lockReleasedAt < 250;
}

// The event mouse's pointer is brought to the page's at the next place.
export function meetAgain() {
  meet = true;
}

// A new run: no click is kept back, no lock asked for.
export function resetClicks() {
  swallowButton = -1;
  lockAsked = -1;
}

function picturePlace(event) {
  const box = canvas.getBoundingClientRect();
  return [Math.floor((event.clientX - box.left) * WIDTH / box.width),
          Math.floor((event.clientY - box.top) * HEIGHT / box.height)];
}

// The pointer to its place over the picture. The event mouse's pointer moves only by motion
// and stops at the picture's edges, so after the page's pointer was elsewhere (outside the
// picture, locked, a new touch) the two are brought together first.
function pointTo(event) {
  const [x, y] = picturePlace(event);
  if (!page.eventMouse) {
    queueInput(MOVE_TO, x, y);
    return;
  }
  const inside = x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT;
  const clamp = (v, size) => Math.min(Math.max(v, 0), size - 1);
  queueInput(meet ? MEET_AT : MOVE_TO, clamp(x, WIDTH), clamp(y, HEIGHT));
  meet = !inside;
}

export function onPointerMove(event) {
  if (!page.running) return;
  const moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
  for (const move of moves.length > 0 ? moves : [event]) {
    if (locked()) {
      // Four mickeys a picture pixel, the fractions kept.
      const box = canvas.getBoundingClientRect();
      mickeyRestX += 4 * move.movementX * WIDTH / box.width;
      mickeyRestY += 4 * move.movementY * HEIGHT / box.height;
      const mx = Math.trunc(mickeyRestX), my = Math.trunc(mickeyRestY);
      mickeyRestX -= mx;
      mickeyRestY -= my;
      if (mx !== 0 || my !== 0) queueInput(MOTION, mx, my);
      lockedX += move.movementX;
      lockedY += move.movementY;
      const out = Math.max(-lockedX, -lockedY, lockedX - box.width, lockedY - box.height);
      if (out > FREED_PAST_EDGE && move.buttons === 0) {
        document.exitPointerLock();
        break;
      }
    } else {
      pointTo(move);
    }
  }
}

export function onPointerLeave() {
  if (!locked()) meet = true;
}

export function onPointerDown(event) {
  if (!page.running || (event.button !== 0 && event.button !== 2)) return;
  event.preventDefault();
  canvas.focus({ preventScroll: true, focusVisible: false });
  const which = event.button === 0 ? 0 : 1;
  // A mouse click on the canvas takes the pointer for the event mouse, as the window captures it;
  // that click only takes it. Touch and pen always point where they touch.
  if (event.pointerType !== 'mouse') meet = true;
  // A click while the browser has not yet answered is a click.
  if (page.eventMouse && event.pointerType === 'mouse' && !locked() && lockAsked === -1 && canvas.requestPointerLock) {
    pointTo(event);
    const box = canvas.getBoundingClientRect();
    [lockedX, lockedY] = [event.clientX - box.left, event.clientY - box.top];
    swallowButton = which;
    lockAsked = which;
    const request = canvas.requestPointerLock();
    if (request && request.catch) request.catch(() => {});
    return;
  }
  if (!locked()) {
    canvas.setPointerCapture(event.pointerId);
    pointTo(event);
  }
  queueInput(BUTTON, which, 1);
}

export function onPointerUp(event) {
  if (!page.running || (event.button !== 0 && event.button !== 2)) return;
  const which = event.button === 0 ? 0 : 1;
  if (swallowButton === which) { swallowButton = -1; return; }
  if (!locked()) pointTo(event);
  queueInput(BUTTON, which, 0);
}

export function onPointerCancel(event) {
  if (event.button !== 2) queueInput(BUTTON, 0, 0);
}

export function releaseButtons() {
  queueInput(BUTTON, 0, 0);
  queueInput(BUTTON, 1, 0);
}

export function onLockChange() {
  const now = locked();
  if (page.locked && !now) lockReleasedAt = performance.now();
  page.locked = now;
  if (now) toast('The mouse is the program\'s: Esc, Ctrl+F10 or a push past the picture\'s edge frees it', 4000);
  else hideToast();
  lockAsked = -1;
  mickeyRestX = mickeyRestY = 0;
  if (!now) meet = true;
}

// Refused (a frame that embeds the page without pointer lock, say): the click that
// asked is a click after all, or no click would ever reach the program.
export function onLockRefused() {
  const asker = lockAsked;
  lockAsked = -1;
  if (asker === -1 || !page.running) {
    swallowButton = -1;
    return;
  }
  queueInput(BUTTON, asker, 1);
  if (swallowButton === asker) swallowButton = -1;  // still held: its release goes through
  else queueInput(BUTTON, asker, 0);
}
