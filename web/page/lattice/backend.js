// The page's calls that the program's C++ backend (platform/backends/web/web_backend.cpp) makes:
// Module.lattice, to which the page's parts add their own.
import { takeInput } from './input.js';
import { $, page } from './page.js';
import { locked, meetAgain } from './pointer.js';
import { sleep, yieldToBrowser } from './schedule.js';

export const backendCalls = {
  yieldToBrowser,
  sleep,
  takeInput,
  speedChanged: (stepsPerSecond) => {
    page.speed = stepsPerSecond;
    $('speed').textContent = stepsPerSecond === 0 ? 'max'
      : stepsPerSecond === 1 ? '1 step/s' : `${stepsPerSecond} steps/s`;
    $('faster').disabled = stepsPerSecond === 0;  // nothing is faster than max
  },
  eventMouseChanged: (active) => {
    page.eventMouse = active;
    meetAgain();
    if (!active && locked()) document.exitPointerLock();
  },
};
