// The game's page driven through its query string, as a scripted desktop run is driven through its
// command line: with trace=console every rule frame's trace row reaches the console as `trace <row>`,
// in order, then `done` once `frames` rule frames have run, and nothing after it. The rows of a
// scripted fixed-step run through the hub into a run are the rows the desktop binary writes for the
// same script; a run on the display's own clock ends the same way. An option the page cannot honour,
// a bad value or a script the page cannot fetch shows the desktop's one line on the page and starts
// nothing.
//   node --experimental-websocket game-trace.mjs RANKING_SERVER GAME_SITE NATIVE_GAME
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { launchBrowser, open, removeFolder, startService } from './browser.mjs';

const [serverBinary, gameSite, nativeArgument] = process.argv.slice(2);
const nativeGame = resolve(nativeArgument);
const FRAMES = 60;
// Through the hub (the hero picker opened and closed) into a run.
const SCRIPT = '5 tap @btnChar\n15 tap @btnClose\n40 tap @btnRun\n';
const QUERY = `?seed=7&fixed-step&autoplay&frames=${FRAMES}&trace=console&input=hub-and-run.txt`;

// A web root of its own: the built page plus the script the query names.
const site = mkdtempSync(join(tmpdir(), 'quib-web-game-'));
cpSync(gameSite, site, { recursive: true });
writeFileSync(join(site, 'hub-and-run.txt'), SCRIPT);

function nativeTrace() {
  const work = mkdtempSync(join(tmpdir(), 'quib-web-native-'));
  try {
    writeFileSync(join(work, 'script.txt'), SCRIPT);
    const run = spawnSync(nativeGame, ['--headless', '--data-dir', join(work, 'data'), '--seed', '7', '--fixed-step',
      '--autoplay', '--frames', String(FRAMES), '--input', join(work, 'script.txt'), '--trace', join(work, 'trace.jsonl')],
      { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    return readFileSync(join(work, 'trace.jsonl'), 'utf8').trim().split('\n');
  } finally {
    removeFolder(work);
  }
}

function nativeRefusal(args, cwd = undefined) {
  const run = spawnSync(nativeGame, ['--headless', ...args], { encoding: 'utf8', cwd });
  assert.notEqual(run.status, 0);
  return run.stderr.trim();
}

const HANG_GUARD_MS = 120000;

// Resolves once `ready()` holds; polls, and gives up only against a hang.
async function until(ready, what) {
  for (const started = Date.now(); !ready();) {
    if (Date.now() - started > HANG_GUARD_MS) throw new Error(`no answer: ${what}`);
    await new Promise((wake) => setTimeout(wake, 100));
  }
}

// One page load: its console lines once it has said `done`, or the line it shows when it refuses.
async function loadPage(service, query, { refused = false } = {}) {
  const browser = await launchBrowser();
  try {
    const lines = [];
    browser.session.on('Runtime.consoleAPICalled', (call) => {
      lines.push(call.args.map((arg) => arg.value ?? arg.description).join(' '));
    });
    await open(browser.session, `${service.origin}/index.html${query}`);
    if (refused) {
      const shown = await browser.session.until("document.getElementById('quib-message')?.textContent", query);
      return { lines, shown };
    }
    await until(() => lines.includes('done'), `done for ${query}`);
    // Anything the page still writes after done would be a frame too many: give it a few frames.
    await browser.session.send('Runtime.evaluate', {
      expression: 'new Promise((settled) => { let n = 0; const next = () => (++n < 10 ? requestAnimationFrame(next) : settled(true)); next(); })',
      awaitPromise: true,
    });
    return { lines: [...lines] };
  } finally {
    await browser.close();
  }
}

const service = await startService(serverBinary, site);
try {
  const { lines } = await loadPage(service, QUERY);
  const traced = lines.filter((line) => line.startsWith('trace '));
  const rows = traced.map((line) => JSON.parse(line.slice('trace '.length)));
  assert.deepEqual(rows.map((row) => row.frame), Array.from({ length: FRAMES }, (_, i) => i + 1),
    'one row per rule frame, in order');
  assert.equal(lines.indexOf('done'), lines.length - 1, 'done comes last, once');
  assert.ok(lines.indexOf('done') > lines.indexOf(traced.at(-1)), 'done after the last row');
  assert.equal(rows[0].screen, 'select_character', 'the first rule frame is on the hub');
  assert.equal(rows.at(-1).screen, 'play_game', 'the script took the page into a run');

  // The same script on the desktop: the same rows, frame by frame.
  const desktop = nativeTrace();
  assert.equal(desktop.length, FRAMES);
  desktop.forEach((row, index) => assert.deepEqual(rows[index], JSON.parse(row), `frame ${index + 1}`));

  // On the display's own clock (no fixed-step) the rows and done come the same way.
  const realTime = await loadPage(service, '?frames=20&trace=console');
  assert.deepEqual(realTime.lines.filter((line) => line.startsWith('trace '))
    .map((line) => JSON.parse(line.slice('trace '.length)).frame), Array.from({ length: 20 }, (_, i) => i + 1));
  assert.equal(realTime.lines.at(-1), 'done');

  // Refused, with the desktop's words: an option without meaning in a page, and a bad value that the
  // desktop's own parser judges.
  const desktopOnly = await loadPage(service, '?data-dir=saves&trace=console', { refused: true });
  assert.equal(desktopOnly.shown, 'quib-tavlin: option --data-dir is not available in the browser');
  const badValue = await loadPage(service, '?frames=lots', { refused: true });
  assert.ok(nativeRefusal(['--frames', 'lots']).startsWith(badValue.shown), badValue.shown);
  assert.match(badValue.shown, /^quib-tavlin: .*frames/);
  // A script the page cannot fetch is the desktop's unreadable file, named as the query names it.
  const missing = await loadPage(service, '?input=no-such-script.txt&trace=console', { refused: true });
  assert.equal(missing.shown, nativeRefusal(['--input', 'no-such-script.txt'], site));
  for (const refusal of [desktopOnly, badValue, missing]) {
    assert.ok(!refusal.lines.some((line) => line.startsWith('trace ') || line === 'done'), 'nothing ran');
  }
  console.log(`page traced ${FRAMES} frames as the desktop does, then done; refusals shown on the page`);
} finally {
  service.stop();
  removeFolder(site);
}
