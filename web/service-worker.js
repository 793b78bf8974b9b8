// SPDX-License-Identifier: MIT
'use strict';

// Keeps the page for use without a network: every file of the site is cached
// when the worker installs, in a cache named by the site's version, and
// served from there first. A new version of the site brings a new cache; the
// old one goes as soon as the new worker takes over. The build writes the
// version and the file list in (web/service_worker.cmake).

const kCacheName = 'dalmoret-@SITE_VERSION@';
const kSiteFiles = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCacheName)
    .then((cache) => cache.addAll(kSiteFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('dalmoret-') && name !== kCacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// A link's query (?v1=...) names the page itself.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached ?? fetch(request)));
});
