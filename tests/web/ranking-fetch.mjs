// The leaderboard client in a real browser: the probe page sends a score to its own origin's
// /ranking.php (the real service, which also serves the page), reads the table back with the nick in
// it, and a request to a port nobody listens on ends as failed.
//   node --experimental-websocket ranking-fetch.mjs RANKING_SERVER PROBE_SITE
import assert from 'node:assert/strict';

import { emulatePhone, launchBrowser, open, startService } from './browser.mjs';

const [serverBinary, site] = process.argv.slice(2);
const service = await startService(serverBinary, site);
const browser = await launchBrowser();
try {
  await emulatePhone(browser.session);
  await open(browser.session, `${service.origin}/ranking.html`);
  const outcome = await browser.session.until("document.title.startsWith('sent=') && document.title", 'the probe');
  assert.equal(outcome, 'sent=true fetched=true,has-nick unreachable=failed');
  console.log('leaderboard reached through fetch');
} finally {
  await browser.close();
  service.stop();
}
