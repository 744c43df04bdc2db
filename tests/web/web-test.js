'use strict';
// Drives the web page in Debian's chromium or Firefox ESR with real key, click and touch
// events, and compares what its canvas shows with the headless program's
// snapshots of the same keys.
// Usage: node web-test.js SITE_DIR HEADLESS_PROGRAM [chromium|firefox]
// (THROW_COUNT_REFERENCE: the counting oracle's program, if not in the
// headless program's tests/ folder)
const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serveFolder } = require('./static-server');

const [siteDir, headless] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const browserName = process.argv[4] || 'chromium';
// The tests' counting oracle as a program, built with the headless program
// (tests/support/ThrowCountOracle.h).
const throwCountReference = process.env.THROW_COUNT_REFERENCE || path.join(path.dirname(headless), 'tests', 'throw_count_reference');
if (!fs.existsSync(throwCountReference)) {
  console.error(`web test: no ${throwCountReference} (built with the tests beside the headless program)`);
  process.exit(2);
}
const firefox = browserName === 'firefox';
const browserPath = firefox ? process.env.FIREFOX || '/usr/bin/firefox-esr' : process.env.CHROMIUM || '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dicestudy-web-'));
const results = [];

// Nothing here may hang: the whole run has a bound too.
const overall = setTimeout(() => {
  console.error('web test: gave up after 15 minutes');
  process.exit(1);
}, 15 * 60 * 1000);

// ---- PNG files as pixels (8-bit RGB or RGBA, or a palette of 1, 2, 4 or
// 8 bits a pixel; not interlaced), with the colour type and pHYs kept.
function decodePng(file) {
  const data = fs.readFileSync(file);
  assert.equal(data.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', `${file} is no PNG`);
  let at = 8;
  let width = 0;
  let height = 0;
  let depth = 8;
  let colourType = 0;
  let channels = 0;
  let palette = null;
  let physical = null;
  const compressed = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colourType = body[9];
      assert.equal(body[12], 0, 'interlace');
      channels = { 2: 3, 3: 1, 6: 4 }[colourType];
      assert.ok(channels, `colour type ${colourType}`);
      assert.ok(colourType === 3 ? [1, 2, 4, 8].includes(depth) : depth === 8, `bit depth ${depth}`);
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'pHYs') {
      physical = { x: body.readUInt32BE(0), y: body.readUInt32BE(4), unit: body[8] };
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    at += 12 + length;
  }
  if (colourType === 3) assert.ok(palette, 'a palette picture has its PLTE');
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = Math.ceil((width * channels * depth) / 8);
  // The filters look back a whole pixel, or a byte below 8 bits.
  const step = Math.max(1, (channels * depth) / 8);
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const left = x >= step ? line[x - step] : 0;
      const up = previous[x];
      const corner = x >= step ? previous[x - step] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      line[x] = (line[x] + add) & 255;
    }
    for (let x = 0; x < width; x++) {
      if (colourType === 3) {
        const bit = x * depth;
        const index = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        assert.ok(index * 3 + 2 < palette.length, `palette index ${index} of ${palette.length / 3}`);
        for (let c = 0; c < 3; c++) rgb[(y * width + x) * 3 + c] = palette[index * 3 + c];
      } else {
        for (let c = 0; c < 3; c++) rgb[(y * width + x) * 3 + c] = line[x * channels + c];
      }
    }
    previous = line;
  }
  return { width, height, rgb, colourType, depth, physical };
}

function fromRgba(width, height, rgba) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) {
    rgb[i * 3] = rgba[i * 4];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  return { width, height, rgb };
}

// Where two pictures differ: the count and the bounding box.
function difference(a, b) {
  assert.equal(`${a.width}x${a.height}`, `${b.width}x${b.height}`, 'picture size');
  let count = 0;
  const box = { left: Infinity, top: Infinity, right: -1, bottom: -1 };
  for (let y = 0; y < a.height; y++)
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 3;
      if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
        count++;
        box.left = Math.min(box.left, x);
        box.top = Math.min(box.top, y);
        box.right = Math.max(box.right, x);
        box.bottom = Math.max(box.bottom, y);
      }
    }
  return { count, box };
}

// ---- The headless program's snapshots of a key script.
// Browser key names as the headless key script writes them.
const scriptNames = { 'Ctrl+Pause': 'Ctrl+Break', ArrowLeft: 'Left', ArrowRight: 'Right', Escape: 'Esc' };
function headlessKeys(keys) {
  return keys.map((k) => (k.length === 1 ? (k === '{' ? '{{' : k) : `{${scriptNames[k] || k}}`)).join('');
}

function headlessRun(name, args, keys) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  const run = spawnSync(headless, [...args, '--keys', headlessKeys(keys), '--snapshots', dir], {
    env: { PATH: process.env.PATH, 87: 'F' },
    stdio: ['ignore', 'ignore', 'pipe'],
    timeout: 60000,
  });
  assert.equal(run.status, 0, `${headless} ${args.join(' ')}: ${run.error || run.stderr}`);
  const stderr = run.stderr.toString();
  const waits = fs.readdirSync(dir).filter((f) => /^\d{3}\.png$/.test(f)).sort();
  return { dir, waits, stderr };
}

// ---- The page.
const serve = (dir = siteDir, port = 0) => serveFolder(dir, port);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const firefoxLog = process.env.WEB_TEST_FIREFOX_LOG;

// A browser of its own profile, saving the files pages offer in a folder of
// its own (downloads).
async function launch(downloads) {
  if (firefox) {
    // Over WebDriver BiDi, as puppeteer drives Firefox; the page's sound
    // waits for a gesture there too.
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: browserPath,
      headless: true,
      userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
      protocolTimeout: 60000,
      // WEB_TEST_FIREFOX_LOG=Debug (or Trace): the remote agent's log of
      // every command and event, on standard error.
      dumpio: Boolean(firefoxLog),
      extraPrefsFirefox: {
        ...(firefoxLog ? { 'remote.log.level': firefoxLog, 'remote.log.truncate': false } : {}),
        'media.autoplay.default': 1,
        'media.autoplay.blocking_policy': 0,
        // A touch screen, which WebDriver BiDi cannot emulate per page: the
        // page shows its touch keys in every case here.
        'dom.maxtouchpoints.testing.value': 5,
        // Files the page offers are saved in the test's folder, unasked.
        'browser.download.folderList': 2,
        'browser.download.dir': downloads,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.helperApps.neverAsk.saveToDisk': 'image/png,text/csv',
        // No downloads panel opening over the window after a download: it
        // can hold up the opening of the next tab.
        'browser.download.alwaysOpenPanel': false,
        // Nor is a saved file added to the desktop's recent documents: that
        // at times held Firefox's main thread for a minute or more, and the
        // remote agent with it (the next tab never opened, or closing this
        // one timed out), in one whole run of two.
        'browser.download.manager.addToRecentDocs': false,
      },
    });
  }
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const chromium = await puppeteer.launch({
    executablePath: browserPath,
    headless: true,
    args,
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
    protocolTimeout: 60000,
  });
  const session = await chromium.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  return chromium;
}

let site;
// The case's own browser, and the folder its downloads go to.
let browser = null;
let downloads = null;

