// Reads the PNG files the browser's screenshots come as (8-bit grey, RGB or RGBA, with or without
// alpha, not interlaced), so a test can look at the pixels the player would see.
import { inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// { width, height, rgba } with four bytes a pixel whatever the file held.
export function decodePng(file) {
  if (!file.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = CHANNELS[colour];
      if (depth !== 8 || !channels || interlace !== 0) throw new Error(`unsupported PNG: depth ${depth} colour ${colour}`);
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[out + x - channels] : 0;
      const up = y > 0 ? rows[out - stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[out - stride + x - channels] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      if (predicted === undefined) throw new Error(`bad PNG filter ${filter}`);
      rows[out + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let pixel = 0; pixel < width * height; ++pixel) {
    const from = pixel * channels;
    const grey = channels <= 2;
    rgba[pixel * 4] = rows[from];
    rgba[pixel * 4 + 1] = grey ? rows[from] : rows[from + 1];
    rgba[pixel * 4 + 2] = grey ? rows[from] : rows[from + 2];
    rgba[pixel * 4 + 3] = channels === 2 ? rows[from + 1] : channels === 4 ? rows[from + 3] : 255;
  }
  return { width, height, rgba };
}

// The share of pixels whose colour differs from the other picture's by more than `tolerance` in any
// channel (pictures of one size).
export function differingShare(a, b, tolerance = 24) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let at = 0; at < a.rgba.length; at += 4) {
    if (Math.abs(a.rgba[at] - b.rgba[at]) > tolerance || Math.abs(a.rgba[at + 1] - b.rgba[at + 1]) > tolerance ||
        Math.abs(a.rgba[at + 2] - b.rgba[at + 2]) > tolerance) ++differing;
  }
  return differing / (a.width * a.height);
}

// How many distinct colours (to 4 bits a channel) a picture holds: a few for an empty or one-colour
// screen, hundreds for art.
export function colourCount(picture) {
  const seen = new Set();
  for (let at = 0; at < picture.rgba.length; at += 4) {
    seen.add(((picture.rgba[at] >> 4) << 8) | ((picture.rgba[at + 1] >> 4) << 4) | (picture.rgba[at + 2] >> 4));
  }
  return seen.size;
}

// The smallest rectangle holding every pixel that is not near black: where the design canvas sits
// between the bars.
export function litRectangle(picture, threshold = 40) {
  let left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const at = (y * picture.width + x) * 4;
      if (picture.rgba[at] + picture.rgba[at + 1] + picture.rgba[at + 2] > threshold) {
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
  }
  return right < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}
