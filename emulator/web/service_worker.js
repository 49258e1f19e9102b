// The page offline: its files are cached when the worker installs, and every
// request of the page's own site goes to the network first, the answer kept
// for later, and to the cache when the network fails. So an online page is
// always the latest one, and an image opened once (?image=URL) opens offline
// too. The build fills in the page's files.
'use strict';

const CACHE = 'page';
const FILES = [@PAGE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(['./', ...FILES])).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      // The address's ?image= and # parts pick an image, not another page.
      const cached = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
      if (cached) return cached;
      throw error;
    }
  })());
});
