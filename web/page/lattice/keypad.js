// The program's keys as buttons: a key is typed at the touch; laplace's bar buttons and the
// right button are held as long as the finger (or the mouse button) is, shown pressed. Each
// finger is a pointer of its own: one holds the right button while another taps keys.
import { BUTTON, MOVE_TO, queueInput } from './input.js';
import { typeKey } from './keys.js';
import { layout } from './layout.js';
import { $, program, touchOnly } from './page.js';

const BAR_ROW = 195;  // laplace's button bar

export function fillKeypad() {
  const pad = $('keypad');
  // The name is the face's text, read as "glyph: what".
  const span = (className, text) => {
    const made = document.createElement('span');
    made.className = className;
    made.textContent = text;
    return made;
  };
  const add = (glyph, what, data, press, release) => {
    const button = document.createElement('button');
    button.type = 'button';
    const face = span('glyph', glyph);
    face.append(span('unseen', ':'));
    button.append(face, span('what', what));
    Object.assign(button.dataset, data);
    if (release) button.setAttribute('aria-pressed', 'false');
    let held = false;
    const show = (down) => {
      button.classList.toggle('held', down);
      if (release) button.setAttribute('aria-pressed', String(down));
    };
    const up = () => {
      show(false);
      if (held) { held = false; if (release) release(); }
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // the focus stays with the picture
      button.setPointerCapture(event.pointerId);
      show(true);
      if (held) return;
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
    add('right', program.right, { button: 'right' }, () => queueInput(BUTTON, 1, 1), () => queueInput(BUTTON, 1, 0));
  }
  for (const [key, what] of program.keys) {
    add(key === 'Escape' ? 'Esc' : key, what, { key }, () => typeKey(key));
  }
  // Without a keyboard (a touch screen) the keys are buttons beside the picture.
  showKeypad(touchOnly());
}

// The keys are live while the program runs.
export function keypadLive(live) {
  for (const button of $('keypad').querySelectorAll('button')) button.disabled = !live;
}

export function showKeypad(visible) {
  $('keypad').hidden = !visible;
  $('keys-toggle').setAttribute('aria-expanded', String(visible));
  layout();
}
