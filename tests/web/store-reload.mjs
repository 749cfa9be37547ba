// The local store in a real browser: the probe page counts its launches in IndexedDB. Opened, then
// reloaded, then opened again by a new browser on the same profile, the count must be 1, 2, 3, and
// the last of two saves queued back to back must be the one that is read.
//   node --experimental-websocket store-reload.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { emulatePhone, launchBrowser, open, removeFolder, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
const service = await startService(serverBinary, site);
const profile = mkdtempSync(join(tmpdir(), 'quib-web-store-'));
try {
  let browser = await launchBrowser({ profile });
  await emulatePhone(browser.session);
  await open(browser.session, `${service.origin}/index.html`);
  const first = await browser.session.until("document.title.startsWith('launches=') && document.title", 'first');
  assert.equal(first, 'launches=1 nick=none store=read');

  await browser.session.send('Page.reload');
  const second = await browser.session.until("document.title.startsWith('launches=') && document.title", 'reload');
  assert.equal(second, 'launches=2 nick=Quib \u00e9 store=read');
  await browser.close();

  browser = await launchBrowser({ profile });
  await open(browser.session, `${service.origin}/index.html`);
  const third = await browser.session.until("document.title.startsWith('launches=') && document.title", 'relaunch');
  assert.equal(third, 'launches=3 nick=Quib \u00e9 store=read');
  await browser.close();
  console.log('store survives reload and relaunch');
} finally {
  service.stop();
  removeFolder(profile);
}