// A tab in front, opened while the case's last one is still in front; that
// one, if given, is closed after. A tab opened just after the one in front
// was closed at times never opened: Firefox's browsingContext.create waits
// for the tab brought forward by the close to be hidden again, and that
// tab's content at times never answered (a minute, then the command timed
// out); Chromium's Target.createTarget failed with "Session with given id
// not found" or gave a tab that never came to the page's prompt.
async function newTab(replacing = null) {
  const page = await browser.newPage();
  page.setDefaultTimeout(20000);
  if (replacing) await replacing.close();
  return page;
}

// touch: a touch screen of the given size; instrument: the probes of long
// tasks, frames and states (which cost a little at every frame); at: another
// server's address; replacing: a page the case is done with, closed once the
// new one is open (see newTab); beforeLoad: a function run on the new
// document before the page's scripts.
async function openPage(query, { touch = false, size = { width: 820, height: 1180 }, instrument = true, at = site.url, replacing = null, beforeLoad = null } = {}) {
  const page = await newTab(replacing);
  // puppeteer's close gives up in silence once the browser stops answering:
  // a close that takes long is said.
  const close = page.close.bind(page);
  page.close = async (options) => {
    const started = Date.now();
    await close(options);
    const seconds = (Date.now() - started) / 1000;
    if (seconds > 10) console.log(`note: closing a tab took ${seconds.toFixed(0)} s (the browser stopped answering)`);
  };
  const log = { errors: [], console: [] };
  page.on('pageerror', (error) => log.errors.push(String(error)));
  page.on('console', (message) => log.console.push({ type: message.type(), text: message.text() }));
  page.on('requestfailed', (request) => log.errors.push(`request failed: ${request.url()}`));
  page.on('request', (request) => {
    if (!request.url().startsWith(at) && !request.url().startsWith('data:') && !request.url().startsWith('blob:'))
      log.errors.push(`fetched from elsewhere: ${request.url()}`);
  });
  if (touch) await page.emulate({ viewport: { ...size, isMobile: true, hasTouch: true }, userAgent: '' });
  else await page.setViewport({ width: 1024, height: 768 });
  if (instrument) await page.evaluateOnNewDocument(() => {
    // Tasks of 50 ms or more, as the browser reports them, and the gaps
    // between animation frames.
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ entryTypes: ['longtask'] });
    window.frameGaps = { last: 0, longest: 0, since: 0, count: 0 };
    // Frames count while the program runs: a key's way from the test to the
    // page may take a few frames, more over WebDriver BiDi.
    const frame = (now) => {
      if (document.body.dataset.state === 'running') window.frameGaps.count++;
      if (window.frameGaps.last && now >= window.frameGaps.since)
        window.frameGaps.longest = Math.max(window.frameGaps.longest, now - window.frameGaps.last);
      window.frameGaps.last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    window.stateTimes = [];
    window.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') window.enterAt = performance.now();
    }, true);
    new MutationObserver(() => window.stateTimes.push({ state: document.body.dataset.state, at: performance.now() }))
      .observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
    // A study short enough to run within one turn of the page never shows
    // 'running': its end is when the chart's label says it finished.
    new MutationObserver((records) => {
      if (records.some((r) => r.target.id === 'screen' && (r.target.getAttribute('aria-label') || '').includes(', finished:')))
        window.stateTimes.push({ state: 'finished', at: performance.now() });
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-label'] });
  });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  // A minute at most: a busy machine can take long to open a page.
  await page.goto(at + query, { waitUntil: 'load', timeout: 60000 });
  return { page, log };
}

async function waitState(page, state, timeout = 20000) {
  // Keys still queued for the program would make a stale state.
  await page.waitForFunction((s) => document.body.dataset.state === s && dicestudyPage.pendingEvents() === 0,
    { timeout, polling: 10 }, state);
}

// The canvas's pixels in the given blink phase (the cursor hidden in 'off').
async function canvasPixels(page, phase) {
  const shot = await page.evaluate(async (wanted) => {
    for (let i = 0; i < 300; i++) {
      if (!wanted || document.body.dataset.blink === wanted || document.body.dataset.blink === 'still') {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let at = 0; at < data.length; at += 0x8000) text += String.fromCharCode(...data.subarray(at, at + 0x8000));
        return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
      }
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    return null;
  }, phase);
  assert.ok(shot, `the canvas never showed blink phase ${phase}`);
  return fromRgba(shot.width, shot.height, Buffer.from(shot.rgba, 'base64'));
}

// The canvas is the snapshot exactly while the cursor is hidden; while it is
// shown, only the cursor's own cell differs.
async function expectSnapshot(page, pngFile, label) {
  const expected = decodePng(pngFile);
  const off = difference(await canvasPixels(page, 'off'), expected);
  assert.equal(off.count, 0, `${label}: ${off.count} pixels differ from ${path.basename(pngFile)}`);
  const on = difference(await canvasPixels(page, 'on'), expected);
  if (on.count > 0) {
    const { left, top, right, bottom } = on.box;
    assert.ok(Math.floor(left / 8) === Math.floor(right / 8) && Math.floor(top / 8) === Math.floor(bottom / 8),
      `${label}: with the cursor shown, pixels differ outside one cell (${JSON.stringify(on.box)})`);
  }
  return expected.width * expected.height;
}

// The program takes the buttons at its next frame and says the speed then.
async function expectSpeed(page, text) {
  await page.waitForFunction((t) => document.getElementById('speed').textContent === t, { timeout: 5000 }, text);
}

// A download is whole once its file has bytes and the browser's partial
// file is gone (Firefox makes the name empty first).
async function downloaded(file) {
  const whole = () => fs.existsSync(file) && fs.statSync(file).size > 0 && !fs.existsSync(`${file}.part`);
  for (let i = 0; i < 100 && !whole(); i++) await sleep(100);
  return whole();
}

// The main threads of Chromium's renderers, as /proc files of their
// scheduler counts; none in Firefox, which reports no long tasks.
function rendererMains() {
  if (firefox) return [];
  const read = (file) => { try { return fs.readFileSync(file, 'utf8'); } catch { return ''; } };
  const parents = new Map();
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    const stat = read(`/proc/${pid}/stat`);
    parents.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  }
  const root = String(browser.process().pid);
  const within = (pid) => { for (let p = pid; p && p !== '0'; p = parents.get(p)) if (p === root) return true; return false; };
  return [...parents.keys()].filter((pid) => within(pid) && read(`/proc/${pid}/cmdline`).includes('--type=renderer')).map((pid) => {
    const main = fs.readdirSync(`/proc/${pid}/task`).find((tid) => read(`/proc/${pid}/task/${tid}/comm`).trim() === 'CrRendererMain') ?? pid;
    return `/proc/${pid}/task/${main}/schedstat`;
  });
}

// How long each renderer's main thread waited for a CPU (the scheduler's
// run_delay, schedstat's second field), sampled every 5 ms until stopped;
// waited(from, to), of two times on the clock of Date.now(), gives the most
// any of them waited from the last sample before the one to the first after
// the other.
function sampleWaits() {
  const files = rendererMains();
  const samples = [];
  const sample = () => samples.push({ at: Date.now(), ms: files.map((file) => {
    try { return Number(fs.readFileSync(file, 'utf8').split(' ')[1]) / 1e6; } catch { return 0; }
  }) });
  sample();
  const timer = setInterval(sample, 5);
  return {
    stop() { clearInterval(timer); sample(); },
    waited(from, to) {
      const before = [...samples].reverse().find((s) => s.at <= from) ?? samples[0];
      const after = samples.find((s) => s.at >= to) ?? samples[samples.length - 1];
      return Math.max(0, ...files.map((_, i) => after.ms[i] - before.ms[i]));
    },
  };
}

