// A new build's service worker keeps the new build's files, never a copy of the old build that the
// browser's HTTP cache still holds under the same name (the service lets it keep files an hour).
//   node --experimental-websocket worker-update.mjs RANKING_SERVER PAGE_SITE
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchBrowser, open, removeFolder, startService, workerInstalled, writeWorker } from './browser.mjs';

const [serverBinary, pageSite] = process.argv.slice(2);
const site = mkdtempSync(join(tmpdir(), 'quib-web-worker-'));
cpSync(pageSite, site, { recursive: true });
const buildName = () => writeWorker(site);

const service = await startService(serverBinary, site);
try {
  const first = buildName();
  const browser = await launchBrowser();
  try {
    const { session } = browser;
    await open(session, `${service.origin}/index.html`);
    await session.until(`navigator.serviceWorker.ready.then(() => caches.has('quib-tavlin-${first}'))`, 'the first build kept');

    // The next build changes one file; the page's HTTP cache still holds the old one.
    appendFileSync(join(site, 'page.js'), '\n// the next build\n');
    const second = buildName();
    assert.notEqual(second, first);
    await session.send('Page.reload', { ignoreCache: false });
    await session.until(workerInstalled(second), 'the next build installed');
    const kept = await session.until(`caches.open('quib-tavlin-${second}')
      .then((cache) => cache.match('page.js')).then((r) => r && r.text())`, "the next build's page.js");
    assert.ok(kept.endsWith('// the next build\n'), "the new build's cache holds the new page.js");
  } finally {
    await browser.close();
  }
  console.log('a new build keeps its own files, whatever the HTTP cache holds');
} finally {
  service.stop();
  removeFolder(site);
}
