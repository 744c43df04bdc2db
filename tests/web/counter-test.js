'use strict';
// The page's counter modules (counter.wasm, counter-simd.wasm) and its worker
// script (counter.js) under node, no browser: every block of throws they
// count against the throws made one by one as the study's statements make
// them (throw_count_reference), and one study against the headless program.
// Usage: node counter-test.js SITE_DIR REFERENCE_PROGRAM HEADLESS_PROGRAM
// COUNTER_TEST_SEED=N repeats a run's random cases (each run prints its own).
const assert = require('assert/strict');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Worker } = require('worker_threads');

const [siteDir, reference, headless] = process.argv.slice(2, 5).map((p) => p && path.resolve(p));
if (!headless) {
  console.error('usage: node counter-test.js SITE_DIR REFERENCE_PROGRAM HEADLESS_PROGRAM');
  process.exit(2);
}
// Nothing here may hang: the whole run has a bound too.
const overall = setTimeout(() => {
  console.error('counter test: gave up after 5 minutes');
  process.exit(1);
}, 5 * 60 * 1000);

// ---- The generator, x -> 134775813x + 1 (mod 2^32), as a map that composes,
// for the seeds of blocks that start inside a stretch.
const step = { multiplier: 134775813, increment: 1 };
function composed(first, second) {
  return {
    multiplier: Math.imul(second.multiplier, first.multiplier) >>> 0,
    increment: (Math.imul(second.multiplier, first.increment) + second.increment) >>> 0,
  };
}
function jump(seed, throws) {
  let result = { multiplier: 1, increment: 0 };
  let power = step;
  // Two steps a throw; the steps stay below 2^53.
  for (let steps = 2 * throws; steps > 0; steps = Math.floor(steps / 2), power = composed(power, power))
    if (steps % 2 === 1) result = composed(result, power);
  return (Math.imul(result.multiplier, seed) + result.increment) >>> 0;
}

// A small generator of the random cases' own (splitmix32).
const runSeed = Number(process.env.COUNTER_TEST_SEED ?? Math.floor(Math.random() * 2 ** 32)) >>> 0;
let state = runSeed;
function random32() {
  state = (state + 0x9e3779b9) >>> 0;
  let z = state;
  z = Math.imul(z ^ (z >>> 16), 0x85ebca6b) >>> 0;
  z = Math.imul(z ^ (z >>> 13), 0xc2b2ae35) >>> 0;
  return (z ^ (z >>> 16)) >>> 0;
}
const below = (n) => random32() % n;

// ---- The reference: each request { seed, skip, parts } passes over skip
// throws from seed one by one and counts each part's throws in turn; its
// answer is one { start, end, counts } a part (counts[2..12], 0 and 1 kept
// as zeros to match the modules' thirteen). Requests are shared among a
// few reference processes, which run at once.
function runReference(lines) {
  return new Promise((resolve, reject) => {
    const child = spawn(reference, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => child.kill('SIGKILL'), 120000);
    child.stdout.on('data', (data) => { out += data; });
    child.on('error', reject);
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      if (status !== 0) reject(new Error(`${reference} ended with ${status ?? signal}`));
      else resolve(out);
    });
    child.stdin.end(lines.join('\n') + '\n');
  });
}
async function referenceCounts(requests) {
  const processes = Math.max(1, Math.min(4, os.cpus().length >> 2, requests.length));
  const groups = Array.from({ length: processes }, () => []);
  requests.forEach((request, i) => groups[i % processes].push(i));
  const outputs = await Promise.all(groups.map((group) =>
    runReference(group.map((i) => [requests[i].seed, requests[i].skip || 0, ...requests[i].parts].join(' ')))));
  const answers = new Array(requests.length);
  groups.forEach((group, g) => {
    const lines = outputs[g].trim().split('\n');
    let at = 0;
    for (const i of group) {
      answers[i] = requests[i].parts.map(() => {
        const numbers = lines[at++].split(' ').map(Number);
        return { start: numbers[0], end: numbers[1], counts: [0, 0, ...numbers.slice(2)] };
      });
    }
    assert.equal(at, lines.length, 'the reference answered each part once');
  });
  return answers;
}

