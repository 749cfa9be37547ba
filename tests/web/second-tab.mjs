// One tab plays at a time: while a first tab of the probe page is open, a second tab of the same
// browser reads nothing and keeps nothing, and says so; the first tab's store is untouched by it.
//   node --experimental-websocket second-tab.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, open, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
const service = await startService(serverBinary, site);
const browser = await launchBrowser();
const titled = "document.title.startsWith('launches=') && document.title";
try {
  await emulatePhone(browser.session);
  await open(browser.session, `${service.origin}/index.html`);
  assert.equal(await browser.session.until(titled, 'first tab'), 'launches=1 nick=none store=read');

  const second = await browser.newTab();
  await open(second, `${service.origin}/index.html`);
  assert.equal(await second.until(titled, 'second tab'), 'launches=1 nick=none store=elsewhere');

  // The first tab still owns the store: a reload of it reads its own last save.
  await browser.session.send('Page.reload');
  assert.equal(await browser.session.until(titled, 'first tab again'), 'launches=2 nick=Quib \u00e9 store=read');
  console.log('second tab refused');
} finally {
  await browser.close();
  service.stop();
}
