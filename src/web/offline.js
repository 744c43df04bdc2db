'use strict';
// Installs the service worker (sw.js) that keeps the page for use without a
// network. A page the worker kept carries its build; when another build's
// worker takes charge, the page reloads once, to run that build's files alone.
(() => {
  if (!('serviceWorker' in navigator)) return;
  const hadWorker = navigator.serviceWorker.controller !== null;
  const build = document.querySelector('meta[name="dicestudy-build"]')?.content || '';
  let reloaded = false;
  const reload = () => {
    if (reloaded) return;
    reloaded = true;
    location.reload();
  };
  // A page from the network is one build's whole: a worker taking it over
  // after a first visit changes nothing.
  navigator.serviceWorker.addEventListener('controllerchange', () => hadWorker && reload());
  // A new build's worker can take over before this script runs, or without
  // a controllerchange reaching the page (Firefox looks for a new worker as
  // the page is fetched): each worker that is or becomes the active one is
  // asked for its build.
  const ask = (worker) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => event.data !== build && reload();
    worker.postMessage('build', [channel.port2]);
  };
  const follow = (worker) => {
    if (!worker) return;
    if (worker.state === 'activated') ask(worker);
    else worker.addEventListener('statechange', () => worker.state === 'activated' && ask(worker));
  };
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(
    (registration) => {
      // Every visit looks for a new build at once (browsers differ in when
      // they look by themselves); without a network nothing is found.
      if (hadWorker) registration.update().catch(() => {});
      if (!build) return;
      for (const worker of [registration.active, registration.waiting, registration.installing]) follow(worker);
      registration.addEventListener('updatefound', () => follow(registration.installing));
    },
    (error) => console.warn(`dicestudy: the page cannot be kept for use offline (${error.message})`),
  );
})();
