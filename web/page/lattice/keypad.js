// The program's keys as buttons: a key is typed at the touch; laplace's bar buttons and the
// right button are held as long as the finger (or the mouse button) is.
import { BUTTON, MOVE_TO, queueInput } from './input.js';
import { typeKey } from './keys.js';
import { layout } from './layout.js';
import { $, program } from './page.js';

const BAR_ROW = 195;  // laplace's button bar

export function fillKeypad() {
  const pad = $('keypad');
  const add = (glyph, what, data, press, release, spoken = glyph) => {
    const button = document.createElement('button');
    button.type = 'button';
    const face = document.createElement('span');
    face.className = 'glyph';
    face.textContent = glyph;
    const caption = document.createElement('span');
    caption.className = 'what';
    caption.textContent = what;
    button.append(face, caption);
    button.setAttribute('aria-label', `${spoken}: ${what}`);
    Object.assign(button.dataset, data);
    let held = false;
    const up = () => { if (held) { held = false; if (release) release(); } };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // the focus stays with the picture
      if (release) button.setPointerCapture(event.pointerId);
      held = true;
      press();
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, up);
    // From the keyboard (Enter, Space): a click of its own.
    button.addEventListener('click', (event) => {
      if (event.detail !== 0) return;
      press();
      if (release) setTimeout(release, 100);
    });
    pad.append(button);
  };
  for (const [label, what, x] of program.bar || []) {
    add(label, what, { bar: label }, () => { queueInput(MOVE_TO, x, BAR_ROW); queueInput(BUTTON, 0, 1); },
      () => queueInput(BUTTON, 0, 0));
  }
  if (program.right) {
    add('right', program.right, { button: 'right' }, () => queueInput(BUTTON, 1, 1), () => queueInput(BUTTON, 1, 0),
      'right button');
  }
  for (const [key, what] of program.keys) {
    add(key === 'Escape' ? 'Esc' : key, what, { key }, () => typeKey(key));
  }
  // Without a keyboard (a touch screen) the keys are buttons beside the picture.
  showKeypad(matchMedia('(any-pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches);
}

export function showKeypad(visible) {
  $('keypad').hidden = !visible;
  $('keys-toggle').setAttribute('aria-expanded', String(visible));
  layout();
}
