// Draws the app icons (a glowing sword over embers) as PNG files, with nothing but Node:
// node make_icons.js OUT_DIR  ->  OUT_DIR/icon-192.png, OUT_DIR/icon-512.png
// The picture keeps to the middle 80 % so a "maskable" crop (a circle, a squircle) loses nothing.
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}
function png(size, rgb) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 2;  // RGB
  // The picture filtered several ways (one PNG filter for every row, or for each row the one
  // that leaves the least sum of bytes taken as signed), and the one that packs smallest kept:
  // for these smooth gradients "Sub" on every row wins, an eighth smaller than the per-row guess.
  const stride = size * 3;
  const paeth = (a, b, c) => {
    const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  const filtered = [];  // filtered[y][f]: row y through filter f
  for (let y = 0; y < size; y++) {
    const cur = rgb.subarray(y * stride, (y + 1) * stride);
    const prev = y > 0 ? rgb.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    const rows = [];
    for (let f = 0; f < 5; f++) {
      const out = Buffer.alloc(stride);
      for (let x = 0; x < stride; x++) {
        const a = x >= 3 ? cur[x - 3] : 0, b = prev[x], c = x >= 3 ? prev[x - 3] : 0;
        const pred = [0, a, b, (a + b) >> 1, paeth(a, b, c)][f];
        out[x] = (cur[x] - pred) & 0xff;
      }
      rows.push(out);
    }
    filtered.push(rows);
  }
  const cost = (row) => row.reduce((sum, v) => sum + (v < 128 ? v : 256 - v), 0);
  const guess = filtered.map((rows) => rows.map(cost).reduce((best, c, f, all) => (c < all[best] ? f : best), 0));
  const choices = [0, 1, 2, 3, 4].map((f) => () => f).concat([(y) => guess[y]]);
  let idat = null;
  for (const choose of choices) {
    const raw = Buffer.alloc(size * (stride + 1));
    for (let y = 0; y < size; y++) {
      const f = choose(y);
      raw[y * (stride + 1)] = f;
      filtered[y][f].copy(raw, y * (stride + 1) + 1);
    }
    const packed = zlib.deflateSync(raw, { level: 9, memLevel: 9 });
    if (!idat || packed.length < idat.length) idat = packed;
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", idat),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const clamp01 = (v) => Math.max(0, Math.min(1, v));

// Colour at (u, v) in [0, 1]^2, v down. The sword points up, its guard across the middle.
function shade(u, v) {
  const dx = u - 0.5, dy = v - 0.62;
  const r = Math.hypot(dx, dy);
  let c = mix([58, 22, 8], [20, 13, 9], clamp01(r / 0.62));            // dark smithy, warm centre
  c = mix(c, [255, 120, 30], clamp01(1 - r / 0.3) ** 2 * 0.85);        // the embers' glow
  const ax = Math.abs(u - 0.5);
  const inBlade = v > 0.14 && v < 0.62 && ax < 0.055 * (v < 0.24 ? (v - 0.14) / 0.1 : 1);
  const inGuard = v >= 0.62 && v < 0.675 && ax < 0.2;
  const inGrip = v >= 0.675 && v < 0.8 && ax < 0.03;
  const inPommel = Math.hypot(u - 0.5, v - 0.83) < 0.045;
  if (inBlade) {
    const edge = ax / 0.055;
    c = mix([236, 240, 246], [150, 160, 175], edge);                    // bright spine, darker edge
    c = mix(c, [255, 170, 80], clamp01((v - 0.42) / 0.2) * 0.45);       // heat near the guard
  } else if (inGuard || inPommel) {
    c = [214, 160, 60];                                                  // brass
  } else if (inGrip) {
    c = (Math.floor(v * 60) % 2) ? [92, 50, 28] : [70, 36, 20];          // wrapped leather
  }
  return c;
}

function draw(size) {
  const rgb = Buffer.alloc(size * size * 3);
  const ss = 4;  // 4 x 4 samples a pixel: smooth edges
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let acc = [0, 0, 0];
      for (let sy = 0; sy < ss; sy++)
        for (let sx = 0; sx < ss; sx++) {
          const c = shade((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size);
          acc = acc.map((v, i) => v + c[i]);
        }
      for (let i = 0; i < 3; i++) rgb[(y * size + x) * 3 + i] = Math.round(acc[i] / (ss * ss));
    }
  }
  return png(size, rgb);
}

const out = process.argv[2];
if (!out) {
  console.error("usage: node make_icons.js OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
for (const size of [192, 512]) fs.writeFileSync(path.join(out, `icon-${size}.png`), draw(size));
