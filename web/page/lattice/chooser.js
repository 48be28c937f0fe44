// The page without a program: the programs to choose from, and why none runs.
import { notice } from './messages.js';
import { $, asked, shown } from './page.js';
import { PROGRAMS } from './programs.js';

export function showChooser() {
  document.body.classList.add('choosing');
  $('chooser').hidden = false;
  for (const id of ['speed-group', 'fullscreen', 'screenshot', 'record', 'share', 'restart', 'keys-toggle', 'figures-toggle',
    'help-toggle']) {
    $(id).hidden = true;
  }
  if (asked !== null) {
    notice(asked.trim() === '' ? 'The address names no program (program= is empty): choose one below.'
      : `There is no program "${shown(asked)}": choose one of the six below.`);
  }
  const cards = $('cards');
  for (const [key, about] of Object.entries(PROGRAMS)) {
    const link = document.createElement('a');
    link.href = `index.html?program=${key}`;
    const title = document.createElement('b');
    title.textContent = key;
    link.append(title, about.about);
    cards.append(link);
  }
}
