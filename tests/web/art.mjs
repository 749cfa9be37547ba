// The browser's art path: the page fetches the packed art only at the scale it uses, decodes it with the
// browser's own decoder, and every frame keeps the design size and trim of the index, so it is drawn
// where the desktop draws it; the pixels are the packed sheet's (colour under partial transparency may
// round through the canvas's premultiplied store by a step or two, never more).
//   node --experimental-websocket art.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { emulatePhone, launchBrowser, open, removeFolder, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);

function readIndex(text) {
  const scales = new Map();
  let symbols, symbol;
  for (const line of text.split('\n')) {
    const words = line.split(' ');
    if (words[0] === 'scale') scales.set(Number(words[1]), (symbols = new Map()));
    else if (words[0] === 'symbol') symbols.set(words[1], (symbol = { sheets: [], frames: [] }));
    else if (words[0] === 'sheet') symbol.sheets.push({ width: Number(words[1]), height: Number(words[2]) });
    else if (words[0] === 'frame') {
      const [dw, dh, sheet, sx, sy, tx, ty, pw, ph] = words.slice(1).map(Number);
      symbol.frames.push({ dw, dh, sheet, sx, sy, tx, ty, pw, ph });
    }
  }
  return scales;
}

// The sheet as dwebp decodes it: RGBA bytes.
function decodeSheet(file) {
  const folder = mkdtempSync(join(tmpdir(), 'quib-art-sheet-'));
  try {
    execFileSync('dwebp', [file, '-pam', '-o', join(folder, 'sheet.pam')], { stdio: 'ignore' });
    const bytes = readFileSync(join(folder, 'sheet.pam'));
    const end = bytes.indexOf('ENDHDR\n') + 'ENDHDR\n'.length;
    const header = bytes.subarray(0, end).toString();
    const width = Number(header.match(/WIDTH (\d+)/)[1]);
    return { width, rgba: bytes.subarray(end) };
  } finally {
    removeFolder(folder);
  }
}

const index = readIndex(readFileSync(join(site, 'art', 'index.txt'), 'utf8'));

function checkFrames(reported, packed, scale, name) {
  assert.equal(reported.length, packed.frames.length, `${name}: frame count`);
  reported.forEach((frame, at) => {
    const want = packed.frames[at];
    assert.deepEqual([frame.dw, frame.dh, frame.pw, frame.ph], [want.dw, want.dh, want.pw, want.ph], `${name} frame ${at + 1}: sizes`);
    for (const [got, pixels] of [[frame.cx, want.tx], [frame.cy, want.ty], [frame.cw, want.pw], [frame.ch, want.ph]]) {
      assert.ok(Math.abs(got - pixels / scale) < 1e-5, `${name} frame ${at + 1}: trim ${got} is not ${pixels}/${scale}`);
    }
  });
}

async function probe(phone, page = 'art.html') {
  const browser = await launchBrowser();
  try {
    if (phone) await emulatePhone(browser.session);
    const fetched = [];
    await browser.session.send('Network.enable');
    browser.session.on('Network.requestWillBeSent', ({ request }) => fetched.push(new URL(request.url).pathname));
    await open(browser.session, `${service.origin}/${page}`);
    await browser.session.until("document.title === 'art done'", 'the art to be built');
    const report = await browser.session.until('window.quibArtReport', 'the report');
    // Sheets are fetched in workers, out of the page's own network log: the page lists what it asked for.
    fetched.push(...(await browser.session.until("Module.quibArt.asked.map((url) => '/' + url)", 'the sheets asked for')));
    const pixels = Buffer.from(await browser.session.until(
      "btoa(Array.from(window.quibArtPixels, (b) => String.fromCharCode(b)).join('')) || 'none'", 'the pixels'), 'base64');
    return { report, pixels, fetched };
  } finally {
    await browser.close();
  }
}

