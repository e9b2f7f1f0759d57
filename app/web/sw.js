// The game's service worker: it keeps one build (the files files.json lists) so that the game starts
// and plays offline. The page files come from the network while there is one (so a new build shows
// on the next start) and from the cache without; the hashed files never change, so the cache serves
// them first. A new build comes with a new worker (its BUILD differs), which caches that build and
// deletes the others once it is active. Anything else (reports, other pages) is not touched.
'use strict';

// Filled in when the build is assembled (app/web/assemble.py): the hash of its files.json.
const BUILD = 'unassembled';
const CACHE = 'stallkeeper-' + BUILD;
const CACHE_PREFIX = 'stallkeeper-';
const PAGES = ['', 'index.html', 'files.json', 'manifest.webmanifest'];
// <stem>.<16 hex>.<ext>, as assemble.py names them.
const HASHED = /^[\w-]+\.[0-9a-f]{16}\.[\w.]+$/;

const scope = new URL(self.registration.scope);

function nameOf(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return url.pathname.slice(scope.pathname.length);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const reply = await fetch('files.json', { cache: 'no-store' });
    if (!reply.ok) throw new Error('files.json answered ' + reply.status);
    const listing = await reply.json();
    const names = Object.values(listing.files).concat(['index.html', 'files.json', 'manifest.webmanifest']);
    const cache = await caches.open(CACHE);
    // Straight from the server: an HTTP cache could hand back another build's page.
    await cache.addAll(names.map((n) => new Request(n, { cache: 'no-store' })));
  })().then(() => {
    // The running page has its program loaded already; the next start takes this build. Not waited
    // for: a browser may hold it until the install has ended.
    self.skipWaiting();
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith(CACHE_PREFIX) && n !== CACHE).map((n) => caches.delete(n)));
    await self.clients.claim();
  })());
});

// Never caches.open: a worker on its way out would make its deleted cache again.
function fromCache(request) {
  return caches.match(request, { cacheName: CACHE, ignoreSearch: true });
}

async function hashedFile(request) {
  return (await fromCache(request)) || fetch(request);
}

async function pageFile(request, name) {
  try {
    return await fetch(request);
  } catch (offline) {
    const hit = await fromCache(name === '' ? 'index.html' : request);
    if (hit) return hit;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = nameOf(new URL(request.url));
  if (name === null) return;
  if (HASHED.test(name)) {
    event.respondWith(hashedFile(request));
  } else if (PAGES.includes(name)) {
    event.respondWith(pageFile(request, name));
  }
});
