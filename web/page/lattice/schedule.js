// When the program runs and when its picture is shown: its yields to the browser and its sleeps,
// the animation frames that present the picture, and the fingers that make Chromium hold timers
// and messages back.
import { $, HEIGHT, WIDTH, context, hook, page, run } from './page.js';
import { stopWaking, wakeAtInput } from './input.js';

const channel = new MessageChannel();
const yielded = [];
channel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };

// While a finger is down Chromium holds back timers and messages; the animation frames go on
// and resume the program then, when its yield or sleep is due.
let resumeOnFrame = null;
let resumeAt = 0;
const fingers = new Set();
function once(resume) {
  let done = false;
  return () => { if (!done) { done = true; page.resumes++; resume(); } };
}

// A timer for `ms` (Infinity: none). setTimeout fires at once for more than 2^31 - 1 ms, so a
// longer wait is made of such timers. Returns what cancels it.
const LONGEST_TIMER_MS = 2147483647;
function timer(ms, fire) {
  let id = 0;
  const arm = (left) => {
    if (left === Infinity) return;
    id = left > LONGEST_TIMER_MS ? setTimeout(() => arm(left - LONGEST_TIMER_MS), LONGEST_TIMER_MS)
      : setTimeout(fire, left);
  };
  arm(ms);
  return () => clearTimeout(id);
}

export const yieldToBrowser = () => new Promise((resume) => {
  const done = once(resume);
  yielded.push(done);
  resumeOnFrame = done;
  resumeAt = 0;
  wantFrame();
  channel.port2.postMessage(0);
});

// A sleep of Infinity ms lasts until input.
export const sleep = (ms, wakeOnInput) => new Promise((resume) => {
  let cancel = () => {};
  const done = once(() => {
    cancel();
    stopWaking(done);
    page.asleep = false;
    resume();
  });
  resumeOnFrame = done;
  resumeAt = performance.now() + ms;
  cancel = timer(ms, done);
  if (wakeOnInput) {
    waitingForInput();
    if (!wakeAtInput(done)) { done(); return; }
    page.asleep = ms === Infinity;
  } else {
    wantFrame();
  }
});

export function fingerDown(id) {
  fingers.add(id);
  wantFrame();  // for a yield or sleep begun before the finger came down
}

export function fingerUp(id) {
  fingers.delete(id);
}

// Animation frames only while the program works: a busy or paced program asks for the next
// one at its yields and sleeps. A program waiting for input asks for none; what it drew before
// it began to wait is presented at once.
let frameRequest = 0;

export function present() {
  const at = run._WebPresent();
  if (at === 0) return;
  const pixels = new Uint8ClampedArray(run.HEAPU8.buffer, at, WIDTH * HEIGHT * 4);
  context.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
  if (page.presents++ === 0) {
    page.firstFrameAt = performance.now();
    $('loading').hidden = true;
  }
}

function wantFrame() {
  if (frameRequest === 0 && page.running) frameRequest = requestAnimationFrame(frame);
}

export function stopFrames() {
  if (frameRequest !== 0) cancelAnimationFrame(frameRequest);
  frameRequest = 0;
}

function waitingForInput() {
  if (fingers.size > 0) {
    wantFrame();
    return;
  }
  // After the program has been suspended: the picture is whole then.
  const waiting = run;
  queueMicrotask(() => {
    if (frameRequest === 0 && page.running && run === waiting && run.latticeReady) {
      present();
      hook('presented', run);
    }
  });
}

function frame() {
  frameRequest = 0;
  page.frames++;
  if (!page.running || !run || !run.latticeReady) return;
  present();
  hook('presented', run);
  resumeIfHeldBack();
  if (fingers.size > 0 && resumeOnFrame) wantFrame();
}

function resumeIfHeldBack() {
  if (resumeOnFrame && performance.now() >= resumeAt) {
    const resume = resumeOnFrame;
    resumeOnFrame = null;
    resume();
  }
}