// ---- A module as the worker runs it: one instance, one block after another.
function loadModule(file) {
  const { exports } = new WebAssembly.Instance(new WebAssembly.Module(fs.readFileSync(file)), {});
  exports._initialize();
  return (seed, throws) => {
    const end = exports.dicestudy_count_throws(seed, throws) >>> 0;
    return { end, counts: Array.from(new Float64Array(exports.memory.buffer, exports.dicestudy_counts(), 13)) };
  };
}
const modules = ['counter.wasm', 'counter-simd.wasm'];
for (const name of modules)
  if (!fs.existsSync(path.join(siteDir, name))) {
    console.error(`counter test: no ${name} in ${siteDir} (build the web preset first)`);
    process.exit(1);
  }

const results = [];
const tests = [];
const test = (name, body) => tests.push({ name, body });

// Block sizes about the lanes' widths (8 plain chains, 16 SIMD lanes, 15
// rounds to a tally's move), the kernel's calls of 2^18 throws, the SIMD
// tallies' flush after 2048 moves (491520 throws) and the page's blocks of
// 2^21; seeds at the ends of the range; blocks that start inside a stretch.
const small = [0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 239, 240, 241, 1000];
const large = [2 ** 18 - 1, 2 ** 18 + 1, 491520 + 16 * 15 + 3, 3 * 2 ** 18 + 5];
const fixedCases = [];
for (const seed of [0, 1, 0xffffffff, 0x3ec4da5c, 0x80000000])
  for (const throws of small) fixedCases.push({ seed, skip: 0, throws });
for (const seed of [0, 0xffffffff]) for (const throws of large) fixedCases.push({ seed, skip: 0, throws });
fixedCases.push({ seed: 0x2545f491, skip: 0, throws: 2 ** 21 + 3 });
// A block inside a stretch: its seed is jumped to, the reference steps there.
for (const [seed, skip, throws] of [[0, 1, 17], [0xffffffff, 12345, 241], [7, 999999, 2 ** 18 + 9], [0x9e3779b9, 2 ** 20, 65]])
  fixedCases.push({ seed, skip, throws });
const randomCases = Array.from({ length: 10 }, () => ({ seed: random32(), skip: below(50000), throws: below(200000) }));

test('each module counts every block as the throws made one by one', async () => {
  const cases = [...fixedCases, ...randomCases];
  const answers = await referenceCounts(cases.map(({ seed, skip, throws }) => ({ seed, skip, parts: [throws] })));
  for (const name of modules) {
    const count = loadModule(path.join(siteDir, name));
    cases.forEach(({ seed, skip, throws }, i) => {
      const [expected] = answers[i];
      const label = `${name}, seed ${seed}, after ${skip}, ${throws} throws`;
      const start = jump(seed, skip);
      assert.equal(start, expected.start, `${label}: the jump-ahead meets the reference's seed`);
      const counted = count(start, throws);
      assert.deepEqual(counted.counts, expected.counts, `${label}: the counts`);
      assert.equal(counted.end, expected.end, `${label}: the seed after`);
    });
    results.push(`${name}: ${fixedCases.length} fixed and ${randomCases.length} random blocks as the reference counts them`);
  }
});

// The headless program's own study: its seed, and the counts it wrote.
test('each module counts the headless study of the same seed', async () => {
  const throws = 1000003;
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'dicestudy-counter-'));
  const run = spawnSync(headless, ['--ticks', '4242', '--keys', `${throws}{Enter}n`, '--counts', '-',
    '--snapshots', shots, '--snapshot-at', 'end'], { encoding: 'utf8', timeout: 60000 });
  assert.equal(run.status, 0, `the headless study: ${run.stderr}`);
  const study = JSON.parse(fs.readFileSync(path.join(shots, 'end.json'), 'utf8')).study;
  fs.rmSync(shots, { recursive: true, force: true });
  const header = run.stdout.split('\n')[0].split(',');
  const rows = run.stdout.trim().split('\n').slice(1).map((line) => line.split(','));
  assert.equal(rows.length, 11, 'eleven sums');
  const column = (row, name) => row[header.indexOf(name)];
  const expected = [0, 0];
  for (const row of rows) {
    assert.deepEqual([column(row, 'throws'), column(row, 'complete')], [String(throws), 'true'], 'the whole study');
    expected[Number(column(row, 'sum'))] = Number(column(row, 'count'));
  }
  assert.equal(expected.length, 13);
  for (const name of modules) {
    const counted = loadModule(path.join(siteDir, name))(parseInt(study.seed, 16), throws);
    assert.deepEqual(counted.counts, expected, `${name}: the counts of the headless study from seed ${study.seed}`);
  }
  results.push(`both modules: the headless study of ${throws} throws from seed ${study.seed}`);
});

