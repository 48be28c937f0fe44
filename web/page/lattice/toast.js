// A line said over the picture for a moment: a screenshot's file name, how to free the pointer.
import { $ } from './page.js';

let hideAt = 0;

export function toast(text, ms = 2000) {
  const line = $('toast');
  line.textContent = text;
  line.hidden = false;
  clearTimeout(hideAt);
  hideAt = setTimeout(() => { line.hidden = true; }, ms);
}

export function hideToast() {
  clearTimeout(hideAt);
  $('toast').hidden = true;
}
