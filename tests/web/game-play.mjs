// A player's first session on a phone, in order: the start image is on the page before the game's
// code has arrived, then the hub; no sound until the first tap, music after it; a run started and a
// jump made by touching the buttons; the game over; the run's score on the hub, and still there
// after a reload.
//   node --experimental-websocket game-play.mjs RANKING_SERVER WEB_ROOT
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, startService, within } from './browser.mjs';
import { CONTROL, GamePage, HUB, RUN, onHub, playToGameOver, popups } from './game.mjs';
import { colourCount, differingShare } from './png.mjs';

const [serverBinary, webRoot] = process.argv.slice(2);
const service = await startService(serverBinary, webRoot);
const browser = await launchBrowser();
const { session } = browser;
const game = new GamePage(session);
try {
  await emulatePhone(session);

  // The game's code is held back at the network: what the page shows meanwhile is its own HTML.
  await session.send('Fetch.enable', { patterns: [{ urlPattern: '*.wasm*', requestStage: 'Request' }] });
  const held = new Promise((resolve) => session.on('Fetch.requestPaused', resolve));
  await game.open(`${service.origin}/index.html?seed=7&trace=console`);
  const { requestId } = await within(held, 'the request for the game code');
  const startPicture = await game.pictureUntil((picture) => colourCount(picture) > 64, 'the start image on the page');
  assert.equal(game.rows.length, 0, 'no game frame before its code arrived');
  await session.send('Fetch.continueRequest', { requestId });
  await session.send('Fetch.disable');

  const { row: firstHub } = await game.row(onHub, 'the hub');
  assert.deepEqual(popups(firstHub), []);
  const paintedFirst = await game.evaluate(
    "performance.getEntriesByType('paint').find((entry) => entry.name === 'first-contentful-paint')?.startTime < " +
    'window.__quib.firstHubAt');
  assert.equal(paintedFirst, true, 'the first paint came before the first hub frame');
  await game.moreRows(5, 'the hub drawn');
  const hubPicture = await game.picture();
  assert.ok(differingShare(startPicture, hubPicture) > 0.2, 'the hub replaced the start image');
  console.log('start image, then the hub');

  // Sound waits for the player: nothing may play before a gesture.
  const before = await game.audioStates();
  assert.ok(!before.includes('running'), `audio before any gesture: ${before}`);
  await game.findCanvas();
  const afterTap = await game.tap(CONTROL.hubBoard);
  await within((async () => {
    while (!(await game.audioStates()).includes('running')) await new Promise((wake) => setTimeout(wake, 100));
  })(), 'audio running after the first tap');
  const { row: musicRow } = await game.row((row) => row.music?.playing === true, 'music after the tap', afterTap);
  assert.equal(musicRow.screen, HUB);
  console.log(`music after the first tap (audio ${before.join(',') || 'none'} -> running)`);

  // The tap may have made the page full screen: the canvas is looked for again.
  await game.findCanvas();
  const { score } = await playToGameOver(game);
  assert.ok(score > 0, 'the run scored');

  await game.tap(CONTROL.btnBack);
  const { row: hubAfterRun } = await game.row((row) => onHub(row) && row.select?.bestScore?.length > 0, 'the hub after the run');
  assert.equal(hubAfterRun.select.bestScore[0].score, String(score));
  console.log(`game over with ${score} points, on the hub as the best score`);

  await game.reload();
  const { row: reloaded } = await game.row(onHub, 'the hub after a reload');
  assert.equal(reloaded.select.bestScore.length, 1, JSON.stringify(reloaded.select));
  assert.equal(reloaded.select.bestScore[0].score, String(score));
  assert.ok(!game.rows.some((row) => row.screen === RUN), 'the reload starts on the hub');
  console.log('best score still on the hub after a reload');
} finally {
  await browser.close();
  service.stop();
}
