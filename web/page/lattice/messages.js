// The message bar. The address's problems stay for the page's life; the program's output for its
// run; the page's parts say one line at a time.
import { $, page } from './page.js';

const notices = [];
let output = [];
let partLine = '';

function showMessages() {
  const text = [...notices, ...(partLine ? [partLine] : []), ...output].join('\n');
  $('message').textContent = text;
  $('message-bar').hidden = text === '';
}

export function notice(text) {
  notices.push(text);
  showMessages();
}

export function say(text) {
  partLine = text;
  showMessages();
}

// The program's output.
export function print(text) {
  page.console.push(text);
  output.push(text);
  showMessages();
}

export function clearOutput() {
  output = [];
  showMessages();
}

export function outputLine(test) {
  return output.find(test);
}

export function dismiss() {
  notices.length = 0;
  output = [];
  partLine = '';
  showMessages();
}
