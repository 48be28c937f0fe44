// The program's options from the address: index.html?program=NAME[&script=URL][&seed=N][&speed=N|max]
import { notice } from './messages.js';
import { name, params, program, shown } from './page.js';

// The options' ranges, as the programs check them.
const SEED_MAX = 18446744073709551615n, SPEED_MAX = 100000;

// A value out of range is named in a notice and left out, so that the program starts with its
// default.
export function optionsOfAddress() {
  const options = [];
  const seed = params.get('seed');
  if (seed !== null) {
    if (/^[0-9]+$/.test(seed) && BigInt(seed) <= SEED_MAX) {
      options.push('--seed', seed);
    } else {
      notice(`seed=${shown(seed)} is not a whole number from 0 to ${SEED_MAX}: ${name} started ${program.seed}.`);
    }
  }
  const given = params.get('speed');
  const speed = given === null ? null : given.trim().toLowerCase();
  if (speed !== null) {
    if (speed === 'max' || /^[0-9]+$/.test(speed) && Number(speed) >= 1 && Number(speed) <= SPEED_MAX) {
      options.push('--speed', speed);
    } else {
      notice(`speed=${shown(given)} is not a whole number from 1 to ${SPEED_MAX} or max: ` +
        `${name} started at its default speed.`);
    }
  }
  return options;
}
