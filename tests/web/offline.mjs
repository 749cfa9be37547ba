// The page works offline: after a first start has installed the service worker, the service that
// served the page goes away, and a reload still starts the page from the worker's cache, with its
// local store.
//   node --experimental-websocket offline.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, open, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
const service = await startService(serverBinary, site);
const browser = await launchBrowser();
const titled = "document.title.startsWith('launches=') && document.title";
let serviceRunning = true;
try {
  await emulatePhone(browser.session);
  await open(browser.session, `${service.origin}/index.html?seed=7`);
  assert.equal(await browser.session.until(titled, 'first start'), 'launches=1 nick=none store=read');
  await browser.session.until(
    "navigator.serviceWorker.ready.then(() => caches.keys()).then((names) => names.some((n) => n.startsWith('quib-tavlin-')))",
    'the worker to be ready');

  service.stop();
  serviceRunning = false;
  await browser.session.send('Page.reload');
  assert.equal(await browser.session.until(titled, 'offline start'), 'launches=2 nick=Quib \u00e9 store=read');
  const fromWorker = await browser.session.until('navigator.serviceWorker.controller !== null ? "yes" : "no"', 'control');
  assert.equal(fromWorker, 'yes');
  console.log('second start offline');
} finally {
  await browser.close();
  if (serviceRunning) service.stop();
}
