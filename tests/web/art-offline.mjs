// The service worker keeps the art a device draws, and only that: the sheets of other scales are never
// downloaded, and the page's art still loads offline from the worker's cache.
//   node --experimental-websocket art-offline.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, open, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
const cachedPaths = `caches.keys().then((names) => Promise.all(names.filter((n) => n.startsWith('quib-tavlin-'))
  .map((n) => caches.open(n).then((cache) => cache.keys())))).then((lists) => lists.flat().map((r) => new URL(r.url).pathname))`;
const service = await startService(serverBinary, site);
const browser = await launchBrowser();
let serviceRunning = true;
try {
  const { session } = browser;
  await emulatePhone(session);
  const fetched = [];
  await session.send('Network.enable');
  session.on('Network.requestWillBeSent', ({ request }) => fetched.push(new URL(request.url).pathname));
  // A page of the site installs the worker; the art page is then under its control.
  await open(session, `${service.origin}/index.html`);
  await session.until("navigator.serviceWorker.ready.then(() => caches.keys()).then((n) => n.some((c) => c.startsWith('quib-tavlin-')))",
    'the worker to be ready');
  await session.send('Page.navigate', { url: `${service.origin}/art.html` });
  const first = await session.until("document.title === 'art done' && navigator.serviceWorker.controller && window.quibArtReport", 'the art');
  assert.equal(first.scale, 2);
  // The page's own fetches and the worker's precaching: no 1x sheet among them.
  assert.deepEqual(fetched.filter((path) => path.startsWith('/art/1/')), []);
  const cached = await session.until(`${cachedPaths}.then((paths) => paths.some((p) => p.startsWith('/art/2/')) && paths)`, 'sheets kept');
  assert.deepEqual(cached.filter((path) => path.startsWith('/art/1/')), []);
  assert.ok(cached.includes('/art/index.txt'));

  service.stop();
  serviceRunning = false;
  await session.send('Page.reload');
  await session.until("document.title === 'waiting' || document.title === 'art done'", 'the reload');
  const offline = await session.until("document.title === 'art done' && window.quibArtReport", 'the art offline');
  assert.equal(offline.scale, 2);
  for (const symbol of offline.symbols.filter((s) => s.name !== 'MEDIA_NotInThePack')) {
    assert.equal(symbol.error, undefined, `${symbol.name} offline: ${symbol.error}`);
  }
  console.log('only the scale in use downloaded and kept; the art loads offline');
} finally {
  await browser.close();
  if (serviceRunning) service.stop();
}
