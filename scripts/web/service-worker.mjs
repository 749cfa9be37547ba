// Writes DIR/sw.js: a service worker that keeps every file of the web build in a cache named after
// the build's content hash. The art's sheets, packed at several scales of which a device uses one, are
// kept as the page first fetches them, so a phone never downloads a scale it does not draw. A new build
// is a new cache: the browser installs the new worker beside the running one and it takes over at the
// next launch, never in the middle of a run (no skipWaiting). The leaderboard is never cached: offline, the game says it cannot reach it.
//   node scripts/web/service-worker.mjs DIR
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

const WORKER = 'sw.js';
const root = process.argv[2];
if (!root) {
  console.error('usage: service-worker.mjs DIR');
  process.exit(2);
}

function filesUnder(folder) {
  return readdirSync(folder).sort().flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

const build = createHash('sha256');
const files = [];
const digests = {};
for (const path of filesUnder(root)) {
  const name = relative(root, path).split(sep).join('/');
  // The worker itself, compressed twins (the server picks them) and the files the server would not
  // send stay out.
  if (name === WORKER || name.endsWith('.gz') || name.startsWith('.')) continue;
  const digest = createHash('sha256').update(readFileSync(path)).digest();
  build.update(name).update('\0').update(digest);
  files.push(name);
  digests[name] = digest.toString('hex');
}
if (digests['index.html']) digests['./'] = digests['index.html'];
const version = build.digest('hex').slice(0, 16);
// art/<scale>/...: fetched by the page at its own scale only.
const onFirstUse = (name) => /^art\/\d+\//.test(name);
const precached = files.filter((name) => !onFirstUse(name));
const lazy = files.filter(onFirstUse);

const source = `// Made by scripts/web/service-worker.mjs; build ${version}.
const CACHE = 'quib-tavlin-${version}';
const FILES = ${JSON.stringify(['./', ...precached])};
// Every file's SHA-256: the browser's HTTP cache may hold another build's copy of a name.
const DIGESTS = ${JSON.stringify(Object.fromEntries(['./', ...files].map((name) => [name, digests[name]])))};
// Kept once fetched; a new build's worker fetches them again at its own first use.
const ON_FIRST_USE = new Set(${JSON.stringify(lazy)});

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The page has just downloaded these files itself: what the browser's HTTP cache holds is taken when
// it is this build's, so a first start does not download the game twice; anything else comes from
// the network again.
async function keep(cache, name) {
  for (const mode of ['force-cache', 'reload']) {
    const response = await fetch(new Request(name, { cache: mode }));
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    if (await sha256(await response.clone().arrayBuffer()) === DIGESTS[name]) return cache.put(name, response);
  }
  // The service has another build by now: this worker is not installed, the next start tries again.
  throw new Error(name + ' is not the file of build ${version}');
}

// A sheet the page asks for at its first use: kept only when it is this build's (an hour-old copy in the
// HTTP cache may be another build's, which the index would not match); else fetched again, and given to
// the page uncached when the service already has a newer build.
async function keepOnFirstUse(cache, url, name) {
  let response;
  for (const mode of ['default', 'reload']) {
    response = await fetch(new Request(url, { cache: mode }));
    if (!response.ok) return response;
    if (await sha256(await response.clone().arrayBuffer()) === DIGESTS[name]) {
      await cache.put(url, response.clone());
      return response;
    }
  }
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((name) => keep(cache, name)))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('quib-tavlin-') && name !== CACHE).map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || url.pathname.endsWith('/ranking.php')) return;
  // The page's own options live in its query string; the file is the same whatever they say.
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : '';
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }).then((hit) => {
    if (hit) return hit;
    return ON_FIRST_USE.has(name) ? keepOnFirstUse(cache, url.href, name) : fetch(request);
  })));
});
`;
writeFileSync(join(root, WORKER), source);
console.log(`${WORKER}: build ${version}, ${precached.length} files precached, ${lazy.length} kept on first use`);
