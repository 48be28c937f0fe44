// The page's GIF encoder, off the program's thread: the frames the program's recorder hands over
// (platform/media/recorder_web.cpp through record.js), encoded with gifenc as the native recorder
// encodes them with giflib: the first frame's registers are the global colour table, a frame whose
// registers differ from it carries a local one; a frame whose registers differ from the previous
// frame's is whole, otherwise only the rectangle that changed, its unchanged pixels transparent
// where that is smaller. Nothing is disposed; the animation loops forever. A recording of the
// picture as shown (4:3) is the same frames spread: each column `scale` times, the rows as the
// program's table says (the window's rule).
import { GIFEncoder } from './lib/gifenc.esm.js';

const WIDTH = 320, HEIGHT = 200, AREA = WIDTH * HEIGHT, REGISTERS = 768;
// Below this share of unchanged pixels in a rectangle, marking them transparent cannot pay.
const TRANSPARENT_TRIAL_PERCENT = 10;
const DO_NOT_DISPOSE = 1;

const encoder = GIFEncoder({ auto: false });
let file = null;

// A register's 6-bit component as 8 bits, the window's rule.
const eightBit = (v) => Math.floor(((v & 63) * 255 + 31) / 63);

function paletteOf(registers) {
  const colours = [];
  for (let i = 0; i < 256; i++) {
    colours.push([eightBit(registers[3 * i]), eightBit(registers[3 * i + 1]), eightBit(registers[3 * i + 2])]);
  }
  return colours;
}