const service = await startService(serverBinary, site);
try {
  // 915 x 412 at device pixel ratio 2 letterboxes the canvas at 1.72 pixels a unit: the 2x art.
  const phone = await probe(true);
  const { report } = phone;
  assert.equal(report.scale, 2);
  const sheetsFetched = phone.fetched.filter((path) => path.startsWith('/art/') && path.endsWith('.webp'));
  assert.ok(sheetsFetched.length >= 3, `sheets fetched: ${sheetsFetched}`);
  assert.deepEqual(sheetsFetched.filter((path) => !path.startsWith('/art/2/')), [], 'only the scale in use is fetched');
  assert.ok(report.pollsBeforeReady >= 1);
  // The start image came with the page, before the game started, at the page's scale.
  assert.equal(report.start.scale, 2);
  assert.deepEqual([report.start.frames[0].dw, report.start.frames[0].dh, report.start.frames[0].pw, report.start.frames[0].ph],
    [800, 480, 1600, 960]);

  const packed = index.get(2);
  const byName = new Map(report.symbols.map((symbol) => [symbol.name, symbol]));
  for (const name of ['MEDIA_QuibSheet', 'MEDIA_ItemPoint1', 'MEDIA_RunEffects']) {
    assert.equal(byName.get(name).error, undefined, `${name}: ${byName.get(name).error}`);
    checkFrames(byName.get(name).frames, packed.get(name), 2, name);
  }
  assert.match(byName.get('MEDIA_NotInThePack').error, /cannot build MEDIA_NotInThePack from art\/index\.txt: it is not in the packed art/);

  // Pixels of every frame of one symbol against the sheet as a WebP decoder outside the browser reads it.
  const symbol = packed.get('MEDIA_ItemPoint1');
  const sheets = symbol.sheets.map((_, at) => decodeSheet(join(site, 'art', '2', `MEDIA_ItemPoint1-${at + 1}.webp`)));
  let offset = 0, translucent = 0, worst = 0;
  for (const frame of symbol.frames) {
    const sheet = sheets[frame.sheet];
    for (let y = 0; y < frame.ph; ++y) {
      for (let x = 0; x < frame.pw; ++x, offset += 4) {
        const from = ((frame.sy + y) * sheet.width + frame.sx + x) * 4;
        const alpha = sheet.rgba[from + 3];
        assert.equal(phone.pixels[offset + 3], alpha, `alpha at ${x},${y}`);
        for (let channel = 0; channel < 3; ++channel) {
          const difference = Math.abs(phone.pixels[offset + channel] - sheet.rgba[from + channel]);
          if (alpha === 255) assert.equal(difference, 0, `opaque colour at ${x},${y}`);
          else if (alpha === 0) assert.equal(phone.pixels[offset + channel], 0, `transparent colour at ${x},${y}`);
          else {
            // What a premultiplied store keeps of a channel: one step of alpha/255 in it.
            assert.ok(difference <= Math.ceil(255 / alpha), `colour at ${x},${y}: ${difference} at alpha ${alpha}`);
            worst = Math.max(worst, difference * alpha / 255);
          }
        }
        if (alpha > 0 && alpha < 255) ++translucent;
      }
    }
  }
  assert.equal(offset, phone.pixels.length, 'every pixel compared');
  assert.ok(translucent > 0, 'the symbol has antialiased edges to compare');

  // A plain desktop window (800 x 600 at ratio 1) fetches only the 1x art.
  const desktop = await probe(false);
  assert.equal(desktop.report.scale, 1);
  assert.equal(desktop.report.start.scale, 1);
  const desktopSheets = desktop.fetched.filter((path) => path.endsWith('.webp'));
  assert.ok(desktopSheets.length >= 3);
  assert.deepEqual(desktopSheets.filter((path) => !path.startsWith('/art/1/')), []);
  checkFrames(new Map(desktop.report.symbols.map((s) => [s.name, s])).get('MEDIA_QuibSheet').frames,
    index.get(1).get('MEDIA_QuibSheet'), 1, 'MEDIA_QuibSheet at 1x');
  // A page that shows the start image in its own HTML hands that very picture to the game: nothing
  // more is fetched for it, and its size says its scale.
  const inline = await probe(true, 'art-inline.html');
  assert.equal(inline.report.start.scale, 1);
  assert.deepEqual([inline.report.start.frames[0].dw, inline.report.start.frames[0].pw], [800, 800]);
  assert.deepEqual(inline.fetched.filter((path) => path.includes('start@2x')), []);
  assert.equal(inline.report.scale, 2);
  console.log(`art decoded in the page at 2x and 1x; ${translucent} translucent pixels, at most ${worst.toFixed(2)} of a level drawn off`);
} finally {
  service.stop();
}
