// Headless Chromium driven over the DevTools protocol, for the web tests: a phone's screen and touch,
// pages loaded from the real service on loopback. Every wait has an upper bound that only guards
// against a hang; no test asserts how long anything took.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
export { removeFolder };
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const HANG_GUARD_MS = 120000;

// Chromium's helper processes may still be writing the profile for a moment after the browser ends:
// removal is retried, and a folder left in the temporary directory fails nothing.
function removeFolder(folder) {
  try {
    rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.warn(`left ${folder}: ${error.message}`);
  }
}

function within(promise, what) {
  let timer;
  const guard = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer: ${what}`)), HANG_GUARD_MS);
  });
  return Promise.race([promise, guard]).finally(() => clearTimeout(timer));
}

function lineMatching(stream, pattern, what) {
  return within(new Promise((resolve) => {
    const lines = createInterface({ input: stream });
    lines.on('line', (line) => {
      const found = line.match(pattern);
      if (found) {
        lines.close();
        resolve(found);
      }
    });
  }), what);
}

// The leaderboard service serving `webRoot` on a free loopback port.
export async function startService(serverBinary, webRoot) {
  const dataDir = mkdtempSync(join(tmpdir(), 'quib-web-service-'));
  const child = spawn(serverBinary, ['--listen', '127.0.0.1:0', '--db', join(dataDir, 'ranking.sqlite3'),
    '--web-root', webRoot, '--hash-cost', 'interactive'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let port;
  try {
    [, port] = await lineMatching(child.stderr, /:(\d+) with database/, 'the service to listen');
  } catch (error) {
    child.kill('SIGKILL');  // a service that never said where it listens is not left running
    removeFolder(dataDir);
    throw error;
  }
  child.stderr.resume();
  return {
    origin: `http://127.0.0.1:${port}`,
    stop() {
      child.kill('SIGTERM');
      removeFolder(dataDir);
    },
  };
}

class Session {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    socket.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      if (message.id && this.waiting.has(message.id)) {
        const { resolve, reject } = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    });
  }
  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return within(new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject })), method);
  }
  on(method, listener) {
    this.listeners.push((message) => { if (message.method === method) listener(message.params); });
  }
  // Evaluates `expression` in the page until it is truthy; returns its value.
  async until(expression, what) {
    return within((async () => {
      for (;;) {
        const { result } = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
        if (result.value) return result.value;
        await new Promise((wake) => setTimeout(wake, 100));
      }
    })(), what);
  }
}

// A phone in landscape: 915 x 412 CSS pixels at device pixel ratio 2, touch, an Android browser.
export const PHONE = {
  width: 915, height: 412, deviceScaleFactor: 2, mobile: true,
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/120.0.0.0 Mobile Safari/537.36',
};

// Chromium with a profile of its own (kept across launches when `profile` is given).
export async function launchBrowser({ profile } = {}) {
  const profileDir = profile ?? mkdtempSync(join(tmpdir(), 'quib-web-profile-'));
  const child = spawn('chromium', ['--headless=new', '--no-sandbox', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--no-first-run', '--no-default-browser-check', '--remote-debugging-port=0',
    `--user-data-dir=${profileDir}`, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let browserUrl;
  try {
    [, browserUrl] = await lineMatching(child.stderr, /DevTools listening on (ws:\/\/\S+)/, 'chromium to start');
  } catch (error) {
    child.kill('SIGKILL');
    if (!profile) removeFolder(profileDir);
    throw error;
  }
  child.stderr.resume();
  const port = new URL(browserUrl).port;
  const targets = await within(fetch(`http://127.0.0.1:${port}/json/list`).then((r) => r.json()), 'the page list');
  const page = targets.find((target) => target.type === 'page');
  const connect = async (target) => {
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    await within(new Promise((resolve, reject) => {
      socket.addEventListener('open', resolve);
      socket.addEventListener('error', reject);
    }), 'the page socket');
    sockets.push(socket);
    return new Session(socket);
  };
  const sockets = [];
  const session = await connect(page);
  const closed = new Promise((resolve) => child.on('exit', resolve));
  return {
    session,
    // Another tab of the same browser (same profile, same origin's storage and locks).
    async newTab() {
      const target = await within(fetch(`http://127.0.0.1:${port}/json/new?about:blank`, { method: 'PUT' })
        .then((r) => r.json()), 'a new tab');
      return connect(target);
    },
    async close() {
      for (const socket of sockets) socket.close();
      child.kill('SIGTERM');
      await within(closed, 'chromium to end');
      if (!profile) removeFolder(profileDir);
    },
  };
}

export async function emulatePhone(session, device = PHONE) {
  await session.send('Emulation.setDeviceMetricsOverride', {
    width: device.width, height: device.height, deviceScaleFactor: device.deviceScaleFactor, mobile: device.mobile,
    screenOrientation: { type: device.width > device.height ? 'landscapePrimary' : 'portraitPrimary', angle: 90 },
  });
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await session.send('Emulation.setUserAgentOverride', { userAgent: device.userAgent, platform: 'Linux armv8l' });
}

export async function open(session, url) {
  await session.send('Page.enable');
  await session.send('Runtime.enable');
  await session.send('Page.navigate', { url });
}

const WORKER_SCRIPT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'scripts', 'web', 'service-worker.mjs');

// Writes the service worker of the web root `site` for the files it holds now; returns the build's name.
export function writeWorker(site) {
  return /build (\w+)/.exec(execFileSync('node', [WORKER_SCRIPT, site], { encoding: 'utf8' }))[1];
}

// A page expression, true once the worker of build `name` is installed (waiting or active) with its cache.
export const workerInstalled = (name) => `caches.has('quib-tavlin-${name}').then((has) => has &&
  navigator.serviceWorker.getRegistration().then((r) => r && (r.waiting || r.active) &&
    (r.waiting || r.active).state !== 'installing'))`;