async function pressKey(page, key) {
  if (key === 'Ctrl+Pause') {
    await page.keyboard.down('Control');
    await page.keyboard.press('Pause');
    await page.keyboard.up('Control');
  } else {
    await page.keyboard.press(key);
  }
}

// Types the keys one at a time, each when the program waits with none
// waiting, as the headless program does, comparing the canvas at every wait.
async function scriptCase(name, query, args, keys, replacing = null) {
  const reference = headlessRun(name, args, keys);
  const { page, log } = await openPage(query, { replacing });
  await playKeys(page, log, name, reference, keys);
  return { page, log, reference };
}

// The keys of a headless run typed on an open page, its screens compared.
async function playKeys(page, log, name, reference, keys) {
  let compared = 0;
  let pixels = 0;
  for (let i = 0; i < reference.waits.length; i++) {
    await waitState(page, 'waiting', 60000);
    pixels += await expectSnapshot(page, path.join(reference.dir, reference.waits[i]), `${name} wait ${i + 1}`);
    compared++;
    if (i < keys.length) await pressKey(page, keys[i]);
  }
  if (keys.length >= reference.waits.length) {
    for (const key of keys.slice(reference.waits.length)) await pressKey(page, key);
  }
  await waitState(page, 'ended', 60000);
  pixels += await expectSnapshot(page, path.join(reference.dir, 'end.png'), `${name} end`);
  compared++;
  results.push(`${name}: ${compared} screens (${reference.waits.length} waits and the end, ${pixels} pixels in all) identical to the headless snapshots`);
  assert.deepEqual(log.errors, [], `${name}: page errors`);
}

