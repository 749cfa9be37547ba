// Screenshots of the game's page as a phone and a tablet show it, from headless Chromium: the hub and a
// run (the built-in player playing) at 915 x 412 and 1180 x 820 in landscape, and the phone held
// upright (412 x 915), where the page asks the player to turn it.
//   node --experimental-websocket scripts/web/screenshots.mjs RANKING_SERVER WEB_ROOT OUT_DIR
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { PHONE, PHONE_PORTRAIT, TABLET, emulatePhone, launchBrowser, startService } from '../../tests/web/browser.mjs';
import { GamePage, onHub, startRun } from '../../tests/web/game.mjs';

const [serverBinary, webRoot, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: screenshots.mjs RANKING_SERVER WEB_ROOT OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const service = await startService(serverBinary, webRoot);

async function shoot(device, name, { run = false } = {}) {
  const browser = await launchBrowser();
  try {
    await emulatePhone(browser.session, device);
    const game = new GamePage(browser.session);
    await game.open(`${service.origin}/index.html?seed=7&trace=console${run ? '&autoplay' : ''}`);
    if (device.height > device.width) {
      // Upright, the page may hold the game back until the device is turned: its own picture is the shot.
      await game.session.until("document.readyState === 'complete'", 'the page');
      await game.moreRows(30, 'frames under the prompt').catch(() => {});
    } else {
      await game.row(onHub, 'the hub');
      await game.moreRows(10, 'the hub drawn');
    }
    if (run) {
      await game.findCanvas();
      await startRun(game);
      await game.moreRows(150, 'the run under way');
    }
    const file = join(outDir, `${name}.png`);
    writeFileSync(file, await game.screenshot());
    console.log(`${file}: ${device.width} x ${device.height} CSS pixels at ${device.deviceScaleFactor}x`);
  } finally {
    await browser.close();
  }
}

try {
  await shoot(PHONE, 'phone-915x412-hub');
  await shoot(PHONE, 'phone-915x412-run', { run: true });
  await shoot(TABLET, 'tablet-1180x820-hub');
  await shoot(TABLET, 'tablet-1180x820-run', { run: true });
  await shoot(PHONE_PORTRAIT, 'phone-412x915-portrait-prompt');
} finally {
  service.stop();
}
