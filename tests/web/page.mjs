// The game's page on a phone, around a stand-in module with the sign-in's two fields: the fields are
// real input elements standing over the fields' place through the canvas's letterbox, typed text
// reaches the game and what the game takes off the overlay leaves the page; the browser's back
// stays on the page; held upright the page asks to turn the phone and the game is told it is in the
// background, as it is when the page is hidden.
//   node --experimental-websocket page.mjs RANKING_SERVER PAGE_SITE
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, open, PHONE, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
const service = await startService(serverBinary, site);

async function value(session, expression) {
  const { result } = await session.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  return result.value;
}

async function tap(session, x, y) {
  const point = [{ x, y, id: 0 }];
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Where a field at design (x, y, width, height) must stand on the page: the 800 x 480 canvas fitted
// into the canvas element with bars, as the game draws it.
const expectedBox = `(({ x, y, width, height }) => {
  const canvas = document.getElementById('canvas');
  const box = canvas.getBoundingClientRect();
  const scale = Math.min(canvas.width / 800, canvas.height / 480);
  const left = (canvas.width - 800 * scale) / 2, top = (canvas.height - 480 * scale) / 2;
  const perPixel = box.width / canvas.width;
  return { left: box.left + (left + x * scale) * perPixel, top: box.top + (top + y * scale) * perPixel,
           width: width * scale * perPixel, height: height * scale * perPixel };
})`;
const inputBox = (name) => `(() => {
  const input = document.querySelector('input[name=${name}]');
  if (!input || input.hidden) return null;
  const r = input.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height, type: input.type,
           autocomplete: input.autocomplete, maxLength: input.maxLength };
})()`;

function assertNear(actual, expected, what) {
  for (const key of ['left', 'top', 'width', 'height']) {
    assert.ok(Math.abs(actual[key] - expected[key]) <= 1.5, `${what} ${key}: ${actual[key]} vs ${expected[key]}`);
  }
}

try {
  const browser = await launchBrowser();
  try {
    const { session } = browser;
    await emulatePhone(session);
    // The device's own services, counted: the screen lock, full screen and the orientation lock.
    await session.send('Page.enable');
    await session.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      window.asked = { wakeLocks: 0, fullscreen: 0, landscape: 0 };
      Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request: async (type) => {
        if (type === 'screen') window.asked.wakeLocks += 1;
        const lock = new EventTarget();
        lock.release = async () => lock.dispatchEvent(new Event('release'));
        window.heldLock = lock;
        return lock;
      } } });
      Element.prototype.requestFullscreen = async function () { window.asked.fullscreen += 1; };
      Object.defineProperty(screen, 'orientation', { configurable: true, value: {
        type: 'landscape-primary', lock: async (to) => { if (to === 'landscape') window.asked.landscape += 1; } } });
    ` });
    await open(session, `${service.origin}/index.html`);
    await session.until('window.probe && window.probe.canvasWidth === 1830', 'the page probe to run');

    // The fields over the popup's places: e-mail at design (240, 160), password at (240, 210).
    const email = await session.until(inputBox('txtEmail'), 'the e-mail field on the page');
    assertNear(email, await value(session, `${expectedBox}({ x: 240, y: 160, width: 200, height: 30 })`), 'e-mail');
    assert.equal(email.type, 'email');
    assert.equal(email.autocomplete, 'username');
    assert.equal(email.maxLength, 50);
    const pass = await session.until(inputBox('txtPass'), 'the password field on the page');
    assertNear(pass, await value(session, `${expectedBox}({ x: 240, y: 210, width: 200, height: 30 })`), 'password');
    assert.equal(pass.type, 'password');
    assert.equal(pass.autocomplete, 'current-password');
    // The form is in the page, so a password manager sees a sign-in.
    assert.equal(await value(session, "document.querySelector('form#quib-fields input[type=password]') !== null"), true);

    // A touch on the field focuses it in the page and in the game; typed text reaches the game.
    await tap(session, email.left + email.width / 2, email.top + email.height / 2);
    await session.until('window.probe.emailFocused', 'the game to see the focus');
    await session.send('Input.insertText', { text: 'player@example.org' });
    await session.until("window.probe.email === 'player@example.org'", 'the typed address in the game');
    // Backspace is the field's, not taken by the game's keyboard handling.
    await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Backspace', code: 'Backspace',
      windowsVirtualKeyCode: 8 });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace', code: 'Backspace',
      windowsVirtualKeyCode: 8 });
    await session.until("window.probe.email === 'player@example.or'", 'backspace in the field');

    // The screen is kept awake; the first touch end asked for full screen and then landscape, once.
    assert.equal(await value(session, 'window.asked.wakeLocks'), 1);
    await session.until('window.asked.landscape === 1', 'landscape asked after full screen');
    assert.equal(await value(session, 'window.asked.fullscreen'), 1);
    await tap(session, 5, 5);
    assert.equal(await value(session, 'window.asked.fullscreen'), 1, 'asked at the first touch end only');

        // Taken off the overlay (a message over the sign-in): the inputs go, and come back with the text.
    await value(session, 'window.probeFieldsOff = true');
    await session.until(`${inputBox('txtEmail')} === null && !window.probe.emailFocused`, 'the fields to go');
    await value(session, 'window.probeFieldsOff = false');
    await session.until(inputBox('txtEmail'), 'the fields to come back');
    assert.equal(await value(session, "document.querySelector('input[name=txtEmail]').value"), 'player@example.or');

    // The browser's back (after a touch, as a player's would come) leaves the player on the page.
    // Back again and again: each time the page takes its entry back, so the player never leaves.
    for (let back = 1; back <= 3; back += 1) {
      const before = await session.send('Page.getNavigationHistory');
      assert.ok(before.currentIndex >= 1, `back ${back}: the page keeps an entry of its own to go back from`);
      await value(session, 'window.backMark = true');
      await session.send('Page.navigateToHistoryEntry', { entryId: before.entries[before.currentIndex - 1].id });
      await session.until('history.state && history.state.quibTavlin === true && window.backMark === true',
        `back ${back}: the entry taken back on the same page`);
      const after = await session.send('Page.getNavigationHistory');
      assert.equal(after.currentIndex, before.currentIndex, `back ${back}: the same place in the history`);
    }
    assert.equal(await value(session, 'typeof window.probe'), 'object', 'still the game page');

    // Hidden: the game hears it at once (a hidden page runs no frames), and again when shown.
    await value(session, 'window.heldLock.release()');
        const heard = await value(session, `(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
      return window.probeHeardNow;
    })()`);
    assert.equal(heard, -1, 'told within the event, before any frame');
    await session.until('window.probe.hidden === 1', 'the game told the page is hidden');
    await value(session, `(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
    })()`);
    await session.until('window.probe.shown === 1', 'the game told the page is back');
    // The browser let the screen lock go while hidden: it is taken again now.
    await session.until('window.asked.wakeLocks === 2', 'the screen kept awake again');

    // Upright: the prompt covers the page and the game counts as in the background until turned back.
    assert.equal(await value(session, "getComputedStyle(document.getElementById('turn')).display"), 'none');
    await emulatePhone(session, { ...PHONE, width: PHONE.height, height: PHONE.width });
    await session.until("getComputedStyle(document.getElementById('turn')).display === 'flex'", 'the turn prompt');
    await session.until('window.probe.hidden === 2', 'the game paused while upright');
    await emulatePhone(session);
    await session.until("getComputedStyle(document.getElementById('turn')).display === 'none'", 'the prompt gone');
    await session.until('window.probe.shown === 2', 'the game back in landscape');
  } finally {
    await browser.close();
  }
  console.log('page behaves on a phone');
} finally {
  service.stop();
}
