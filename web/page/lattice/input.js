// The queue of the user's input that the program takes at its poll points, and the sleep that
// input ends.
import { page } from './page.js';

// Input kinds and fields as web_backend.cpp reads them.
export const KEY = 1, MOVE_TO = 2, MOTION = 3, BUTTON = 4, SPEED = 5, MEET_AT = 6;
export const SLOWER = 1, FASTER = 2, SET_SPEED = 3, CTRL = 1, ALT = 2;

let queue = [];
let wake = null;  // resolves a sleep that waits for input

export function queueInput(kind, a = 0, b = 0, c = 0, key = '', code = '') {
  if (!page.running || (page.inputHeld && kind !== SPEED)) return;
  queue.push({ kind, a, b, c, key, code });
  if (wake) wake();
}

export const takeInput = () => queue.shift();
export const queued = () => queue.length;

export function clearInput() {
  queue = [];
}

// `done` ends the sleep at the next input; false when input is already waiting.
export function wakeAtInput(done) {
  if (queue.length > 0) return false;
  wake = done;
  return true;
}

export function stopWaking(done) {
  if (wake === done) wake = null;
}
