// The compact form of shared runs (web/page/share-format.js), without a browser: it gives back
// every script exactly, keeps ten minutes of drawing or of steering within one address, and
// refuses what is cut short, altered or would unpack beyond its bound.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { zlibSync } from '../../web/node_modules/fflate/esm/index.mjs';
import { FORMAT, FormatError, cutPoints, packScript, unpackScript } from '../../web/page/share-format.js';

const LONGEST_ADDRESS = 100000;  // characters of the fragment, as share.js allows
const LONGEST = 16000000;

const header = (program) => `# ${program}: a session's input; replay it with\n` +
  `#   ${program} --headless --script FILE and the options below\n# options: --seed 7\n`;

// The fragment an address holds for `text`: share=SPEED~ then zlib, base64url.
const fragment = (text) => `#share=60~${Buffer.from(zlibSync(packScript(text), { level: 9 })).toString('base64url')}`;

// A reproducible hand: a point moving smoothly over the picture, its speed wandering around
// `speed` picture pixels a second, sampled at the display's 60 Hz.
function hand(seed, seconds, speed) {
  let state = seed >>> 0;
  const random = () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const places = [];
  let x = 160, y = 100, heading = 0, turn = 0;
  for (let frame = 0; frame < seconds * 60; frame++) {
    turn = 0.9 * turn + 0.1 * (random() - 0.5);
    heading += turn;
    const step = (speed / 60) * (0.5 + random());
    x += step * Math.cos(heading);
    y += step * Math.sin(heading);
    if (x < 5 || x > 314) { heading = Math.PI - heading; x = Math.min(314, Math.max(5, x)); }
    if (y < 5 || y > 194) { heading = -heading; y = Math.min(194, Math.max(5, y)); }
    places.push([Math.round(x), Math.round(y)]);
  }
  return { places, random };
}

// The stroke feed's way from one hand place to the next: every pixel, as stroke.h rounds it.
function way(from, to) {
  const dx = to[0] - from[0], dy = to[1] - from[1];
  const steps = Math.max(Math.abs(dx), Math.abs(dy));
  const share = (d, i) => Math.trunc((2 * d * i + (2 * d * i >= 0 ? steps : -steps)) / (2 * steps));
  const pixels = [];
  for (let i = 1; i <= steps; i++) pixels.push([from[0] + share(dx, i), from[1] + share(dy, i)]);
  return pixels;
}

// laplace painted without a pause for ten minutes: strokes of a few seconds, each pixel held for
// three reads ("idle 3"), now and then a read more where the program looked at the keyboard.
function laplaceDrawing(seconds) {
  const { places, random } = hand(1, seconds, 240);
  const lines = [];
  let at = places[0];
  lines.push('idle 40', `move ${at[0]} ${at[1]}`);
  places.forEach((place, frame) => {
    if (frame % 300 === 0) lines.push('idle 5', 'press left');
    for (const pixel of way(at, place)) lines.push(`idle ${random() < 0.05 ? 4 : 3}`, `move ${pixel[0]} ${pixel[1]}`);
    at = place;
    if (frame % 300 === 280) lines.push('idle 3', 'release left');
    if (frame % 300 > 280) lines.push(`idle ${1 + Math.floor(random() * 30)}`, `move ${place[0]} ${place[1]}`);
  });
  return header('laplace') + lines.join('\n') + '\n';
}

// wave100 steered for ten minutes: the locked mouse's motion at 60 Hz (four mickeys a pixel),
// stamps, a parameter key every few seconds, Space's step mode now and then; the last minutes by
// touch, where the pointer comes as places.
function waveSession(seconds) {
  const { places, random } = hand(2, seconds, 200);
  const lines = [];
  const keys = ['a', 'A', 'm', 'M', 'p', 'P', 'r', 'R', 'b', 'B', 'c'];
  for (let frame = 1; frame < places.length; frame++) {
    const idle = `idle ${1 + Math.floor(random() * 3)}`;
    if (frame < places.length * 0.7) {
      const dx = 4 * (places[frame][0] - places[frame - 1][0]), dy = 4 * (places[frame][1] - places[frame - 1][1]);
      if (dx !== 0 || dy !== 0) lines.push(idle, `motion ${dx} ${dy}`);
    } else {
      lines.push(idle, `move ${places[frame][0]} ${places[frame][1]}`);
    }
    if (frame % 90 === 0) lines.push('idle 1', 'press left');
    if (frame % 90 === 20) lines.push('idle 1', 'release left');
    if (frame % 170 === 0) lines.push('idle 2', `key ${keys[Math.floor(random() * keys.length)]}`);
    if (frame % 1300 === 0) lines.push('idle 1', 'key Space', 'idle 400', 'key Space');
  }
  return header('wave100') + lines.join('\n') + '\n';
}

