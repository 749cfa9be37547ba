// A new build's service worker keeps that build's art sheets when the page first fetches them, never an
// older build's copy the browser's HTTP cache still holds under the same name (the index of the new
// build would not match it).
//   node --experimental-websocket art-update.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchBrowser, open, removeFolder, startService, workerInstalled, writeWorker } from './browser.mjs';

const [serverBinary, probeSite] = process.argv.slice(2);
const SHEET = 'art/1/MEDIA_ItemPoint1-1.webp';
const site = mkdtempSync(join(tmpdir(), 'quib-web-art-update-'));
cpSync(probeSite, site, { recursive: true });
const buildName = () => writeWorker(site);
const keptLength = (build) => `caches.open('quib-tavlin-${build}').then((cache) => cache.match('${SHEET}'))
  .then((r) => r ? r.arrayBuffer().then((b) => b.byteLength) : 0)`;

const service = await startService(serverBinary, site);
try {
  const first = buildName();
  const browser = await launchBrowser();
  try {
    const { session } = browser;
    // A desktop-sized window draws the 1x art; the first build's worker keeps the sheet it fetched.
    await open(session, `${service.origin}/index.html`);
    await session.until(`navigator.serviceWorker.ready.then(() => caches.has('quib-tavlin-${first}'))`, 'the first build');
    await session.send('Page.navigate', { url: `${service.origin}/art.html` });
    await session.until("document.title === 'art done' && navigator.serviceWorker.controller !== null", 'the art');
    assert.ok(await session.until(keptLength(first), 'the first sheet kept') > 0);

    // The next build changes the sheet; the HTTP cache still holds the old one.
    appendFileSync(join(site, SHEET), Buffer.from([0]));
    const newLength = readFileSync(join(site, SHEET)).length;
    const second = buildName();
    assert.notEqual(second, first);
    await session.send('Page.reload', { ignoreCache: false });
    await session.until(workerInstalled(second), 'the next build installed');
    // Leaving the page lets the waiting worker take over at the next start.
    await session.send('Page.navigate', { url: 'about:blank' });
    await new Promise((wake) => setTimeout(wake, 500));
    await session.send('Page.navigate', { url: `${service.origin}/art.html` });
    await session.until(`document.title === 'art done' && navigator.serviceWorker.controller &&
      navigator.serviceWorker.controller.scriptURL.endsWith('sw.js') && caches.keys().then((k) => !k.includes('quib-tavlin-${first}'))`,
      'the art under the next build');
    assert.equal(await session.until(keptLength(second), "the next build's sheet kept"), newLength,
      "the new build's cache holds the new sheet");
  } finally {
    await browser.close();
  }
  console.log("a new build keeps its own art sheets, whatever the HTTP cache holds");
} finally {
  service.stop();
  removeFolder(site);
}
