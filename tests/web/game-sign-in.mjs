// The sign-in on a phone: after a run, the ranking tab opens the sign-in, whose fields are the page's
// own HTML inputs over the canvas (so a phone's keyboard and password manager work); touched and
// typed into like a player would, then sent: the service that serves the page takes the score and the
// hub shows its board with the nick. The password reaches neither the console nor the page's URL.
//   node --experimental-websocket game-sign-in.mjs RANKING_SERVER WEB_ROOT
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, startService } from './browser.mjs';
import { CONTROL, GamePage, onHub, playToGameOver, popups } from './game.mjs';

const EMAIL = 'runner@example.org';
const PASSWORD = 'zqx-Secret-7';
const NICK = 'Runner';

// The visible text inputs of the page, each with its kind and where it sits (CSS pixels).
const FIELDS = `[...document.querySelectorAll('input')].filter((input) => {
    const box = input.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(input).visibility !== 'hidden';
  }).map((input) => {
    const box = input.getBoundingClientRect();
    return { type: input.type, autocomplete: input.autocomplete, value: input.value,
             x: box.x + box.width / 2, y: box.y + box.height / 2 };
  })`;

function kindOf(field) {
  if (field.type === 'password') return 'password';
  if (field.type === 'email' || /email|username/.test(field.autocomplete)) return 'email';
  return 'nick';
}

const [serverBinary, webRoot] = process.argv.slice(2);
const service = await startService(serverBinary, webRoot);
const browser = await launchBrowser();
const game = new GamePage(browser.session);
try {
  await emulatePhone(browser.session);
  await game.open(`${service.origin}/index.html?seed=7&trace=console`);
  await game.row(onHub, 'the hub');
  await game.moreRows(5, 'the hub drawn');
  assert.deepEqual(await game.evaluate(FIELDS), [], 'no text field on the hub');
  await game.findCanvas();
  const { score } = await playToGameOver(game);
  await game.tap(CONTROL.btnBack);
  await game.row((row) => onHub(row) && row.select?.bestScore?.length > 0, 'the hub after the run');

  const opened = await game.tap(CONTROL.btnRanking);
  await game.row((row) => popups(row).includes('PopupSendRanking'), 'the sign-in', opened);
  const fields = await game.session.until(`(() => { const found = ${FIELDS}; return found.length === 3 && found; })()`,
    'three text fields over the canvas');
  assert.deepEqual(fields.map(kindOf).sort(), ['email', 'nick', 'password']);
  // Each field sits where the canvas draws it: inside the sign-in popup, in the middle of the canvas.
  for (const field of fields) {
    const design = { x: (field.x - game.canvas.x) / game.canvas.scaleX, y: (field.y - game.canvas.y) / game.canvas.scaleY };
    assert.ok(design.x > 200 && design.x < 620 && design.y > 120 && design.y < 320, JSON.stringify(design));
  }
  const typed = { email: EMAIL, password: PASSWORD, nick: NICK };
  for (const field of fields) {
    await game.tapPage(field);
    await game.session.until("document.activeElement?.tagName === 'INPUT'", 'the field focused by the touch');
    await game.session.send('Input.insertText', { text: typed[kindOf(field)] });
  }
  const filled = await game.evaluate(FIELDS);
  assert.deepEqual(filled.map((field) => field.value).sort(), [EMAIL, NICK, PASSWORD].sort());

  const sent = await game.tap(CONTROL.btnSend);
  const { row: board } = await game.row(
    (row) => onHub(row) && row.select?.ranking?.some((entry) => entry.nick === NICK), 'the board with the nick', sent);
  const entry = board.select.ranking.find((line) => line.nick === NICK);
  assert.equal(entry.score, String(score));
  assert.equal(entry.ranking, '1');
  assert.deepEqual(popups(board), []);
  assert.deepEqual(await game.evaluate(FIELDS), [], 'the fields left with the popup');
  assert.ok(!game.lines.some((line) => line.includes(PASSWORD)), 'the password is on the console');
  assert.ok(!(await game.evaluate('location.href')).includes(PASSWORD));
  console.log(`signed in through the page's fields, ${score} points on the service's board as ${NICK}`);
} finally {
  await browser.close();
  service.stop();
}