describe('the compact form of a shared run', () => {
  test('gives every script back exactly', () => {
    const cases = [
      ['empty', ''],
      ['the header alone', header('noise3d')],
      ['no newline at the end', `${header('wave100')}idle 5\nkey Escape`],
      ['every command', `${header('wave100')}idle 1\nmove 10 20\nplace -3 4\nmotion -16 8\npress left\n` +
        'release left\npress right\nrelease right\nkey a\nkey Escape\nkey Alt+X\nkey 07\nwait 12\nshot a.png\ndump b\n'],
      ['spellings kept as text', 'idle 03\nidle 0\nmove -0 5\nmove 1.5 2\nmove 1  2\nmotion +1 2\nkey  a\nidle 9007199254740993\n'],
      ['a comment, an empty line, other scripts', '# a key the script cannot type: character 0, scan code 99\n\n\nwait 3\n'],
      ['text beyond ASCII', '# déjà vu, 世界\nkey ~\n'],
      ['strokes that bend, pause and come back', 'move 0 0\nidle 3\nmove 1 0\nidle 3\nmove 2 1\nidle 4\nmove 3 1\n' +
        'idle 3\nmove 3 2\nidle 3\nmove 2 2\nidle 3\nmove 1 1\nidle 3\nmove 1 1\nidle 3\nmove 7 7\n'],
      ['a stroke longer than one piece', `move 0 0\n${Array.from({ length: 200 }, (_, i) => `idle 3\nmove ${i + 1} ${(i + 1) >> 2}`).join('\n')}\n`],
      ['coordinates far off the picture', 'move 1000000 -1000000\nidle 3\nmove 999999 -999999\nmotion -1000000 1000000\n'],
      ['ten minutes of laplace', laplaceDrawing(600)],
      ['ten minutes of wave100', waveSession(600)],
    ];
    for (const [what, text] of cases) {
      const packed = packScript(text);
      assert.equal(packed[0], FORMAT, what);
      assert.equal(unpackScript(packed, LONGEST), text, what);
    }
  });

  // 650 characters a second of drawing in the plain form; these stay well within one address.
  const sessions = [['laplace drawn for ten minutes', laplaceDrawing], ['wave100 steered for ten minutes', waveSession]];
  for (const [what, session] of sessions) {
    test(`${what} fits in one address`, () => {
      const text = session(600);
      const length = fragment(text).length;
      const plain = `#share=60~${Buffer.from(zlibSync(new TextEncoder().encode(text), { level: 9 })).toString('base64url')}`;
      assert.ok(length < LONGEST_ADDRESS, `${length} characters for ${text.length} bytes of script (plain: ${plain.length})`);
      assert.ok(length * 2 < plain.length, `only ${plain.length} → ${length} characters`);
    });
  }

  test('refuses what is cut short, altered or unpacks beyond its bound', () => {
    const packed = packScript(`${header('wave100')}idle 3\nmove 4 5\nidle 3\nmove 5 6\nkey a\nmotion 3 3\n`);
    const streams = (...parts) => Uint8Array.from([FORMAT, ...parts.flatMap((p) => [p.length, ...p])]);
    // One stroke piece of 64 pixels, over and over: 64 lines of ~12 characters each.
    const bomb = (pieces) => {
      const ops = new Array(pieces).fill(10), counts = new Array(pieces).fill(3);
      const strokes = new Array(pieces).fill([...varint(128), 0]).flat();  // (+64, 0)
      const part = (bytes) => [...varint(bytes.length), ...bytes];
      return Uint8Array.from([FORMAT, ...part(ops), ...part(counts), ...part([]), ...part(strokes), ...part([]), ...part([])]);
    };
    const cases = [
      ['another format', Uint8Array.from([1, ...packed.subarray(1)]), /not of this format/],
      ['cut short', packed.subarray(0, packed.length - 3), /cut short/],
      ['bytes after the streams', Uint8Array.from([...packed, 0]), /more than its streams/],
      ['an unknown command', streams([42], [], [], [], [], []), /does not know/],
      ['a command without its number', streams([1], [], [], [], [], []), /cut short/],
      ['numbers left over', streams([1], [3, 3], [], [], [], []), /more than its commands/],
      ['a text line left over', streams([], [], [], [], [], [...new TextEncoder().encode('x\n')]), /more than its commands/],
      ['an idle of nothing', streams([1], [0], [], [], [], []), /idle of nothing/],
      ['a stroke of no length', streams([10], [3], [], [0, 0], [], []), /stroke out of range/],
      ['a stroke longer than a piece', streams([10], [3], [], [...varint(130), 0], [], []), /stroke out of range/],
      ['a number of nine bytes', streams([1], [255, 255, 255, 255, 255, 255, 255, 255, 1], [], [], [], []), /out of range/],
      ['text that is not UTF-8', streams([0], [], [], [], [], [0xFF, 0x0A]), /not UTF-8/],
      ['pieces that unpack beyond the bound', bomb(20000), /longer than 16000000/],
    ];
    for (const [what, bytes, reason] of cases) {
      assert.throws(() => unpackScript(bytes, LONGEST), (error) => error instanceof FormatError && reason.test(error.message), what);
    }
    assert.equal(unpackScript(bomb(2), LONGEST).split('\n').length, 256, 'the bomb\'s pieces unpack as strokes');
  });

  test('cuts a run only after its header and where no button is held', () => {
    const text = `${header('laplace')}idle 3\npress left\nidle 3\nmove 1 1\nidle 2\nrelease left\nidle 9\nkey a\n`;
    const kept = cutPoints(text, 3).map((end) => text.slice(0, end).split('\n').at(-2));
    assert.deepEqual(kept, ['# options: --seed 7', 'idle 3', 'release left', 'idle 9', 'key a']);
  });
});

function varint(value) {
  const bytes = [];
  while (value >= 0x80) {
    bytes.push((value & 0x7F) | 0x80);
    value >>>= 7;
  }
  bytes.push(value);
  return bytes;
}
