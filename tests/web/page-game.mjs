// The game in its page on a phone: the page's start image gives way once the hub is up; a page
// hidden during a run pauses it behind the pause layer and saves at once, and shown again the run
// waits for the player's tap; a browser that refuses storage gets the game on defaults and one
// notice on the hub.
//   node --experimental-websocket page-game.mjs RANKING_SERVER GAME_PAGE
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { emulatePhone, launchBrowser, open, removeFolder, startService } from './browser.mjs';

const [serverBinary, gamePage] = process.argv.slice(2);
const REFUSED_NOTICE = 'This browser keeps nothing for this site (private browsing, or storage refused): ' +
  'the game runs on its defaults and cannot save your progress.';
const HANG_GUARD_MS = 120000;

const site = mkdtempSync(join(tmpdir(), 'quib-web-page-game-'));
cpSync(gamePage, site, { recursive: true });
// Past the start notice into the run; the built-in player runs it.
writeFileSync(join(site, 'into-run.txt'), '3 tap @btnContinue\n');

async function until(ready, what) {
  for (const started = Date.now(); !ready();) {
    if (Date.now() - started > HANG_GUARD_MS) throw new Error(`no answer: ${what}`);
    await new Promise((wake) => setTimeout(wake, 50));
  }
}

// A phone's browser on the game page; `rows` fills with the console trace as the game runs.
async function phonePage(service, query, { beforeLoad } = {}) {
  const browser = await launchBrowser();
  const rows = [];
  browser.session.on('Runtime.consoleAPICalled', (call) => {
    const line = call.args.map((arg) => arg.value ?? arg.description).join(' ');
    if (line.startsWith('trace ')) rows.push(JSON.parse(line.slice('trace '.length)));
  });
  await emulatePhone(browser.session);
  await browser.session.send('Page.enable');
  if (beforeLoad) await browser.session.send('Page.addScriptToEvaluateOnNewDocument', { source: beforeLoad });
  await open(browser.session, `${service.origin}/index.html${query}`);
  return { browser, rows };
}

async function evaluate(session, expression) {
  const { result } = await session.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  return result.value;
}

const setVisibility = (state) => `(() => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${state}' });
  document.dispatchEvent(new Event('visibilitychange'));
})()`;

const service = await startService(serverBinary, site);
try {
  // --- hidden during a run
  {
    const { browser, rows } = await phonePage(service, '?seed=7&autoplay&screen=play_game&input=into-run.txt&trace=console');
    const { session } = browser;
    try {
      await until(() => rows.some((row) => row.screen === 'play_game' && row.paused === false && row.frame > 20),
        'the run under way');
      assert.equal(await evaluate(session, "document.getElementById('start').classList.contains('gone')"), true,
        "the page's start image gone once the game shows its screens");
      // Saves are counted as the page queues them; the hidden page's save comes within the event.
      const savesWhenHidden = await evaluate(session, `(() => {
        const queue = Module.quibStore.queue;
        window.savesQueued = 0;
        Module.quibStore.queue = (...args) => { window.savesQueued += 1; return queue(...args); };
        ${setVisibility('hidden')};
        return window.savesQueued;
      })()`);
      assert.equal(savesWhenHidden, 1, 'the store saved as the page was hidden');
      const hiddenAt = rows.length;
      await until(() => rows.length > hiddenAt, 'a frame after the page was hidden');
      assert.equal(rows.at(-1).paused, true, 'the run paused behind its layer');
      assert.equal(rows.at(-1).music.playing, false, 'the music paused');

      await evaluate(session, setVisibility('visible'));
      const shownAt = rows.length;
      await until(() => rows.length > shownAt + 30, 'a second of frames after the page came back');
      assert.ok(rows.slice(shownAt).every((row) => row.paused === true), 'the run waits for the tap');
      const score = rows.at(-1).currentPoints;

      // A tap on the pause layer goes on.
      const box = await evaluate(session, `(() => { const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
      await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: box.x, y: box.y, id: 1 }] });
      await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await until(() => rows.at(-1).paused === false, 'the run going on after the tap');
      assert.ok(rows.at(-1).currentPoints >= score);
    } finally {
      await browser.close();
    }
  }

  // --- storage refused (private browsing): defaults, and the hub says so once
  {
    const { browser, rows } = await phonePage(service, '?trace=console', {
      beforeLoad: "indexedDB.open = () => { throw new DOMException('refused', 'SecurityError'); };",
    });
    try {
      await until(() => rows.some((row) => row.message === REFUSED_NOTICE), 'the notice on the hub');
      const first = rows.findIndex((row) => row.message === REFUSED_NOTICE);
      assert.equal(rows[first].screen, 'select_character');
      assert.ok(rows.slice(0, first).every((row) => row.message === undefined), 'the notice is the first message');
    } finally {
      await browser.close();
    }
  }
  console.log('the page pauses and saves when hidden, waits for a tap, and says once that storage was refused');
} finally {
  service.stop();
  removeFolder(site);
}
