'use strict';
// A worker of the page's: instantiates the counter module the page compiled
// (counter.wasm or counter-simd.wasm) and counts a few throws in it, so that
// the browser optimises it before the first block. Then, for each share of
// blocks of throws it is given, counts them one after another, each from its
// own first seed, sending back its counts and the seed after it, until the
// share is done or the page cuts it; and says it has stopped.
let exports = null;
let cut = 0;
function count(seed, throws) {
  const after = exports.dicestudy_count_throws(seed, throws) >>> 0;
  const counts = Array.from(new Float64Array(exports.memory.buffer, exports.dicestudy_counts(), 13));
  return { seed: after, counts };
}
// Between blocks the worker takes its messages, a cut among them.
const hop = new MessageChannel();
let woken = null;
hop.port1.onmessage = () => woken();
const takeMessages = () => new Promise((resolve) => {
  woken = resolve;
  hop.port2.postMessage(0);
});
self.onmessage = async ({ data }) => {
  try {
    if (data.module) {
      exports = (await WebAssembly.instantiate(data.module, {})).exports;
      exports._initialize();
      count(1, 1 << 20);
      self.postMessage({ ready: true });
      return;
    }
    if (data.cut) {
      cut = data.cut;
      return;
    }
    for (const block of data.blocks) {
      if (cut >= data.job) break;
      const counted = count(block.seed, block.throws);
      self.postMessage({ job: data.job, index: block.index, seed: counted.seed, counts: counted.counts });
      await takeMessages();
    }
    self.postMessage({ job: data.job, done: true });
  } catch (error) {
    self.postMessage({ error: String(error) });
  }
};
