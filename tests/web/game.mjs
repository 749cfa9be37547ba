// The game's own page in headless Chromium: its trace rows read off the console (`trace=console`),
// touches by the DevTools protocol's touch events at design coordinates, screenshots decoded. Every
// wait polls a condition under the harness's hang guard; nothing here measures time.
import assert from 'node:assert/strict';

import { within } from './browser.mjs';
import { decodePng, litRectangle } from './png.mjs';

export const HUB = 'select_character';
export const RUN = 'play_game';
const DESIGN_WIDTH = 800;
const DESIGN_HEIGHT = 480;
const POLL_MS = 50;

// Points well inside the controls a player touches, in design units (the 800 x 480 canvas).
export const CONTROL = {
  btnRun: { x: 672, y: 424 },
  btnRanking: { x: 318, y: 118 },
  btnContinue: { x: 610, y: 390 },
  btnJump: { x: 60, y: 420 },
  btnBack: { x: 293, y: 352 },
  btnSend: { x: 500, y: 343 },
  // Nothing reacts here on the hub: the empty best-score board.
  hubBoard: { x: 210, y: 300 },
};

// Before the page's own scripts: every AudioContext the page makes is kept where a test can read its
// state, the lost and restored events of WebGL are counted, and the moment of each console row is
// stamped on the page's own clock, so the order of paint and trace rows can be compared.
const WATCHERS = `(() => {
  window.__quib = { audio: [], contextLost: 0, contextRestored: 0, firstHubAt: null };
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = class extends Original {
      constructor(...args) { super(...args); window.__quib.audio.push(this); }
    };
  }
  addEventListener('webglcontextlost', () => { ++window.__quib.contextLost; }, true);
  addEventListener('webglcontextrestored', () => { ++window.__quib.contextRestored; }, true);
  const log = console.log.bind(console);
  console.log = (...args) => {
    if (window.__quib.firstHubAt === null && typeof args[0] === 'string' &&
        args[0].startsWith('trace ') && args[0].includes('"screen":"${HUB}"')) {
      window.__quib.firstHubAt = performance.now();
    }
    log(...args);
  };
})();`;

export class GamePage {
  constructor(session) {
    this.session = session;
    this.rows = [];
    this.lines = [];
    this.done = false;
    this.canvas = null;
    this.stale = new Set();
    this.contexts = new Set();
    session.on('Runtime.executionContextCreated', ({ context }) => this.contexts.add(context.id));
    session.on('Runtime.consoleAPICalled', ({ args, executionContextId }) => {
      // A row still on its way from the page before a reload is not the new page's.
      if (this.stale.has(executionContextId)) return;
      const text = args.map((arg) => arg.value ?? arg.description ?? '').join(' ');
      this.lines.push(text);
      if (text.startsWith('trace ')) this.rows.push(JSON.parse(text.slice(6)));
      else if (text === 'done') this.done = true;
    });
  }

  async open(url) {
    await this.session.send('Page.enable');
    await this.session.send('Runtime.enable');
    await this.session.send('Page.addScriptToEvaluateOnNewDocument', { source: WATCHERS });
    await this.session.send('Page.navigate', { url });
  }

  // A reload starts a new game: the rows and the found canvas are the new page's.
  async reload() {
    for (const id of this.contexts) this.stale.add(id);
    this.rows = [];
    this.lines = [];
    this.done = false;
    this.canvas = null;
    await this.session.send('Page.reload', { ignoreCache: false });
  }

  last() { return this.rows[this.rows.length - 1]; }

  // The first row from index `from` on that `test` accepts; waits for it.
  async row(test, what, from = 0) {
    return within((async () => {
      for (;;) {
        for (let at = from; at < this.rows.length; ++at) {
          if (test(this.rows[at])) return { row: this.rows[at], at };
        }
        from = Math.max(from, this.rows.length);
        await new Promise((wake) => setTimeout(wake, POLL_MS));
      }
    })(), what);
  }

  async consoleLine(pattern, what) {
    return within((async () => {
      for (;;) {
        const line = this.lines.find((text) => pattern.test(text));
        if (line) return line;
        await new Promise((wake) => setTimeout(wake, POLL_MS));
      }
    })(), what);
  }

