// A lost WebGL context (phones drop it under memory pressure) is recovered: the game's window and
// renderer, drawn in a page, lose their context through WEBGL_lose_context and get it back; the
// renderer is made anew, the picture drawn again is what it was, and the canvas still takes input.
//   node --experimental-websocket context-loss.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';

import { launchBrowser, open, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
// Within a step of the picture's own colours: filtering may round a channel by one.
const near = (argb, want) => [16, 8, 0].every((shift) => Math.abs(((argb >>> shift) & 255) - ((want >>> shift) & 255)) <= 2);
const context = "(() => { const c = document.getElementById('canvas'); return c.getContext('webgl2') || c.getContext('webgl'); })()";

const service = await startService(serverBinary, site);
try {
  const browser = await launchBrowser();
  try {
    const { session } = browser;
    await open(session, `${service.origin}/render.html`);
    const first = await session.until("document.title === 'drawn 1' && window.quibRender", 'the first picture');
    assert.ok(near(first.left, 0xffcc2200) && near(first.right, 0xff0044cc),
      `the picture before the loss: ${(first.left >>> 0).toString(16)} ${(first.right >>> 0).toString(16)}`);
    assert.equal(first.resets, 0);

    await session.until(`(window.quibLoser = ${context}.getExtension('WEBGL_lose_context'), window.quibLoser.loseContext(), true)`, 'losing the context');
    await session.until(`${context}.isContextLost()`, 'the context to be lost');
    await session.until("(window.quibLoser.restoreContext(), true)", 'restoring the context');
    const second = await session.until("window.quibRender.resets >= 1 && window.quibRender.draws >= 2 && window.quibRender", 'the picture after the restore');
    assert.equal(second.resets, 1);
    assert.deepEqual([second.left >>> 0, second.right >>> 0], [first.left >>> 0, first.right >>> 0], 'the picture after the restore');

    // The canvas's input handlers outlived the old context.
    for (const type of ['mousePressed', 'mouseReleased']) {
      await session.send('Input.dispatchMouseEvent', { type, x: 100, y: 100, button: 'left', clickCount: 1 });
    }
    await session.until('window.quibRender.presses >= 1', 'a press to reach the game after the restore');
    console.log('context lost and restored; the picture came back and input still arrives');
  } finally {
    await browser.close();
  }
} finally {
  service.stop();
}
