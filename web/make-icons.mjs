// The page's icons (web/page/icons/icon-SIZE.png): wave rings from two sources in wave100's
// colours, white at rest, red crests, blue troughs, as palette PNGs. Made once and kept:
//   node web/make-icons.mjs
import { deflateSync } from 'node:zlib';
import { writeFileSync } from 'node:fs';
const crcTable = Array.from({ length: 256 }, (_, n) => { let c = n; for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1; return c >>> 0; });
const crc = (buf) => { let c = 0xFFFFFFFF; for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8); return (c ^ 0xFFFFFFFF) >>> 0; };
const chunk = (type, data) => { const len = Buffer.alloc(4); len.writeUInt32BE(data.length); const td = Buffer.concat([Buffer.from(type), data]); const c = Buffer.alloc(4); c.writeUInt32BE(crc(td)); return Buffer.concat([len, td, c]); };
for (const size of [192, 512]) {
  const LEVELS = 8; const palette = [];
  for (let i = -LEVELS; i <= LEVELS; i++) { const t = Math.abs(i) / LEVELS, to = i > 0 ? [170, 0, 0] : [0, 0, 170]; palette.push(...[0, 1, 2].map((k) => Math.round(255 + (to[k] - 255) * t))); }
  const raw = Buffer.alloc((size + 1) * size);
  for (let y = 0; y < size; y++) {
    raw[y * (size + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const u = x / size, v = y / size;
      let w = 0;
      for (const [sx, sy] of [[0.5, 0.36], [0.5, 0.64]]) {
        const d = Math.hypot(u - sx, v - sy);
        w += Math.cos(d * 60) * Math.exp(-d * 3.2);
      }
      w = Math.max(-1, Math.min(1, w * 0.8));
      raw[y * (size + 1) + 1 + x] = Math.round(w * LEVELS) + LEVELS;
    }
  }
  const head = Buffer.alloc(13); head.writeUInt32BE(size, 0); head.writeUInt32BE(size, 4); head[8] = 8; head[9] = 3;
  const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', head), chunk('PLTE', Buffer.from(palette)), chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
  writeFileSync(new URL(`page/icons/icon-${size}.png`, import.meta.url), png);
}
