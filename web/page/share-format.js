// A shared run's script in compact form, before zlib: the same lines, losslessly, as a few
// streams that compress well apart. A session's input is mostly pointer traffic: a polled
// program's stroke comes as "idle 3" then "move X Y" for every pixel of the way, the event mouse
// as "motion DX DY" many times a second. Here a straight piece of a stroke (the pixels the stroke
// feed puts between two hand positions) is one command holding its end, a move or place is its
// step from the last point, a motion its change from the last motion; every other line is kept as
// text. packScript(text) gives the bytes; unpackScript(bytes, longest) gives the text back and
// refuses, with a FormatError, anything cut short, altered or unpacking to more than `longest`
// characters. No line is ever interpreted beyond these numbers: the program's own parser reads
// the result.
//
// Bytes: FORMAT, then six streams, each as its length (a varint) and its bytes:
//   ops      one byte a command (OP below)
//   counts   the idle counts (varints)
//   points   move and place: x, y less the last point's (zigzag varints)
//   strokes  a stroke piece's end less its start (zigzag varints)
//   motions  dx, dy less the last motion's (zigzag varints)
//   text     the words of `key` lines and every other line, each ended by a newline (UTF-8)

export const FORMAT = 2;  // a plain script, as older links hold, starts with '#'

const OP = {
  TEXT: 0, IDLE: 1, MOVE: 2, PLACE: 3, MOTION: 4, PRESS_LEFT: 5, PRESS_RIGHT: 6, RELEASE_LEFT: 7,
  RELEASE_RIGHT: 8, KEY: 9, STROKE: 10,
};
const BUTTONS = ['press left', 'press right', 'release left', 'release right'];
const STREAMS = 6;
// The longest stroke piece one command holds: a longer straight way takes two.
const LONGEST_PIECE = 64;
const LARGEST_COORDINATE = 2 ** 31;

export class FormatError extends Error {}

// ---- Numbers ----------------------------------------------------------------------------------

class Writer {
  constructor() {
    this.bytes = new Uint8Array(1024);
    this.length = 0;
  }
  byte(value) {
    if (this.length === this.bytes.length) {
      const grown = new Uint8Array(2 * this.bytes.length);
      grown.set(this.bytes);
      this.bytes = grown;
    }
    this.bytes[this.length++] = value;
  }
  // A non-negative safe integer, seven bits a byte, low first.
  varint(value) {
    while (value >= 0x80) {
      this.byte(value % 0x80 + 0x80);
      value = Math.floor(value / 0x80);
    }
    this.byte(value);
  }
  signed(value) {
    this.varint(value >= 0 ? 2 * value : -2 * value - 1);
  }
  append(bytes) {
    for (const b of bytes) this.byte(b);
  }
  result() {
    return this.bytes.subarray(0, this.length);
  }
}

class Reader {
  constructor(bytes, start = 0, end = bytes.length) {
    this.bytes = bytes;
    this.at = start;
    this.end = end;
  }
  done() {
    return this.at === this.end;
  }
  byte() {
    if (this.at >= this.end) throw new FormatError('it is cut short');
    return this.bytes[this.at++];
  }
  varint() {
    let value = 0, scale = 1;
    for (;;) {
      const b = this.byte();
      value += (b & 0x7F) * scale;
      if (b < 0x80) break;
      scale *= 0x80;
      if (scale > 2 ** 49) throw new FormatError('it holds a number out of range');
    }
    if (!Number.isSafeInteger(value)) throw new FormatError('it holds a number out of range');
    return value;
  }
  signed() {
    const z = this.varint();
    return z % 2 === 0 ? z / 2 : -(z + 1) / 2;
  }
  // The next `length` bytes as a reader of their own.
  part(length) {
    if (length > this.end - this.at) throw new FormatError('it is cut short');
    const part = new Reader(this.bytes, this.at, this.at + length);
    this.at += length;
    return part;
  }
}

// The pixels the stroke feed puts on the way from a point by (dx, dy): the j-th of `steps`,
// rounded half away from zero, as platform/backends/shared/stroke.h does.
function share(delta, j, steps) {
  const scaled = 2 * delta * j;
  return Math.trunc((scaled + (scaled >= 0 ? steps : -steps)) / (2 * steps));
}