// WEB_TEST_ONLY=REGEX runs the cases whose names match, and the first,
// whose snapshots the others compare with.
const only = process.env.WEB_TEST_ONLY ? new RegExp(process.env.WEB_TEST_ONLY) : null;
let first = true;
// Each case in a browser of its own, launched for it and closed after it: no
// case inherits another's tabs, downloads, workers or remembered pages. A case
// fails at its first fault; no case is tried again. A browser process that
// died under a case is said with the failure.
async function test(name, body) {
  const wanted = first || !only || only.test(name);
  first = false;
  if (!wanted) return;
  const started = Date.now();
  downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  browser = await launch(downloads);
  let died = null;
  const child = browser.process();
  const onExit = (code, signal) => { died = signal ? `signal ${signal}` : `status ${code}`; };
  child?.once('exit', onExit);
  try {
    await body();
  } catch (error) {
    if (died) error.message = `${error.message} (the ${browserName} process died under the case: ${died})`;
    throw error;
  } finally {
    child?.off('exit', onExit);
    await closeBrowser();
  }
  console.log(`ok - ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

// The case's browser closed within a bound, or killed, said.
async function closeBrowser() {
  const closing = browser;
  browser = null;
  if (!closing) return;
  const closed = await Promise.race([closing.close().then(() => true, () => true), sleep(20000).then(() => false)]);
  if (!closed) console.log(`note: ${browserName} did not close within 20 s; killed`);
  closing.process()?.kill('SIGKILL');
}

async function main() {
  site = await serve();
  try {
    await test('title screen and a study of 36 throws; n ends, a key starts again', async () => {
      const { page } = await scriptCase('title36', '?ticks=0', ['--ticks', '0'], ['3', '6', 'Enter', 'n']);
      assert.equal(await page.$eval('#again', (e) => e.hidden), false, 'the page offers to start again');
      await page.keyboard.press('x');
      await waitState(page, 'waiting');
      await expectSnapshot(page, path.join(work, 'title36', '001.png'), 'title after starting again');
      await page.close();
    });

    // The page loads the SIMD build where the browser validates SIMD and
    // the plain one with ?lanes=plain (as where it does not). Each counts a
    // long study in its own lanes; both must show the headless program's
    // screens and counts.
    await test('both builds of the program, SIMD and plain lanes, end a study as the headless program does', async () => {
      let previous = null;
      for (const [lanes, query] of [['simd128', '?ticks=7'], ['plain', '?ticks=7&lanes=plain']]) {
        const name = `lanes-${lanes}`;
        const { page, reference } = await scriptCase(name, query, ['--ticks', '7'], [...'30000017', 'Enter', 'n'], previous);
        assert.equal(await page.$eval('html', (e) => e.dataset.lanes), lanes, `the page loaded the ${lanes} build`);
        await page.click('#numbers-button');
        const shown = await page.$$eval('#numbers-rows tr', (rows) => rows.map((tr) => Number(tr.children[1].textContent)));
        const study = JSON.parse(fs.readFileSync(path.join(reference.dir, 'end.json'))).study;
        assert.deepEqual(shown, Object.values(study.counts), `${lanes} lanes: the counts of the headless study`);
        results.push(`${lanes} build: 30000017 throws, the counts and the end screen the headless program's`);
        previous = page;
      }
    });

    // A long study of each build, counted on the page's own thread, shows
    // the headless program's screens and counts, and one broken part way
    // has the counts of the throws it says it made: a count typed is a
    // single, so those come from the tests' counting oracle, from the
    // study's seed.
    const countsFrom = (seedHex, throws) => {
      const run = spawnSync(throwCountReference, [seedHex, String(throws)], { encoding: 'utf8', timeout: 60000 });
      assert.equal(run.status, 0, `${throwCountReference} ${seedHex} ${throws}: ${run.error || run.stderr}`);
      return JSON.parse(run.stdout).counts;
    };
    const panelStudy = async (page) => {
      await page.click('#numbers-button');
      const summary = await page.$eval('#numbers-summary', (e) => e.textContent);
      const counts = await page.$$eval('#numbers-rows tr', (rows) => rows.map((tr) => Number(tr.children[1].textContent)));
      return { throws: Number(/^(\d+) throws/.exec(summary)[1]), seed: /\(seed ([0-9A-F]+)\)/.exec(summary)[1], summary, counts };
    };
    await test('long studies end as the program does, a broken one too', async () => {
      // An address of the page's from when it had workers still works.
      let previous = null;
      for (const [lanes, query] of [['simd128', '?ticks=7&workers=4'], ['plain', '?ticks=7&lanes=plain']]) {
        const name = `long-${lanes}`;
        const { page, reference } = await scriptCase(name, query, ['--ticks', '7'], [...'2000000000', 'Enter', 'n'], previous);
        const shown = await panelStudy(page);
        const study = JSON.parse(fs.readFileSync(path.join(reference.dir, 'end.json'))).study;
        assert.equal(shown.throws, 2000000000, `${lanes}: the throws made`);
        assert.deepEqual(shown.counts, Object.values(study.counts), `${lanes}: the counts of the headless study`);
        results.push(`${name}: 2000000000 throws, every screen and the counts the headless program's`);
        previous = page;
      }
      // Slowed, a study of 1E30 runs long enough for a Break to stop it.
      const { page, log } = await openPage('?ticks=3', { replacing: previous });
      await waitState(page, 'waiting');
      await page.click('#slower');
      await expectSpeed(page, 'slowed 1/7');
      await page.click('#numbers-button');
      await page.keyboard.type('1E30');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Number(/^(\d+) throws/.exec(document.getElementById('numbers-summary').textContent)?.[1]) >= 2000,
        { timeout: 30000, polling: 10 });
      await page.click('#break');
      await waitState(page, 'ended', 5000);
      // Closed and opened again, the panel shows the study as it ended.
      await page.click('#numbers-button');
      const shown = await panelStudy(page);
      assert.match(shown.summary, /stopped/);
      assert.deepEqual(shown.counts, countsFrom(shown.seed, shown.throws), `broken after ${shown.throws} throws: their counts`);
      assert.deepEqual(log.errors, []);
      results.push(`break: a study of 1E30 broken after ${shown.throws} throws has those throws' counts`);
      await page.close();
    });

    await test('rejected entries, s starts again, n ends', async () => {
      const keys = [...'0', 'Enter', ...'-3', 'Enter', ...'abc', 'Enter', 'Enter', ...'120', 'Enter', 's', ...'2.5', 'Enter', 'n'];
      await (await scriptCase('reject', '?ticks=5', ['--ticks', '5'], keys)).page.close();
    });

    // The study never prints code 7, so the page's half of the sound is
    // driven directly: after a key, beeps reach Web Audio one after another.
    await test('the page plays beeps through Web Audio from the first key on', async () => {
      const { page } = await openPage('?ticks=0');
      await waitState(page, 'waiting');
      assert.equal(await page.evaluate(() => { dicestudyPage.beep(800, 250); return dicestudyPage.stats.beepsPlayed; }), 0,
        'no sound before a gesture');
      await page.keyboard.press('Shift');
      if (firefox) {
        // Headless Firefox here has no sound output: its AudioContext stays
        // suspended whatever the page does, so only the first half holds.
        results.push('beeps: not played in headless Firefox, which has no sound output on this machine');
        await page.close();
        return;
      }
      await page.waitForFunction(() => {
        dicestudyPage.beep(800, 250);
        dicestudyPage.beep(800, 250);
        return dicestudyPage.stats.beepsPlayed >= 2;
      }, { timeout: 5000, polling: 100 });
      await page.close();
    });

    await test('editing keys', async () => {
      const keys = [...'12', 'Backspace', 'ArrowLeft', ...'9&H1F', 'Escape', ...'59', 'Enter', 's', ...'60', 'Enter', 's', ...'119', 'Enter', 'n'];
      await (await scriptCase('edit', '?ticks=9', ['--ticks', '9'], keys)).page.close();
    });

    await test('?adapter=, ?mode= and ?arithmetic= as the headless options', async () => {
      const runs = [
        ['cga4', '?ticks=3&adapter=cga', ['--adapter', 'cga', '--ticks', '3'], [...'100', 'Enter', 'n']],
        ['mda', '?ticks=3&adapter=mda', ['--adapter', 'mda', '--ticks', '3'], [...'100', 'Enter', 'n']],
        ['mode6', '?ticks=3&mode=6', ['--mode', '6', '--ticks', '3'], [...'100', 'Enter', 'n']],
        // Given twice, the last one wins, as on the headless command line (the
        // throws follow the clock, so the first one would draw another chart).
        ['lastwins', '?ticks=9&adapter=mda&ticks=3&adapter=cga', ['--adapter', 'cga', '--ticks', '3'], [...'100', 'Enter', 'n']],
        // The page has software arithmetic alone; detect finds no x87 unit there.
        ['software', '?ticks=5&arithmetic=software', ['--arithmetic', 'software', '--ticks', '5'], [...'1E39', 'Enter']],
        ['detect', '?ticks=5&arithmetic=Detect', ['--arithmetic', 'software', '--ticks', '5'], [...'250', 'Enter', 'n']],
      ];
      let previous = null;
      for (const [name, query, args, keys] of runs) previous = (await scriptCase(name, query, args, keys, previous)).page;
    });

    await test('1E39 gives the error report, on the screen and on the console', async () => {
      const { page, log, reference } = await scriptCase('error', '?ticks=0', ['--ticks', '0'], [...'1E39', 'Enter']);
      const line = reference.stderr.replace(/\n$/, '');
      assert.match(line, /^Error\s+\d+\s+at pgm-ctr:/);
      const reported = log.console.filter((m) => m.type === 'error').map((m) => m.text);
      assert.ok(reported.includes(line), `the console has "${line}" (it has ${JSON.stringify(reported)})`);
      results.push(`error: console.error "${line}", as the headless program's standard error`);
      await page.close();
    });

    await test('Break during a study: Ctrl+Pause, Ctrl+ScrollLock and the button', async () => {
      // WebDriver BiDi has no key for ScrollLock: Firefox is sent the others.
      let previous = null;
      for (const how of firefox ? ['Pause', 'button'] : ['Pause', 'ScrollLock', 'button']) {
        const { page } = await openPage('?ticks=0', { replacing: previous });
        await waitState(page, 'waiting');
        // Slowed, a count no run of this test can finish: the break comes first.
        await page.click('#slower');
        await page.keyboard.type('1E30');
        await page.keyboard.press('Enter');
        await waitState(page, 'running');
        await sleep(300);
        if (how === 'button') {
          await page.click('#break');
        } else {
          await page.keyboard.down('Control');
          await page.keyboard.press(how);
          await page.keyboard.up('Control');
        }
        await waitState(page, 'ended', 5000);
        const ended = await canvasPixels(page, 'off');
        const title = decodePng(path.join(work, 'title36', '004.png'));
        assert.ok(difference(ended, title).count > 0, 'the chart of the broken study stays');
        previous = page;
      }
      // Download CSV after the Break holds the stopped study, as the panel
      // shows it: a row for each sum, not complete.
      const page = previous;
      await page.click('#numbers-button');
      const panel = await page.evaluate(() => ({
        summary: document.getElementById('numbers-summary').textContent,
        counts: [...document.querySelectorAll('#numbers-rows tr')].map((tr) => tr.children[1].textContent),
      }));
      const [, throws, ticks] = /^(\d+) throws, stopped; seeded at tick (\d+)/.exec(panel.summary) ?? [];
      assert.ok(throws > 0, `the panel shows the stopped study: ${panel.summary}`);
      await page.click('#numbers-csv');
      const file = path.join(downloads, 'dicestudy.csv');
      assert.ok(await downloaded(file), 'the CSV file was saved');
      const [header, ...rows] = fs.readFileSync(file, 'latin1').trimEnd().split('\n').map((line) => line.split(','));
      assert.deepEqual(header.slice(0, 6), ['study', 'seed_ticks', 'throws', 'complete', 'sum', 'count']);
      assert.equal(rows.length, 11, `the CSV after Break has a row for each sum: ${JSON.stringify(rows)}`);
      assert.deepEqual(rows.map((r) => r.slice(0, 6)),
        panel.counts.map((count, i) => ['1', ticks, throws, 'false', String(i + 2), count]), 'the CSV rows are the panel\'s stopped study');
      results.push(`Break: after ${throws} throws, dicestudy.csv has the stopped study's 11 rows (complete=false), the panel's counts`);
    });

    await test('the speed buttons slow the study and let it run again', async () => {
      const { page } = await openPage('?ticks=0');
      await waitState(page, 'waiting');
      for (let i = 0; i < 8; i++) await page.click('#slower');
      await expectSpeed(page, 'slowed 7/7');
      await page.keyboard.type('300');
      await page.keyboard.press('Enter');
      await waitState(page, 'running');
      await sleep(1500);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', 'slowed, 300 throws take more than 1.5 s');
      await page.click('#faster');
      await expectSpeed(page, 'slowed 6/7');
      for (let i = 0; i < 7; i++) await page.click('#faster');
      await expectSpeed(page, 'full speed');
      await waitState(page, 'waiting', 10000);
      await page.close();
    });

    await test('?speed= starts the page at that step, kept when it starts again', async () => {
      const { page } = await openPage('?ticks=0&speed=4');
      await waitState(page, 'waiting');
      await expectSpeed(page, 'slowed 4/7');
      await page.keyboard.type('36');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => / finished/.test(document.getElementById('screen').getAttribute('aria-label') || ''),
        { timeout: 60000 });
      // n ends the program; a key starts it again, at the same step.
      await page.keyboard.press('n');
      await waitState(page, 'ended', 10000);
      await page.keyboard.press('Enter');
      await waitState(page, 'waiting', 10000);
      await expectSpeed(page, 'slowed 4/7');
      results.push('?speed=4: slowed 4/7 at the start and after the program started again');
      await page.close();
    });

    await test('the full screen button, and a fault in the address', async () => {
      const { page } = await openPage('?ticks=0');
      await waitState(page, 'waiting');
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
      // The address takes what the headless options take: a day's ticks at
      // most, adapter names in any case, every value checked (a NUL too, and
      // each of a repeated parameter); a fault is said on the page, within
      // it, and on the console, as one printable line.
      const ticksFault = "dicestudy: ticks takes a whole number of ticks from 0 to 1573039, not";
      const faults = [
        ['?ticks=soon', `${ticksFault} 'soon'`],
        ['?ticks=1573040', `${ticksFault} '1573040'`],
        ['?ticks=0&adapter=EGA&mode=7', 'dicestudy: mode 7 cannot be shown on the ega adapter (modes 0 to 6)'],
        ['?ticks=5%00abc', `${ticksFault} '5\\x00abc'`],
        ['?mode=3%00xyz', "dicestudy: mode takes a video mode from 0 to 7, not '3\\x00xyz'"],
        ['?adapter=cga%00', "dicestudy: adapter takes cga, ega, vga or mda, not 'cga\\x00'"],
        ['?ticks=2&ticks=abc', `${ticksFault} 'abc'`],
        ['?ticks=abc&ticks=2', `${ticksFault} 'abc'`],
        ['?adapter=%1B%5B31m%0A', "dicestudy: adapter takes cga, ega, vga or mda, not '\\x1b[31m\\n'"],
        [`?adapter=${'x'.repeat(5000)}`, `dicestudy: adapter takes cga, ega, vga or mda, not '${'x'.repeat(40)}…'`],
        ['?arithmetic=x87', "dicestudy: arithmetic takes software or detect, not 'x87'"],
        ['?ticks=0&speed=8', "dicestudy: speed takes a step from 0 (full speed) to 7 (the slowest), not '8'"],
        // A key script with the fault dicestudy-headless --keys names.
        ['?ticks=0&keys=1%7BNope%7D', 'dicestudy: keys: unknown key {Nope} at position 2'],
        // Bytes that are not UTF-8 reach the checks as given, and are named
        // as dicestudy-headless names them; valid UTF-8 stays as it is, and
        // a '+' is a space.
        ['?ticks=%ff', `${ticksFault} '\\xff'`],
        ['?adapter=vg%E1', "dicestudy: adapter takes cga, ega, vga or mda, not 'vg\\xe1'"],
        ['?mode=3%C3%A9', "dicestudy: mode takes a video mode from 0 to 7, not '3\u00e9'"],
        ['?adapter=v+ga', "dicestudy: adapter takes cga, ega, vga or mda, not 'v ga'"],
        ['?ticks=0&keys=%ff', 'dicestudy: keys: not valid UTF-8 at byte 1'],
        ['?ticks=0&keys=36%C3%7BEnter%7D', 'dicestudy: keys: not valid UTF-8 at byte 3'],
      ];
      let previous = page;
      for (const [query, message] of faults) {
        const bad = await openPage(query, { replacing: previous });
        await waitState(bad.page, 'ended');
        const shown = await bad.page.$eval('#again', (e) => {
          const box = e.getBoundingClientRect();
          return { text: e.hidden ? '' : e.textContent, inside: box.left >= 0 && box.right <= window.innerWidth };
        });
        const label = query.slice(0, 60);
        assert.equal(shown.text, message, label);
        assert.ok(shown.inside, `${label}: the message stays within the page`);
        // On a phone's width the longest message wraps and still fits.
        if (query.length > 1000) {
          await bad.page.setViewport({ width: 360, height: 640 });
          const narrow = await bad.page.$eval('#again', (e) => {
            const box = e.getBoundingClientRect();
            const line = parseFloat(getComputedStyle(e).lineHeight) || 20;
            return { inside: box.left >= 0 && box.right <= window.innerWidth, lines: Math.round((box.height - 10) / line) };
          });
          assert.ok(narrow.inside && narrow.lines >= 2, `${label}: on a narrow page it wraps within it (${JSON.stringify(narrow)})`);
        }
        assert.ok(bad.log.console.some((m) => m.type === 'error' && m.text === message), `${label}: on the console`);
        // Nothing can start again: the live region says the fault alone.
        assert.deepEqual(await bad.page.evaluate(() => [...window.dicestudyA11y.log]), [`${message}. The program could not start.`],
          `${label}: the announcements`);
        previous = bad.page;
      }
    });

    await test('the PNG button saves the picture of a headless snapshot', async () => {
      const { page } = await openPage('?ticks=0');
      for (const key of ['3', '6', 'Enter']) {
        await waitState(page, 'waiting');
        await page.keyboard.press(key);
      }
      await waitState(page, 'waiting', 30000);
      await page.click('#png');
      const file = path.join(downloads, 'dicestudy.png');
      assert.ok(await downloaded(file), 'the PNG file was saved');
      const saved = decodePng(file);
      const snapshot = decodePng(path.join(work, 'title36', '004.png'));
      assert.equal(difference(saved, snapshot).count, 0, 'the saved PNG is the snapshot');
      // The same file: a palette PNG with the monitor's pixel shape.
      assert.ok(fs.readFileSync(file).equals(fs.readFileSync(path.join(work, 'title36', '004.png'))), 'the saved PNG has the snapshot\'s bytes');
      assert.equal(saved.colourType, 3, 'a palette PNG');
      assert.deepEqual(saved.physical, { x: 6, y: 5, unit: 0 }, 'pHYs: pixels 5 wide to 6 high');
      results.push(`PNG button: dicestudy.png ${saved.width}x${saved.height}, a palette PNG of ${saved.depth} bits a pixel with pHYs 6:5, byte for byte the headless snapshot 004.png`);
      // Save PNG (4:3): the picture in whole 5 by 6 blocks, the file the
      // headless runner writes with --png-scale 4:3.
      await page.click('#png43');
      const sharedFile = path.join(downloads, 'dicestudy-4x3.png');
      assert.ok(await downloaded(sharedFile), 'the 4:3 PNG file was saved');
      const shared = decodePng(sharedFile);
      assert.equal(`${shared.width}x${shared.height}`, '1600x1200', 'the 4:3 picture\'s size');
      const blocks = { width: 1600, height: 1200, rgb: Buffer.alloc(1600 * 1200 * 3) };
      for (let y = 0; y < 1200; y++)
        for (let x = 0; x < 1600; x++)
          snapshot.rgb.copy(blocks.rgb, (y * 1600 + x) * 3, ((y / 6 | 0) * 320 + (x / 5 | 0)) * 3, ((y / 6 | 0) * 320 + (x / 5 | 0)) * 3 + 3);
      assert.equal(difference(shared, blocks).count, 0, 'the 4:3 PNG is the snapshot in blocks of 5 by 6');
      const reference = headlessRun('png43', ['--ticks', '0', '--png-scale', '4:3'], ['3', '6', 'Enter', 'n']);
      assert.ok(fs.readFileSync(sharedFile).equals(fs.readFileSync(path.join(reference.dir, '004-4x3.png'))),
        'the 4:3 PNG has the bytes of the headless 004-4x3.png');
      assert.equal(shared.colourType, 3, 'the 4:3 PNG is a palette PNG');
      assert.equal(shared.depth, saved.depth, 'the 4:3 PNG keeps the depth');
      results.push(`PNG (4:3) button: dicestudy-4x3.png ${shared.width}x${shared.height}, each pixel of 004.png a 5x6 block, byte for byte the headless --png-scale 4:3 snapshot 004-4x3.png`);
      await page.close();
    });

    await test('the numbers panel, Download CSV, and Copy link opened in a fresh page', async () => {
      // On the real clock: the link must carry the tick the study was seeded at.
      if (!firefox) await browser.defaultBrowserContext().overridePermissions(site.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      const { page, log } = await openPage('');
      await waitState(page, 'waiting');
      await page.click('#numbers-button');
      const panelText = () => page.evaluate(() => ({
        summary: document.getElementById('numbers-summary').textContent,
        rows: [...document.querySelectorAll('#numbers-rows tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
        statistic: document.getElementById('numbers-statistic').textContent,
        meaning: document.getElementById('numbers-meaning').textContent,
      }));
      assert.match((await panelText()).summary, /^No study yet/);
      // The panel lies outside the screen's box: below it or beside it.
      const boxes = await page.evaluate(() => [document.getElementById('screen'), document.getElementById('numbers')]
        .map((e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; }));
      assert.ok(boxes[1].top >= boxes[0].bottom || boxes[1].left >= boxes[0].right, `the panel is off the screen: ${JSON.stringify(boxes)}`);
      for (const key of [...'1000', 'Enter']) {
        await waitState(page, 'waiting');
        await page.keyboard.press(key);
      }
      await waitState(page, 'waiting', 30000);
      await page.waitForFunction(() => /finished/.test(document.getElementById('numbers-summary').textContent), { timeout: 5000 });
      const shown = await panelText();
      const ticks = Number(/seeded at tick (\d+)/.exec(shown.summary)[1]);
      assert.equal(shown.rows.length, 11, 'a row for each sum');
      assert.deepEqual(shown.rows.map((r) => r[0]), ['2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12']);

      // The headless runner at that tick: the same counts, chi-square and CSV.
      const reference = spawnSync(headless, ['--ticks', String(ticks), '--keys', '1000{Enter}', '--counts', '-',
        '--snapshots', path.join(work, 'numbers')], { env: { PATH: process.env.PATH, 87: 'F' }, timeout: 60000 });
      assert.equal(reference.status, 0, String(reference.stderr));
      const waits = fs.readdirSync(path.join(work, 'numbers')).filter((f) => /^\d{3}\.json$/.test(f)).sort();
      const study = JSON.parse(fs.readFileSync(path.join(work, 'numbers', waits[waits.length - 1]))).study;
      assert.deepEqual(shown.rows.map((r) => Number(r[1])), Object.values(study.counts), 'the counts of the headless study');
      // A p-value near 1 (one study in a thousand) is shown as 1 less its complement.
      const pShown = study.pValueComplement < 0.001 ? `1 \u2212 ${study.pValueComplement.toPrecision(3)}` : study.pValue.toPrecision(3);
      assert.ok(shown.statistic.includes(`Chi-square ${study.chiSquare.toFixed(3)} `) && shown.statistic.includes(`p-value ${pShown}.`),
        `${shown.statistic} says the headless chi-square ${study.chiSquare} and p-value ${study.pValue} (1 - p ${study.pValueComplement})`);
      assert.match(shown.meaning, /^Fair dice would (stray this far|come this close) .*\.$/);

      await page.click('#numbers-csv');
      const file = path.join(downloads, 'dicestudy.csv');
      assert.ok(await downloaded(file), 'the CSV file was saved');
      assert.equal(fs.readFileSync(file, 'latin1'), reference.stdout.toString('latin1'), 'the CSV is the headless --counts - output');

      await page.click('#numbers-copy');
      const expectedLink = `${site.url}?ticks=${ticks}&keys=1000%7BEnter%7D`;
      await page.waitForFunction((l) => document.getElementById('numbers-link').value === l, { timeout: 5000 }, expectedLink);
      let copied = 'not read (no clipboard permission in this browser)';
      if (!firefox) {
        copied = await page.evaluate(() => navigator.clipboard.readText());
        assert.equal(copied, expectedLink, 'the clipboard holds the link');
      }
      assert.deepEqual(log.errors, []);

      // The link in a new tab: the same canvas, the headless snapshot's.
      const before = await canvasPixels(page, 'off');
      const linked = await openPage(expectedLink.slice(site.url.length), { replacing: page });
      await waitState(linked.page, 'waiting', 30000);
      assert.equal(difference(await canvasPixels(linked.page, 'off'), before).count, 0, 'the linked page shows the same canvas');
      await expectSnapshot(linked.page, path.join(work, 'numbers', waits[waits.length - 1].replace('.json', '.png')), 'the linked study');

      // While a study runs the panel follows it, frame by frame, to its end
      // (slowed: at full speed any study ends within a frame or two).
      await linked.page.click('#slower');
      await expectSpeed(linked.page, 'slowed 1/7');
      await linked.page.click('#numbers-button');
      await linked.page.evaluate(() => {
        window.summaries = [];
        const sample = () => {
          const text = document.getElementById('numbers-summary').textContent;
          if (window.summaries[window.summaries.length - 1] !== text) window.summaries.push(text);
          if (!/finished/.test(text) || window.summaries.length < 2) requestAnimationFrame(sample);
        };
        requestAnimationFrame(sample);
      });
      await linked.page.keyboard.press('s');
      for (const key of [...'300000', 'Enter']) {
        await waitState(linked.page, 'waiting');
        await linked.page.keyboard.press(key);
      }
      await waitState(linked.page, 'waiting', 120000);
      await linked.page.waitForFunction(() => /^300000 throws, finished/.test(document.getElementById('numbers-summary').textContent), { timeout: 5000 });
      const summaries = await linked.page.evaluate(() => window.summaries);
      const running = summaries.filter((t) => / under way;/.test(t)).map((t) => Number(t.split(' ')[0]));
      assert.ok(running.length >= 2 && running.every((n, i) => i === 0 || n > running[i - 1]) && running[running.length - 1] < 300000,
        `the panel grew with the study: ${summaries.join(' | ')}`);
      assert.deepEqual(linked.log.errors, []);
      results.push(`numbers: a study of 1000 on the real clock (tick ${ticks}): the panel's counts and chi-square are the headless ones, dicestudy.csv is the headless --counts - output byte for byte, Copy link gave ${expectedLink.slice(site.url.length)} (clipboard: ${copied === expectedLink ? 'the same' : copied}), and the fresh page it opens shows the same canvas as the first and as the headless snapshot; while 300000 slowed throws ran the panel showed ${running.length} counts on the way`);
      await linked.page.close();
    });

    // Counts past 2^53 and a p-value past the doubles' range, as the program
    // sends them for whole cycles of the generator (2^31 throws from seed 0,
    // the counts below) at one cycle and at 3.4028235E38 throws: the panel
    // shows every digit and says what the p-value means there.
    await test('the numbers panel keeps every digit of counts past 2^53 and of a tiny p-value', async () => {
      const cycle = [59652325n, 119304648n, 178956970n, 238609294n, 298261618n, 357913936n, 298261623n, 238609292n, 178956970n, 119304648n, 59652324n];
      const numbersOf = (times, chiSquare, pValue, pValueComplement) => {
        const counts = cycle.map((c, i) => `"${i + 2}": ${c * times}`).join(', ');
        const probabilities = cycle.map((c, i) => `"${i + 2}": ${(i < 6 ? i + 1 : 11 - i) / 36}`).join(', ');
        return `{\n  "study": {\n    "throws": ${times * 2147483648n},\n    "complete": true,\n    "counts": {${counts}},\n    "seedTicks": 0,\n`
          + `    "seed": "00000000",\n    "probabilities": {${probabilities}},\n    "chiSquare": ${chiSquare},\n    "degreesOfFreedom": 10,\n`
          + `    "pValue": ${pValue},\n    "pValueComplement": ${pValueComplement}\n  },\n  "typed": "${times * 2147483648n}"\n}\n`;
      };
      const { page, log } = await openPage('?ticks=0');
      await waitState(page, 'waiting');
      await page.click('#numbers-button');
      const shownFor = async (json, throws) => {
        const before = await page.$eval('#numbers-summary', (e) => e.textContent);
        await page.evaluate((text) => dicestudyPage.showNumbers(text), json);
        await page.waitForFunction((b) => document.getElementById('numbers-summary').textContent !== b, { timeout: 5000 }, before);
        assert.equal(await page.$eval('#numbers-summary', (e) => e.textContent), `${throws} throws, finished; seeded at tick 0 (seed 00000000).`);
        return page.evaluate(() => ({
          rows: [...document.querySelectorAll('#numbers-rows tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
          statistic: document.getElementById('numbers-statistic').textContent,
          meaning: document.getElementById('numbers-meaning').textContent,
        }));
      };
      const times = 158456315583795709447797473280n;
      const largest = await shownFor(numbersOf(times, '3.937272820412805e+22', '4.7645148523982704e-8549679298264670826623', '1'), '340282346638528859811704183484516925440');
      assert.deepEqual(largest.rows.map((r) => r[1]), cycle.map((c) => String(c * times)), 'every digit of each count');
      assert.deepEqual([largest.rows[0].slice(2), largest.rows[5].slice(2)],
        [['2.78 %', '2.78 %', '+228881344732149358091263016960.00'], ['16.67 %', '16.67 %', '-845100349780243783721586524160.00']],
        'the shares and the exact deviations');
      assert.equal(largest.statistic, 'Chi-square 3.937e+22 with 10 degrees of freedom; p-value 4.76e-8549679298264670826623.');
      assert.match(largest.meaning, /^Fair dice would stray this far .* almost no studies: .* went round its cycle 158456315583795709447797473280 times, so it measures the generator, not dice\. The cycle itself is a little uneven/);
      const one = await shownFor(numbersOf(1n, '2.484768629074097e-7', '1', '2.4665987512388997e-37'), '2147483648');
      assert.deepEqual(one.rows.map((r) => r[1]), cycle.map(String));
      assert.equal(one.statistic, 'Chi-square 2.485e-7 with 10 degrees of freedom; p-value 1 \u2212 2.47e-37.');
      assert.match(one.meaning, /^Fair dice would come this close .* almost no studies: the counts are too even for chance\. .* went round its cycle 1 time, so it measures the generator, not dice\.$/);
      assert.deepEqual(log.errors, []);
      results.push(`numbers of whole cycles: at 3.4028235E38 throws the panel shows every digit, "${largest.statistic}"; at one cycle "${one.statistic}"`);
      await page.close();
    });

    // A million throws, the study timed beside the native program's; a
    // hundred times as many; 10^9; and 1E30, far past the generator's
    // cycle. The long tier (DICESTUDY_WEB_LONG=1) watches 10^10 as well.
    const studies = [['1000000', 3], ['100000000', 1], ['1000000000', 1], ['1E30', 1]];
    if (process.env.DICESTUDY_WEB_LONG === '1') studies.push(['10000000000', 1]);
    for (const [count, runs] of studies) {
      await test(`a study of ${count} throws keeps the page responsive`, async () => {
        const { page } = await openPage('?ticks=0');
        // A page's first study compiles the code its throws run through, once
        // a page, as its loading does: one task of 105 ms on a loaded machine.
        // A first study of 10^6 throws, not measured, takes that here.
        await waitState(page, 'waiting');
        await page.keyboard.type('1000000');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => /, finished:/.test(document.getElementById('screen').getAttribute('aria-label') ?? ''), { timeout: 60000 });
        const browserTimes = [];
        let watched;
        for (let run = 0; run < runs; run++) {
          await waitState(page, 'waiting');
          await page.keyboard.press('s');
          await waitState(page, 'waiting');
          await page.keyboard.type(count);
          const waits = sampleWaits();
          await page.evaluate(() => {
            // Tasks of the page's loading may be reported later still.
            window.longTasksSince = performance.now();
            window.frameGaps.since = performance.now();
            window.frameGaps.longest = 0;
            window.frameGaps.count = 0;
            window.stateTimes.length = 0;
            window.framesDrawn = dicestudyPage.stats.frames;
            // At every animation frame of the study: the lit pixels above
            // the axis, where the bars grow.
            window.barPixels = [];
            window.stopSampling = false;
            const canvas = document.getElementById('screen');
            const sample = () => {
              if (window.stopSampling) return;
              const { data } = canvas.getContext('2d').getImageData(40, 100, 260, 78);
              let lit = 0;
              for (let i = 0; i < data.length; i += 4) if (data[i] > 0 || data[i + 2] > 0) lit++;
              window.barPixels.push(lit);
              requestAnimationFrame(sample);
            };
            requestAnimationFrame(sample);
          });
          await page.keyboard.press('Enter');
          await page.waitForFunction(() => window.stateTimes.some((t) => t.state === 'finished'), { timeout: 300000, polling: 5 });
          await waitState(page, 'waiting', 300000);
          const study = await page.evaluate(() => {
            window.stopSampling = true;
            const end = window.stateTimes.find((t) => t.state === 'finished');
            return {
              // From the Enter key to the chart's label saying it finished.
              ms: end.at - window.enterAt,
              barPixels: window.barPixels,
              longTasks: window.longTasks.filter((task) => task.start >= window.longTasksSince),
              longestFrameGap: window.frameGaps.longest,
              animationFrames: window.frameGaps.count,
              drawn: dicestudyPage.stats.frames - window.framesDrawn,
              longestRunMs: dicestudyPage.stats.longestRunMs,
            };
          });
          // Each long task with the time the page's thread waited for a CPU
          // in it: time a loaded machine adds to the page's tasks.
          waits.stop();
          const origin = await page.evaluate(() => performance.timeOrigin);
          for (const task of study.longTasks) task.waited = waits.waited(origin + task.start, origin + task.start + task.duration);
          const { barPixels } = study;
          const growing = barPixels.filter((v, i) => i > 0 && v > barPixels[i - 1]).length;
          // A loaded machine (the test command runs its stages side by side)
          // stretches a slice past the browser's 50 ms mark by the time the
          // page's thread waits for a CPU in it (tasks of 124 and 130 ms at a
          // load of 100 on 15 cores); a page that kept control through a
          // study would run for far longer on the CPU itself.
          assert.deepEqual(study.longTasks.filter((task) => task.duration - task.waited >= 100), [],
            'no task of the page ran 100 ms or longer, less the time its thread waited for a CPU in it');
          // The first and last frames of a study may fall before its first
          // throw or after its end; a short study has only a few frames.
          assert.ok(study.drawn >= 0.75 * (study.animationFrames - 2),
            `pictures drawn ${study.drawn} in ${study.animationFrames} animation frames`);
          study.growing = growing;
          browserTimes.push(study.ms);
          if (!watched) watched = study;
        }
        // The whole native program, no snapshots.
        const nativeTimes = [];
        for (let run = 0; run < runs; run++) {
          const started = process.hrtime.bigint();
          const native = spawnSync(headless, ['--ticks', '0', '--keys', `${count}{Enter}n`], {
            env: { PATH: process.env.PATH, 87: 'F' }, stdio: 'ignore', timeout: 300000,
          });
          assert.equal(native.status, 0);
          nativeTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
        }
        const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];
        const list = (times) => times.map((t) => t.toFixed(0)).join(', ');
        const browserMs = median(browserTimes);
        const nativeMs = median(nativeTimes);
        const of = runs > 1 ? 'median of ' : '';
        results.push(`${count} throws: browser ${browserMs.toFixed(0)} ms (${of}${list(browserTimes)}; Enter to the again prompt), native headless program with 87=F ${nativeMs.toFixed(0)} ms (${of}${list(nativeTimes)}; the whole process); ratio ${(browserMs / nativeMs).toFixed(2)}`);
        results.push(`${count} throws: long tasks (>= 50 ms) ${watched.longTasks.length ? watched.longTasks.map((task) => `${task.duration.toFixed(0)} ms`).join(", ") : "none"}${watched.longTasks.length && !firefox ? ` (of which the page's thread waited ${watched.longTasks.map((task) => `${task.waited.toFixed(0)} ms`).join(', ')} for a CPU)` : ''}; longest run of the program without giving control back ${watched.longestRunMs.toFixed(1)} ms; longest gap between animation frames ${watched.longestFrameGap.toFixed(1)} ms; ${watched.drawn} pictures drawn in ${watched.animationFrames} animation frames, ${watched.stretches} stretches counted by the workers; the bars grew in ${watched.growing} of ${watched.barPixels.length} frames sampled (lit pixels: ${watched.barPixels.length > 12 ? `${watched.barPixels.slice(0, 12).join(' ')} ...` : watched.barPixels.join(' ')})`);
        await page.close();
      });
    }

    await test('a whole study with the touch keys and buttons alone', async () => {
      const { page, log } = await openPage('?ticks=0', { touch: true });
      assert.equal(await page.$eval('#touchkeys', (e) => e.hidden), false, 'the touch keys are shown');
      // Headless Firefox cannot make touches (WebDriver BiDi's touch actions
      // fail there): it clicks the same keys and buttons with the mouse.
      const touch = async (selector) => {
        const element = await page.$(selector);
        await (firefox ? element.click() : element.tap());
      };
      const tap = (key) => touch(`#touchkeys button[data-key="${key}"]`);
      await waitState(page, 'waiting');
      await expectSnapshot(page, path.join(work, 'title36', '001.png'), 'touch title');
      for (const key of ['3', '6', 'Enter']) {
        await waitState(page, 'waiting');
        await tap(key);
      }
      await waitState(page, 'waiting', 30000);
      await expectSnapshot(page, path.join(work, 'title36', '004.png'), 'touch study of 36');
      await tap('s');
      await waitState(page, 'waiting');
      // Slowed, far more throws than the test waits for: the break comes first.
      await touch('#slower');
      for (const key of [...'999999999990', 'Backspace', 'Enter']) {
        await waitState(page, 'waiting');
        await tap(key);
      }
      await waitState(page, 'running');
      await touch('#slower');
      await touch('#faster');
      await touch('#break');
      await waitState(page, 'ended', 5000);
      await touch('#screen');
      await waitState(page, 'waiting');
      await expectSnapshot(page, path.join(work, 'title36', '001.png'), 'touch restart');
      for (const key of ['3', '6', 'Enter']) {
        await waitState(page, 'waiting');
        await tap(key);
      }
      await waitState(page, 'waiting', 30000);
      await tap('n');
      await waitState(page, 'ended');
      await expectSnapshot(page, path.join(work, 'title36', 'end.png'), 'touch end');
      assert.deepEqual(log.errors, []);
      results.push(`touch${firefox ? ' (mouse clicks on the touch keys)' : ''}: a study of 36, s, Break during a study, a tap to start again and n, with touch keys and buttons alone; screens identical to the snapshots`);
      await page.close();
    });

    await require('./page-cases').run({
      test, openPage, waitState, playKeys, headlessRun, expectSnapshot, serve, sleep, work, results, firefox, siteDir,
      // The folder of the case's downloads.
      get downloads() { return downloads; },
      newTab,
    });
  } finally {
    await closeBrowser();
    site.server.kill();
  }
  console.log('web test results:');
  for (const line of results) console.log(`  ${line}`);
}

main().then(
  () => {
    clearTimeout(overall);
    fs.rmSync(work, { recursive: true, force: true });
    // Ended: whatever a case left running (a server, a browser's pipe) does
    // not keep the run waiting.
    process.exit(0);
  },
  (error) => {
    console.error(`not ok - ${error.stack || error}`);
    console.error(`(files kept in ${work})`);
    if (browser) browser.process()?.kill('SIGKILL');
    if (site) site.server.kill();
    process.exit(1);
  },
);
