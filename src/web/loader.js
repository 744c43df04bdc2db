'use strict';
// Loads the build of the program that counts throws in WebAssembly SIMD
// lanes where the browser validates a SIMD instruction, the plain build
// elsewhere. ?lanes=plain asks for the plain build in any browser.
(() => {
  // A function returning i8x16.splat(0): a module any SIMD engine accepts.
  const simdProbe = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11,
  ]);
  const plainAsked = new URLSearchParams(location.search).get('lanes') === 'plain';
  const simd = !plainAsked && typeof WebAssembly === 'object' && WebAssembly.validate(simdProbe);
  document.documentElement.dataset.lanes = simd ? 'simd128' : 'plain';
  let loaded = false;
  const load = () => {
    if (loaded) return;
    loaded = true;
    const script = document.createElement('script');
    script.src = simd ? 'dicestudy-simd.js' : 'dicestudy.js';
    script.async = false;
    document.body.appendChild(script);
  };
  // The page's text is painted before the program's half megabyte is
  // fetched, so that a slow network shows the page at once; a tab opened in
  // the background, which draws no frame, loads it after a short wait.
  requestAnimationFrame(() => setTimeout(load, 0));
  setTimeout(load, 100);
})();