// The number a line's word stands for, when the word is its canonical spelling; else null.
function canonical(word, low, high) {
  const value = Number(word);
  return Number.isSafeInteger(value) && value >= low && value <= high && String(value) === word ? value : null;
}

// "NAME X Y" as [x, y] when spelled canonically; else null.
function pair(line, name, largest) {
  if (!line.startsWith(name)) return null;
  const words = line.slice(name.length).split(' ');
  if (words.length !== 2) return null;
  const x = canonical(words[0], -largest, largest), y = canonical(words[1], -largest, largest);
  return x === null || y === null ? null : [x, y];
}

function idleCount(line) {
  return line.startsWith('idle ') ? canonical(line.slice(5), 1, Number.MAX_SAFE_INTEGER) : null;
}

// ---- Packing ----------------------------------------------------------------------------------

export function packScript(text) {
  const lines = text.split('\n');
  const ops = new Writer(), counts = new Writer(), points = new Writer(), strokes = new Writer();
  const motions = new Writer(), words = [];
  let x = 0, y = 0, mx = 0, my = 0;

  // How many (idle, move) pairs from line `i` on are one straight piece of a stroke from (x, y).
  const piece = (i, idleLine) => {
    const way = [];
    let px = x, py = y;
    for (let at = i; way.length < LONGEST_PIECE && at + 1 < lines.length && lines[at] === idleLine; at += 2) {
      const p = pair(lines[at + 1], 'move ', LARGEST_COORDINATE);
      if (!p || Math.max(Math.abs(p[0] - px), Math.abs(p[1] - py)) !== 1) break;
      way.push(p);
      [px, py] = p;
    }
    for (let k = way.length; k > 0; k--) {
      const dx = way[k - 1][0] - x, dy = way[k - 1][1] - y;
      if (Math.max(Math.abs(dx), Math.abs(dy)) !== k) continue;
      let straight = true;
      for (let j = 1; j < k && straight; j++) {
        straight = way[j - 1][0] === x + share(dx, j, k) && way[j - 1][1] === y + share(dy, j, k);
      }
      if (straight) return k;
    }
    return 0;
  };

  for (let i = 0; i < lines.length;) {
    const line = lines[i];
    const count = idleCount(line);
    if (count !== null) {
      const k = piece(i, line);
      if (k > 0) {
        const [ex, ey] = pair(lines[i + 2 * k - 1], 'move ', LARGEST_COORDINATE);
        ops.byte(OP.STROKE);
        counts.varint(count);
        strokes.signed(ex - x);
        strokes.signed(ey - y);
        [x, y] = [ex, ey];
        i += 2 * k;
        continue;
      }
      ops.byte(OP.IDLE);
      counts.varint(count);
      i++;
      continue;
    }
    const move = pair(line, 'move ', LARGEST_COORDINATE), place = move ? null : pair(line, 'place ', LARGEST_COORDINATE);
    const motion = move || place ? null : pair(line, 'motion ', LARGEST_COORDINATE);
    const button = BUTTONS.indexOf(line);
    if (move || place) {
      const [px, py] = move || place;
      ops.byte(move ? OP.MOVE : OP.PLACE);
      points.signed(px - x);
      points.signed(py - y);
      [x, y] = [px, py];
    } else if (motion) {
      ops.byte(OP.MOTION);
      motions.signed(motion[0] - mx);
      motions.signed(motion[1] - my);
      [mx, my] = motion;
    } else if (button >= 0) {
      ops.byte(OP.PRESS_LEFT + button);
    } else if (/^key [^ ]+$/.test(line)) {
      ops.byte(OP.KEY);
      words.push(line.slice(4));
    } else {
      ops.byte(OP.TEXT);
      words.push(line);
    }
    i++;
  }

  const textBytes = new TextEncoder().encode(words.map((word) => word + '\n').join(''));
  const out = new Writer();
  out.byte(FORMAT);
  for (const stream of [ops.result(), counts.result(), points.result(), strokes.result(), motions.result(), textBytes]) {
    out.varint(stream.length);
    out.append(stream);
  }
  return out.result();
}

