// Which device the page sees: emulated as the Android phone of the tests it must say Android and
// mobile; the same browser without emulation is a desktop.
//   node --experimental-websocket device.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, open, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
const service = await startService(serverBinary, site);
const titled = "document.title.startsWith('os=') && document.title";
try {
  const desktop = await launchBrowser();
  try {
    await open(desktop.session, `${service.origin}/device.html`);
    assert.equal(await desktop.session.until(titled, 'desktop'), 'os=WEB desktop mobile=0');
  } finally {
    await desktop.close();
  }
  const phone = await launchBrowser();
  try {
    await emulatePhone(phone.session);
    await open(phone.session, `${service.origin}/device.html`);
    assert.equal(await phone.session.until(titled, 'phone'), 'os=AND 14 web mobile=1');
  } finally {
    await phone.close();
  }
  console.log('device told apart');
} finally {
  service.stop();
}
