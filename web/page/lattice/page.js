// What every part of the page shares: the address's program, the picture's canvas, the state tests
// and benchmarks read (window.latticePage), the page's parts and the running program's module.
import { PROGRAMS } from './programs.js';

export const WIDTH = 320, HEIGHT = 200;

export const $ = (id) => document.getElementById(id);
export const params = new URLSearchParams(location.search);
export const asked = params.get('program');
export const name = asked === null ? '' : asked.trim().toLowerCase();
export const program = Object.hasOwn(PROGRAMS, name) ? PROGRAMS[name] : null;
export const canvas = $('screen');
export const context = canvas.getContext('2d', { alpha: false });

// What tests and benchmarks read.
export const page = {
  program: program ? name : '', running: false, ended: false, status: null, errors: [], console: [],
  presents: 0, frames: 0, speed: null, eventMouse: false, locked: false,
  resumes: 0, asleep: false,  // the program's returns from yields and sleeps; asleep until input
};
window.latticePage = page;

// The page's parts in scripts of their own (record.js, figures.js, share.js) hook in here; a
// hook that returns true has taken the event.
export const parts = window.latticeParts || [];
export const hook = (event, ...args) => parts.some((part) => part[event] && part[event](...args) === true);

// The running program's module.
export let run = null;
export function setRun(module) {
  run = module;
}

// A screen without a keyboard or a mouse.
export const touchOnly = () => matchMedia('(any-pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;

// `blob` downloaded as the file `name`.
export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A value of the address as the user typed it, shortened.
export function shown(value) {
  return value.length > 40 ? value.slice(0, 40) + '…' : value;
}