  evaluate(expression) {
    return this.session.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })
      .then(({ result, exceptionDetails }) => {
        if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
        return result.value;
      });
  }

  async screenshot() {
    const { data } = await this.session.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  async picture() { return decodePng(await this.screenshot()); }

  // Screenshots until one passes `test`; returns it.
  async pictureUntil(test, what) {
    return within((async () => {
      for (;;) {
        const picture = await this.picture();
        if (test(picture)) return picture;
        await new Promise((wake) => setTimeout(wake, 100));
      }
    })(), what);
  }

  // Where the design canvas sits on the page, in CSS pixels: found from what is drawn (the lit area
  // between the bars), so the test does not take the game's own word for where its buttons are.
  async findCanvas() {
    const metrics = await this.session.send('Page.getLayoutMetrics');
    const cssWidth = metrics.cssLayoutViewport.clientWidth;
    const picture = await this.picture();
    const lit = litRectangle(picture);
    if (!lit) throw new Error('nothing drawn on the page');
    const ratio = picture.width / cssWidth;
    this.canvas = {
      x: lit.x / ratio, y: lit.y / ratio,
      scaleX: lit.width / ratio / DESIGN_WIDTH, scaleY: lit.height / ratio / DESIGN_HEIGHT,
    };
    return this.canvas;
  }

  async toPage(point) {
    const canvas = this.canvas ?? await this.findCanvas();
    return { x: canvas.x + point.x * canvas.scaleX, y: canvas.y + point.y * canvas.scaleY };
  }

  async touchStart(point, id = 1) {
    const at = await this.toPage(point);
    await this.session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...at, id }] });
  }

  async touchEnd() {
    await this.session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A finger down and up on a design point; returns the index of the next row after it.
  async tap(point) {
    await this.touchStart(point);
    await this.touchEnd();
    return this.rows.length;
  }

  // A finger down and up on a page point (CSS pixels), e.g. on an HTML field over the canvas.
  async tapPage(at) {
    await this.session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...at, id: 2 }] });
    await this.session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // The rows keep coming: at least `count` more than now.
  async moreRows(count, what) {
    const target = this.rows.length + count;
    return this.row(() => this.rows.length >= target, what, this.rows.length);
  }

  async audioStates() {
    return this.evaluate('window.__quib.audio.map((context) => context.state)');
  }
}

export function onHub(row) { return row.screen === HUB; }
export function popups(row) { return row.popups ?? []; }

const ACTION_RUNNING = 1;
const ACTION_JUMP = 2;
const RECORDED_AFTER = 90;  // the game-over popup's frames before it records the run

// From the hub: the run button touched and the run's notice (if shown) continued, until the hero
// runs. Returns the index of the row where it does.
export async function startRun(game) {
  const started = await game.tap(CONTROL.btnRun);
  const { row: firstRunRow, at } = await game.row((row) => row.screen === RUN, 'the run screen', started);
  let from = at;
  if (popups(firstRunRow).includes('PopupDesktopStart')) {
    await game.row((row) => row.screen === RUN, 'the notice drawn', at + 3);
    from = await game.tap(CONTROL.btnContinue);
  }
  const { at: running } = await game.row(
    (row) => row.hero?.currentAction === ACTION_RUNNING && row.hero.onGround && popups(row).length === 0,
    'the hero running', from);
  return running;
}

// A run started by touch, one jump made by a finger on the jump button while the hero runs, then no
// more input until the game over has recorded the run. Returns the run's points.
export async function playToGameOver(game) {
  const running = await startRun(game);
  // A jump counts only if it came after the finger went down.
  const pressedAt = Math.max(running + 1, game.rows.length);
  await game.touchStart(CONTROL.btnJump);
  const { row: jumping } = await game.row(
    (row) => row.hero?.currentAction === ACTION_JUMP && row.hero.currentSpeedY < 0, 'the jump', pressedAt);
  await game.touchEnd();
  assert.ok(jumping.hero.alive);
  const { row: over } = await game.row(
    (row) => popups(row).includes('Popup') && row.popup?.timeCount > RECORDED_AFTER, 'the game over recorded', pressedAt);
  assert.equal(over.hero.alive, false);
  console.log(`run started and jumped by touch, game over with ${over.currentPoints} points`);
  return { score: over.currentPoints };
}
