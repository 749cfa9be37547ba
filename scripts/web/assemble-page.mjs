// Puts the game's page together in OUT: index.html with the start image inside it, the page's script,
// the game's module (JS, wasm, data) from the web tree, a web app manifest and icons made from the
// game's own icon art. The service worker is written afterwards (service-worker.mjs), over all of it.
//   node scripts/web/assemble-page.mjs SITE OUT
// SITE is where the web tree built the game (build-web-tree/game-site).
import { execFileSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: assemble-page.mjs SITE OUT');
  process.exit(2);
}
const GAME_FILES = ['quib-tavlin.js', 'quib-tavlin.wasm', 'quib-tavlin.data'];
const ICON_ART = join(ROOT, 'assets', 'icons', 'quib-tavlin.svg');
const START_ART = join(ROOT, 'assets', 'art', 'MEDIA_BgStart.svg');
// The tile colour behind the icon where a launcher cuts it to its own shape (the icon's darkest tone).
const ICON_BACKGROUND = '#2a2140';
const scratch = mkdtempSync(join(tmpdir(), 'quib-page-'));

function run(command, args) {
  execFileSync(command, args, { stdio: ['ignore', 'ignore', 'inherit'] });
}

function rasterise(svgFile, pngFile, width, height) {
  run('rsvg-convert', ['--width', String(width), '--height', String(height), '--output', pngFile, svgFile]);
}

// A launcher may cut an icon to any shape inside the middle 80 %: the art is set inside that, on a
// tile of its own colour.
function maskableSvg() {
  const art = readFileSync(ICON_ART, 'utf8');
  const inner = art.replace(/^[\s\S]*?<svg\b[^>]*>/, '').replace(/<\/svg>\s*$/, '');
  const viewBox = (/viewBox="([^"]+)"/.exec(art) || [])[1] || '0 0 48 48';
  return `<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 100 100">` +
    `<rect width="100" height="100" fill="${ICON_BACKGROUND}"/>` +
    `<svg x="12" y="12" width="76" height="76" viewBox="${viewBox}">${inner}</svg></svg>`;
}

// The start image the page shows before the wasm has arrived: the art tool's file when it made one,
// else the start art rasterised here; WebP when the tools are there (a fraction of a PNG's bytes).
function startImage() {
  const made = ['start-1x.webp', 'start-1x.png', 'start.webp', 'start.png'].map((name) => join(out, name))
    .find((file) => existsSync(file));
  let file = made;
  if (!file) {
    file = join(scratch, 'start.png');
    rasterise(START_ART, file, 800, 480);
  }
  if (file.endsWith('.png')) {
    const webp = join(scratch, 'start.webp');
    try {
      run('cwebp', ['-quiet', '-q', '82', file, '-o', webp]);
      file = webp;
    } catch {
      // PNG it is.
    }
  }
  const type = file.endsWith('.webp') ? 'image/webp' : 'image/png';
  return `data:${type};base64,${readFileSync(file).toString('base64')}`;
}

mkdirSync(join(out, 'icons'), { recursive: true });
const missing = GAME_FILES.filter((name) => name !== 'quib-tavlin.data' && !existsSync(join(site, name)));
if (missing.length > 0) {
  console.log(`assemble-page: the game is not built in ${site} (no ${missing.join(', ')}): the page is made without it`);
}
// The module and whatever else the game's build put beside it; its own bare page gives way to this one.
if (existsSync(site)) {
  cpSync(site, out, { recursive: true, filter: (from) => from !== join(site, 'index.html') });
}
const sizeOf = (name) => (existsSync(join(out, name)) ? statSync(join(out, name)).size : 0);

rasterise(ICON_ART, join(out, 'icons', 'icon-192.png'), 192, 192);
rasterise(ICON_ART, join(out, 'icons', 'icon-512.png'), 512, 512);
const maskable = join(scratch, 'maskable.svg');
writeFileSync(maskable, maskableSvg());
rasterise(maskable, join(out, 'icons', 'icon-maskable-512.png'), 512, 512);
// iOS rounds the corners itself and shows transparency as black: the full tile.
rasterise(maskable, join(out, 'icons', 'apple-touch-icon.png'), 180, 180);

const manifest = {
  name: 'Quib Tavlin',
  short_name: 'Quib Tavlin',
  description: 'A side-scrolling endless runner.',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  background_color: '#000000',
  theme_color: '#000000',
  icons: [
    { src: 'icons/icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
    { src: 'icons/icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any' },
    { src: 'icons/icon-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
  ],
};
writeFileSync(join(out, 'manifest.webmanifest'), `${JSON.stringify(manifest, null, 2)}\n`);

copyFileSync(join(ROOT, 'web', 'page', 'page.js'), join(out, 'page.js'));
const buildInfo = { wasmBytes: sizeOf('quib-tavlin.wasm'), dataBytes: sizeOf('quib-tavlin.data') };
const html = readFileSync(join(ROOT, 'web', 'page', 'index.html'), 'utf8')
  .replace('@START_IMAGE@', startImage())
  .replace('@BUILD_INFO@', JSON.stringify(buildInfo));
writeFileSync(join(out, 'index.html'), html);
rmSync(scratch, { recursive: true, force: true });
console.log(`assemble-page: ${out}/index.html (${html.length} bytes with the start image), manifest, 4 icons`);