// ---- Unpacking --------------------------------------------------------------------------------

export function unpackScript(bytes, longest) {
  const input = new Reader(bytes);
  if (input.byte() !== FORMAT) throw new FormatError('it is not of this format');
  const streams = [];
  for (let s = 0; s < STREAMS; s++) streams.push(input.part(input.varint()));
  if (!input.done()) throw new FormatError('it holds more than its streams');
  const [ops, counts, points, strokes, motions, textStream] = streams;
  let words;
  try {
    words = new TextDecoder('utf-8', { fatal: true })
      .decode(textStream.bytes.subarray(textStream.at, textStream.end)).split('\n');
  } catch {
    throw new FormatError('its text is not UTF-8');
  }
  if (words.pop() !== '') throw new FormatError('its text is cut short');
  let word = 0;
  const nextWord = () => {
    if (word >= words.length) throw new FormatError('it is cut short');
    return words[word++];
  };

  const lines = [];
  let size = -1;  // characters so far, the newlines between lines counted
  const put = (line) => {
    size += line.length + 1;
    if (size > longest) throw new FormatError(`its script is longer than ${longest} characters`);
    lines.push(line);
  };
  let x = 0, y = 0, mx = 0, my = 0;
  const coordinate = (value) => {
    if (Math.abs(value) > LARGEST_COORDINATE) throw new FormatError('it holds a number out of range');
    return value;
  };
  while (!ops.done()) {
    const op = ops.byte();
    switch (op) {
      case OP.TEXT: put(nextWord()); break;
      case OP.KEY: put(`key ${nextWord()}`); break;
      case OP.IDLE: {
        const count = counts.varint();
        if (count < 1) throw new FormatError('it holds an idle of nothing');
        put(`idle ${count}`);
        break;
      }
      case OP.MOVE:
      case OP.PLACE:
        x = coordinate(x + points.signed());
        y = coordinate(y + points.signed());
        put(`${op === OP.MOVE ? 'move' : 'place'} ${x} ${y}`);
        break;
      case OP.MOTION:
        mx = coordinate(mx + motions.signed());
        my = coordinate(my + motions.signed());
        put(`motion ${mx} ${my}`);
        break;
      case OP.STROKE: {
        const count = counts.varint();
        const dx = strokes.signed(), dy = strokes.signed();
        const steps = Math.max(Math.abs(dx), Math.abs(dy));
        if (count < 1 || steps < 1 || steps > LONGEST_PIECE) throw new FormatError('it holds a stroke out of range');
        coordinate(x + dx);
        coordinate(y + dy);
        for (let j = 1; j <= steps; j++) {
          put(`idle ${count}`);
          put(`move ${x + share(dx, j, steps)} ${y + share(dy, j, steps)}`);
        }
        x += dx;
        y += dy;
        break;
      }
      default:
        if (op >= OP.PRESS_LEFT && op <= OP.RELEASE_RIGHT) {
          put(BUTTONS[op - OP.PRESS_LEFT]);
          break;
        }
        throw new FormatError('it holds a command this page does not know');
    }
  }
  if (!counts.done() || !points.done() || !strokes.done() || !motions.done() || word !== words.length) {
    throw new FormatError('it holds more than its commands');
  }
  return lines.join('\n');
}

// The ends of the lines of `text` after which no button is held: where a shared run may be cut
// short (the header's lines are never cut from).
export function cutPoints(text, headerLines) {
  const points = [];
  const held = new Set();
  let at = 0;
  for (let n = 0; at < text.length; n++) {
    const end = text.indexOf('\n', at);
    const next = end < 0 ? text.length : end + 1;
    const line = text.slice(at, end < 0 ? text.length : end);
    if (line.startsWith('press ')) held.add(line.slice(6));
    if (line.startsWith('release ')) held.delete(line.slice(8));
    if (n + 1 >= headerLines && held.size === 0) points.push(next);
    at = next;
  }
  return points;
}
