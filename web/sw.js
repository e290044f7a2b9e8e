// Emberforge's service worker: keeps the page, the module and the icons so the game starts
// offline after the first visit. The build stamps the cache name with a hash of what it caches
// (web/stamp_sw.js), so a new build installs a fresh cache and the old ones are removed.
"use strict";
const CACHE = "emberforge-__BUILD_HASH__";
const FILES = [
  "./",
  "index.html",
  "emberforge.js",
  "emberforge.wasm",
  "manifest.webmanifest",
  "icon-192.png",
  "icon-512.png",
];

self.addEventListener("install", (event) => {
  // cache: "no-cache" asks the server each time (a stale HTTP copy never fills the new offline
  // copy), and what the page just downloaded comes back as a cheap "not modified".
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names
        .filter((n) => n.startsWith("emberforge-") && n !== CACHE)
        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page with any query (?script=...) is the one cached page.
  const key = request.mode === "navigate" ? "index.html" : request;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(key, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)));
});
