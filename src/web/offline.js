'use strict';
// Installs the service worker (sw.js) that keeps the page for use without a
// network. When a new build's worker takes over a page that an older one
// served, the page reloads once, to run the new build's files alone.
(() => {
  if (!('serviceWorker' in navigator)) return;
  const hadWorker = navigator.serviceWorker.controller !== null;
  let reloaded = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadWorker || reloaded) return;
    reloaded = true;
    location.reload();
  });
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(
    // Every visit looks for a new build at once (browsers differ in when
    // they look by themselves); without a network nothing is found.
    (registration) => hadWorker && registration.update().catch(() => {}),
    (error) => console.warn(`dicestudy: the page cannot be kept for use offline (${error.message})`),
  );
})();