function sameBytes(a, b, from, to) {
  for (let i = from; i < to; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The smallest rectangle holding every pixel that differs; null when none does.
function changedRectangle(now, before) {
  const rowSame = (y) => sameBytes(now, before, y * WIDTH, (y + 1) * WIDTH);
  let top = 0;
  while (top < HEIGHT && rowSame(top)) top++;
  if (top === HEIGHT) return null;
  let bottom = HEIGHT - 1;
  while (rowSame(bottom)) bottom--;
  let left = WIDTH, right = -1;
  for (let y = top; y <= bottom; y++) {
    const row = y * WIDTH;
    let x = 0;
    while (x < left && now[row + x] === before[row + x]) x++;
    left = Math.min(left, x);
    let r = WIDTH - 1;
    while (r > right && now[row + r] === before[row + r]) r--;
    right = Math.max(right, r);
  }
  return { left, top, width: right - left + 1, height: bottom - top + 1 };
}

function rectanglePixels(pixels, r) {
  const rows = new Uint8Array(r.width * r.height);
  for (let y = 0; y < r.height; y++) {
    const from = (r.top + y) * WIDTH + r.left;
    rows.set(pixels.subarray(from, from + r.width), y * r.width);
  }
  return rows;
}

// The rectangle `r` of the picture's pixels `rows` as shown: each column `scale` wide, shown row y
// picture row shownRows[y]. Returns the spread pixels and their rectangle.
function spread(rows, r, scale, shownRows) {
  let top = 0;
  while (shownRows[top] < r.top) top++;
  let bottom = top;
  while (bottom < shownRows.length && shownRows[bottom] < r.top + r.height) bottom++;
  const width = r.width * scale, height = bottom - top;
  const out = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const line = y * width;
    if (y > 0 && shownRows[top + y] === shownRows[top + y - 1]) {
      out.copyWithin(line, line - width, line);
      continue;
    }
    const from = (shownRows[top + y] - r.top) * r.width;
    for (let x = 0; x < r.width; x++) {
      const v = rows[from + x];
      for (let k = 0, at = line + x * scale; k < scale; k++) out[at + k] = v;
    }
  }
  return { rows: out, r: { left: r.left * scale, top, width, height } };
}

// One GIF frame (its control extension and image) as bytes; gifenc places every image at the
// top-left corner, so the rectangle's place is written into the image descriptor after it.
function encodeFrame(pictureRows, pictureRectangle, options) {
  const { rows, r } = file.scale === 1 ? { rows: pictureRows, r: pictureRectangle }
    : spread(pictureRows, pictureRectangle, file.scale, file.shownRows);
  encoder.reset();
  if (options.first) encoder.writeHeader();
  encoder.writeFrame(rows, r.width, r.height, { ...options, dispose: DO_NOT_DISPOSE, repeat: 0 });
  const bytes = encoder.bytes();
  if (!options.first) {
    const at = 8;  // after the graphic control extension
    if (bytes[at] !== 0x2c) throw new Error('unexpected GIF frame layout');
    bytes[at + 1] = r.left & 255;
    bytes[at + 2] = r.left >> 8;
    bytes[at + 3] = r.top & 255;
    bytes[at + 4] = r.top >> 8;
  }
  return bytes;
}

function addFrame(screen, delay) {
  const pixels = screen.subarray(0, AREA);
  const registers = screen.subarray(AREA, AREA + REGISTERS);
  const previous = file.previous;
  const first = previous === null;
  const local = !sameBytes(registers, file.global, 0, REGISTERS);
  const whole = first || !sameBytes(screen, previous, AREA, AREA + REGISTERS);
  let r = { left: 0, top: 0, width: WIDTH, height: HEIGHT };
  if (!whole) r = changedRectangle(pixels, previous) || { left: 0, top: 0, width: 1, height: 1 };
  const rows = rectanglePixels(pixels, r);
  const options = { first, delay: delay * 10, palette: first ? paletteOf(file.global) : local ? paletteOf(registers) : null };
  let bytes = encodeFrame(rows, r, options);
  if (!whole) {
    // Unchanged pixels made transparent: tried where enough are unchanged, the smaller kept.
    const used = new Uint8Array(256);
    let unchanged = 0;
    for (let y = 0; y < r.height; y++) {
      for (let x = 0; x < r.width; x++) {
        const at = (r.top + y) * WIDTH + r.left + x;
        if (pixels[at] === previous[at]) unchanged++;
        else used[pixels[at]] = 1;
      }
    }
    const transparent = used.indexOf(0);
    if (unchanged * 100 >= r.width * r.height * TRANSPARENT_TRIAL_PERCENT && transparent >= 0) {
      for (let y = 0; y < r.height; y++) {
        for (let x = 0; x < r.width; x++) {
          if (rows[y * r.width + x] === previous[(r.top + y) * WIDTH + r.left + x]) rows[y * r.width + x] = transparent;
        }
      }
      const clear = encodeFrame(rows, r, { ...options, transparent: true, transparentIndex: transparent });
      if (clear.length < bytes.length) bytes = clear;
    }
  }
  file.previous = screen;
  // Room is kept for the trailer: the file never passes the cap.
  if (file.size + bytes.length + 1 > file.maxBytes) {
    file.capped = true;
    postMessage({ kind: 'capped', name: file.name });
    return;
  }
  file.chunks.push(bytes);
  file.size += bytes.length;
}

onmessage = ({ data }) => {
  switch (data.kind) {
    case 'start':
      file = { name: data.name, maxBytes: data.maxBytes, scale: data.scale, shownRows: data.shownRows, chunks: [],
        size: 0, capped: false, global: null, previous: null, frames: 0, encodeMs: 0 };
      break;
    case 'begin':
      file.global = data.registers;
      break;
    case 'frame': {
      if (file.capped) break;
      const started = performance.now();
      addFrame(data.screen, data.delay);
      file.encodeMs += performance.now() - started;
      file.frames++;
      break;
    }
    case 'end': {
      const { name, capped, frames, encodeMs } = file;
      const done = { kind: 'done', name, capped, frames, encodeMs, width: WIDTH * file.scale,
        height: file.shownRows.length };
      if (!data.shown) {
        postMessage({ ...done, blob: null });
      } else {
        file.chunks.push(new Uint8Array([0x3b]));
        postMessage({ ...done, blob: new Blob(file.chunks, { type: 'image/gif' }) });
      }
      file = null;
      break;
    }
    default:
      break;
  }
};
