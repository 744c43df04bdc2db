'use strict';
// A worker of the page's: instantiates the counter module the page compiled
// (counter.wasm or counter-simd.wasm) and counts a few throws in it, so that
// the browser optimises it before the first block; then counts each block
// of throws it is given from its own first seed, and sends back its counts
// and the seed after it.
let exports = null;
function count(seed, throws) {
  const after = exports.dicestudy_count_throws(seed, throws) >>> 0;
  const counts = Array.from(new Float64Array(exports.memory.buffer, exports.dicestudy_counts(), 13));
  return { seed: after, counts };
}
self.onmessage = async ({ data }) => {
  try {
    if (data.module) {
      exports = (await WebAssembly.instantiate(data.module, {})).exports;
      exports._initialize();
      count(1, 1 << 20);
      self.postMessage({ ready: true });
      return;
    }
    self.postMessage(count(data.seed, data.throws));
  } catch (error) {
    self.postMessage({ error: String(error) });
  }
};