// ---- counter.js in a worker thread, with the page's worker globals: self's
// messages are the thread's port's. A browser queues a worker's messages in
// the order they were sent, from the page and from its own channels alike;
// node delivers up to a thousand of one port's before another's, so a worker
// that yields through a channel of its own would not read the page's cut for
// hundreds of blocks. Here the channel's message waits behind the page's
// messages sent before it, as in a browser. The thread also says when
// counter.js is handed a cut ({ seen }), in order among the worker's own
// messages, so a test knows which blocks it counted after it read the cut.
function startWorker() {
  const worker = new Worker(`
    const { parentPort, receiveMessageOnPort, workerData } = require('worker_threads');
    let handler = null;
    const deliver = (data) => {
      if (data && data.cut) parentPort.postMessage({ seen: data.cut });
      handler({ data });
    };
    globalThis.self = {
      postMessage: (message) => parentPort.postMessage(message),
      set onmessage(value) {
        handler = value;
        parentPort.on('message', deliver);
      },
    };
    globalThis.MessageChannel = class {
      constructor() {
        const port1 = { onmessage: null };
        this.port1 = port1;
        this.port2 = {
          postMessage: (data) => setImmediate(() => {
            for (let sent; (sent = receiveMessageOnPort(parentPort)); ) deliver(sent.message);
            port1.onmessage({ data });
          }),
        };
      }
    };
    require('vm').runInThisContext(require('fs').readFileSync(workerData, 'utf8'), { filename: workerData });
  `, { eval: true, workerData: path.join(siteDir, 'counter.js') });
  const inbox = [];
  let waiting = null;
  const arrive = (message) => {
    inbox.push(message);
    if (waiting) waiting();
  };
  worker.on('message', arrive);
  worker.on('error', (error) => arrive({ error: String(error) }));
  // The next message, within a bound.
  const next = (what) => new Promise((resolve, reject) => {
    const take = () => {
      waiting = null;
      clearTimeout(timer);
      resolve(inbox.shift());
    };
    const timer = setTimeout(() => { waiting = null; reject(new Error(`no message: ${what}`)); }, 30000);
    if (inbox.length) take();
    else waiting = take;
  });
  return { worker, next, post: (message) => worker.postMessage(message) };
}
// A job's block messages up to its done, each checked as it comes, and how
// many had come when the worker read a cut that stops it (-1: none).
async function runJob(counter, id, onBlock) {
  const counted = [];
  let beforeCut = -1;
  for (;;) {
    const message = await counter.next(`job ${id}, after ${counted.length} blocks`);
    assert.ok(!message.error, `the worker failed: ${message.error}`);
    if (message.seen !== undefined) {
      // A cut of this job or a later one; an earlier job's is not this one's.
      if (message.seen >= id && beforeCut < 0) beforeCut = counted.length;
      continue;
    }
    assert.equal(message.job, id, 'a message of the job');
    if (message.done) return { counted, beforeCut };
    counted.push(message);
    if (onBlock) onBlock(message);
  }
}
// A stretch cut into blocks as the page cuts it (equal blocks, the last
// takes the rest), each from its jumped seed.
function stretchBlocks(seed, throws, parts) {
  const each = Math.floor(throws / parts);
  return Array.from({ length: parts }, (_, i) => ({
    index: i,
    seed: jump(seed, i * each),
    throws: i + 1 === parts ? throws - each * (parts - 1) : each,
  }));
}

