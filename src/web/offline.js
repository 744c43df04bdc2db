'use strict';
// Installs the service worker (sw.js) that keeps the page for use without a
// network. A page the worker kept carries its build; when the worker in
// charge of the page is another build's, the page reloads once, to run that
// build's files alone.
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
  // A new build's worker can take over before this script runs (Firefox
  // looks for one as the page is fetched), and then no controllerchange
  // comes: the worker in charge is asked for its build instead.
  const asked = navigator.serviceWorker.controller;
  if (build && asked) {
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => event.data !== build && reload();
    asked.postMessage('build', [channel.port2]);
  }
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(
    // Every visit looks for a new build at once (browsers differ in when
    // they look by themselves); without a network nothing is found.
    (registration) => hadWorker && registration.update().catch(() => {}),
    (error) => console.warn(`dicestudy: the page cannot be kept for use offline (${error.message})`),
  );
})();
