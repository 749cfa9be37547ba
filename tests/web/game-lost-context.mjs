// Phones drop a page's WebGL context under memory pressure: when the browser takes it away and gives
// it back (WEBGL_lose_context), the game makes its textures again and the hub looks as it did, and
// its frames go on.
//   node --experimental-websocket game-lost-context.mjs RANKING_SERVER WEB_ROOT
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, startService } from './browser.mjs';
import { GamePage, onHub } from './game.mjs';
import { colourCount, differingShare } from './png.mjs';

// The page's drawing context, whichever version the game asked for.
const LOSE = `(() => {
  const canvas = document.querySelector('canvas');
  const gl = canvas.getContext('webgl2') ?? canvas.getContext('webgl');
  window.__quibLoser = gl.getExtension('WEBGL_lose_context');
  window.__quibLoser.loseContext();
  return true;
})()`;
// Pixels that may differ between two pictures of the same hub (its few moving parts).
const SAME_PICTURE = 0.05;

const [serverBinary, webRoot] = process.argv.slice(2);
const service = await startService(serverBinary, webRoot);
const browser = await launchBrowser();
const game = new GamePage(browser.session);

try {
  await emulatePhone(browser.session);
  await game.open(`${service.origin}/index.html?seed=7&trace=console`);
  await game.row(onHub, 'the hub');
  await game.moreRows(10, 'the hub drawn');
  const before = await game.picture();
  assert.ok(colourCount(before) > 64, 'the hub is drawn');

  await game.evaluate(LOSE);
  await game.session.until('window.__quib.contextLost === 1', 'the context lost');
  const gone = await game.pictureUntil((picture) => differingShare(before, picture) > 0.5, 'the picture gone with the context');
  assert.ok(colourCount(gone) < colourCount(before));

  await game.evaluate('window.__quibLoser.restoreContext(), true');
  await game.session.until('window.__quib.contextRestored === 1', 'the context restored');
  const restoredAt = game.rows.length;
  await game.pictureUntil((picture) => differingShare(before, picture) < SAME_PICTURE, 'the hub drawn again');
  const { row } = await game.moreRows(10, 'frames after the restore');
  assert.ok(onHub(row));
  assert.ok(game.rows.slice(restoredAt).every(onHub));
  assert.ok(!game.lines.some((line) => /abort|exception|RuntimeError/i.test(line)), game.lines.join('\n'));
  console.log('lost context restored, the hub drawn as before');
} finally {
  await browser.close();
  service.stop();
}
