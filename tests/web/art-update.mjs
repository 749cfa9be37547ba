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

// Polls a condition of this script (not of the page) against a hang only.
async function within(ready, what) {
  for (const started = Date.now(); !ready();) {
    if (Date.now() - started > 120000) throw new Error(`no answer: ${what}`);
    await new Promise((wake) => setTimeout(wake, 100));
  }
}

const service = await startService(serverBinary, site);
try {
  const first = buildName();
  const browser = await launchBrowser();
  try {
    const { session } = browser;
    const activated = new Set();
    session.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
      for (const version of versions) if (version.status === 'activated') activated.add(version.versionId);
    });
    await session.send('ServiceWorker.enable');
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
    // The next start: with the old build's page gone the waiting worker takes over, which DevTools
    // reports; only then does the page come back.
    const activeBefore = [...activated];
    await session.send('Page.navigate', { url: 'about:blank' });
    await within(() => [...activated].some((id) => !activeBefore.includes(id)), 'the next build active');
    await session.send('Page.navigate', { url: `${service.origin}/art.html?next` });
    await session.until("location.search === '?next' && document.title === 'art done'", 'the art under the next build');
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
