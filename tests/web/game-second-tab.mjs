// One tab plays at a time: a second tab of the game in the same browser says the game is open
// elsewhere and plays nothing, while the first tab's game goes on.
//   node --experimental-websocket game-second-tab.mjs RANKING_SERVER WEB_ROOT
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, startService, within } from './browser.mjs';
import { GamePage, onHub } from './game.mjs';

const [serverBinary, webRoot] = process.argv.slice(2);
const service = await startService(serverBinary, webRoot);
const browser = await launchBrowser();
const first = new GamePage(browser.session);
try {
  await emulatePhone(browser.session);
  const url = `${service.origin}/index.html?seed=7&trace=console`;
  await first.open(url);
  await first.row(onHub, 'the first tab on the hub');

  const secondSession = await browser.newTab();
  await emulatePhone(secondSession);
  const second = new GamePage(secondSession);
  await second.open(url);
  const ELSEWHERE = /another tab|elsewhere/i;
  const said = await within((async () => {
    for (;;) {
      const text = await second.evaluate("document.body?.innerText ?? ''");
      const line = text.split('\n').find((part) => ELSEWHERE.test(part)) ??
        second.rows.map((row) => row.message ?? '').find((message) => ELSEWHERE.test(message));
      if (line) return line;
      await new Promise((wake) => setTimeout(wake, 100));
    }
  })(), 'the second tab saying the game is open elsewhere');
  console.log(`second tab: ${said.trim()}`);
  assert.ok(!second.rows.some(onHub), 'the second tab plays');

  // A tab in the background draws no frames: the first tab comes to the front again.
  await browser.session.send('Page.bringToFront');
  await first.moreRows(10, 'the first tab going on');
  assert.ok(onHub(first.last()));
  console.log('second tab refused, the first plays on');
} finally {
  await browser.close();
  service.stop();
}