test('the worker script counts its shares, and a cut stops it after the block under way', async () => {
  const seed = 0xdeadbeef;
  const throws = 10 * 131072 + 13;
  const blocks = stretchBlocks(seed, throws, 10);
  const [[expected], [[total]]] = await Promise.all([
    referenceCounts([{ seed, parts: blocks.map((block) => block.throws) }]),
    referenceCounts([{ seed, parts: [throws] }]),
  ]);
  // The cuts' jobs are long: the stretch's blocks again and again.
  const long = Array.from({ length: 40 * blocks.length }, (_, i) => ({ ...blocks[i % blocks.length], index: i }));
  const checkBlock = (label) => (message) => {
    const want = expected[message.index % blocks.length];
    assert.ok(want, `${label}: block ${message.index} is one of the stretch's`);
    assert.deepEqual(message.counts, want.counts, `${label}: block ${message.index}'s counts`);
    assert.equal(message.seed, want.end, `${label}: the seed after block ${message.index}`);
  };
  const share = (w, of) => blocks.filter((block) => block.index % of === w);
  for (const name of modules) {
    const module = new WebAssembly.Module(fs.readFileSync(path.join(siteDir, name)));
    const counters = [startWorker(), startWorker()];
    try {
      for (const counter of counters) {
        counter.post({ module });
        assert.deepEqual(await counter.next(`${name}: ready`), { ready: true });
      }
      // Two workers, every other block each: each block once, in its
      // share's order, and all of them add up to the stretch.
      const shares = await Promise.all(counters.map((counter, w) => {
        counter.post({ job: 1, blocks: share(w, 2) });
        return runJob(counter, 1, checkBlock(`${name}, job 1`));
      }));
      shares.forEach(({ counted }, w) =>
        assert.deepEqual(counted.map((m) => m.index), share(w, 2).map((b) => b.index), `${name}: worker ${w}'s share`));
      const sums = new Array(13).fill(0);
      for (const { counted } of shares) for (const message of counted) message.counts.forEach((n, k) => { sums[k] += n; });
      assert.deepEqual(sums, total.counts, `${name}: the shares add up to the stretch`);

      // The cuts, one worker. Whenever it reads a cut of its job, it counts
      // no further block: the one under way when the cut came is its last.
      const [counter] = counters;
      const stopped = [];
      const cases = [
        // Sent with the job, the cut is read once the first block is done.
        { name: 'a cut sent with the job', id: 2, cutWithJob: true, blocks: 1 },
        // Sent when the first block's counts come, while the worker counts
        // on; a loaded machine may let it end the job before it reads it.
        { name: 'a cut after the first block', id: 3, cutAfterFirst: true, mayEnd: true },
        // A job already cut counts nothing.
        { name: 'a cut before the job', id: 4, cutBefore: 4, blocks: 0 },
        // A cut of an earlier job does not stop a later one.
        { name: 'an earlier job\'s cut', id: 5, cutBefore: 4, blocks: long.length },
      ];
      for (const c of cases) {
        const label = `${name}, ${c.name}`;
        if (c.cutBefore) counter.post({ cut: c.cutBefore });
        counter.post({ job: c.id, blocks: long });
        if (c.cutWithJob) counter.post({ cut: c.id });
        const { counted, beforeCut } = await runJob(counter, c.id, (message) => {
          checkBlock(label)(message);
          if (c.cutAfterFirst && message.index === 0) counter.post({ cut: c.id });
        });
        assert.deepEqual(counted.map((m) => m.index), long.slice(0, counted.length).map((b) => b.index),
          `${label}: the first blocks, in order`);
        if (c.cutBefore === undefined || c.cutBefore >= c.id) {
          if (!(c.mayEnd && counted.length === long.length)) assert.ok(beforeCut >= 0, `${label}: the worker read the cut`);
          if (beforeCut >= 0) assert.equal(counted.length, beforeCut, `${label}: no block after the cut was read`);
        } else {
          assert.equal(beforeCut, -1, `${label}: no cut of this job read`);
        }
        if (c.blocks !== undefined) assert.equal(counted.length, c.blocks, `${label}: the blocks counted`);
        if (c.mayEnd) stopped.push(counted.length);
      }
      results.push(`${name} in counter.js: two workers' shares add up to the stretch; a cut stops it after the block under way`
        + ` (cut after the first block: ${stopped.at(-1)} of ${long.length} blocks counted)`);
    } finally {
      await Promise.all(counters.map(({ worker }) => worker.terminate()));
    }
  }
});

test('the worker script says so when it is given blocks before a module', async () => {
  const counter = startWorker();
  try {
    counter.post({ job: 1, blocks: [{ index: 0, seed: 1, throws: 5 }] });
    const message = await counter.next('an error');
    assert.match(String(message.error), /\S/, 'an error message');
    results.push('counter.js: blocks before a module give an error message, not silence');
  } finally {
    await counter.worker.terminate();
  }
});

(async () => {
  console.log(`counter test: random cases from COUNTER_TEST_SEED=${runSeed}`);
  let failed = 0;
  for (const { name, body } of tests) {
    try {
      await body();
      console.log(`ok - ${name}`);
    } catch (error) {
      failed++;
      console.log(`not ok - ${name}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
    }
  }
  for (const line of results) console.log(`  ${line}`);
  clearTimeout(overall);
  console.log(failed ? `counter test: ${failed} of ${tests.length} failed` : `counter test: all ${tests.length} passed`);
  process.exit(failed ? 1 : 0);
})();
