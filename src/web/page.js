'use strict';
// The page around the program: the program (dicestudy.js) draws, beeps and
// takes the user's keys through window.dicestudyPage.
window.dicestudyPage = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const monitor = document.getElementById('monitor');
  const again = document.getElementById('again');
  const events = [];
  const stats = { longestRunMs: 0, beeps: 0, beepsPlayed: 0, frames: 0, lastPngUrl: null, counterWorkers: 0, blocksCounted: 0, stretches: 0 };
  const states = ['running', 'waiting', 'ended'];
  const kinds = { key: 1, breakKey: 2, slower: 3, faster: 4, savePng: 5, restart: 6, saveCsv: 7 };
  let image = null;
  // Set at each animation frame while the program runs and asks for them:
  // it draws once for each. A waiting program asks for none.
  let frameDue = false;
  let frameAsked = false;
  const markFrame = () => {
    frameAsked = false;
    frameDue = true;
  };
  let border = '';
  let state = '';

  // The text cursor: a box over its cell that the browser blinks by itself,
  // in phase with the program's blink (4/15 s on, 4/15 s off from the
  // page's start), so a program waiting at a prompt costs the page nothing.
  const cursor = document.createElement('div');
  cursor.id = 'cursor';
  cursor.hidden = true;
  cursor.setAttribute('aria-hidden', 'true');
  monitor.appendChild(cursor);
  const blinkPhaseMs = 4000 / 15;
  // Stopped while there is no cursor: the browser would tick it at every
  // frame on its main thread.
  const cursorBlink = cursor.animate([{ opacity: 1, easing: 'step-end' }, { opacity: 0, offset: 0.5 }, { opacity: 0 }],
    { duration: 2 * blinkPhaseMs, iterations: Infinity });
  cursorBlink.cancel();
  let cursorBox = null;
  function placeCursor() {
    if (!cursorBox) return;
    // Where the canvas stands in the monitor, to the fraction of a pixel.
    const picture = canvas.getBoundingClientRect();
    const around = monitor.getBoundingClientRect();
    const scaleX = picture.width / canvas.width;
    const scaleY = picture.height / canvas.height;
    cursor.style.left = `${picture.left - around.left - monitor.clientLeft + cursorBox.left * scaleX}px`;
    cursor.style.top = `${picture.top - around.top - monitor.clientTop + cursorBox.top * scaleY}px`;
    cursor.style.width = `${cursorBox.width * scaleX}px`;
    cursor.style.height = `${cursorBox.height * scaleY}px`;
  }

  // The picture at 4:3 as the monitor showed it, as large as the window
  // allows, inside a margin of border colour; a phone's narrow screen has no
  // room to spare for the margin.
  function layout() {
    const width = monitor.clientWidth;
    const height = monitor.clientHeight;
    const margin = width < 600 ? 1 : 0.94;
    const pictureWidth = Math.max(4, Math.floor(Math.min(width, (height * 4) / 3) * margin));
    canvas.style.width = `${pictureWidth}px`;
    canvas.style.height = `${(pictureWidth * 3) / 4}px`;
    placeCursor();
  }
  window.addEventListener('resize', layout);
  new ResizeObserver(layout).observe(monitor);

  // Browsers allow sound only from a user's gesture on.
  let audio = null;
  let soundEnd = 0;
  function unlockSound() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
    }
    if (audio.state === 'suspended') audio.resume();
  }
  for (const name of ['keydown', 'pointerdown', 'touchend', 'click'])
    window.addEventListener(name, unlockSound, { capture: true });

  // A program waiting for the next frame is woken at once by a key or button.
  let wakeWaiting = null;
  function push(kind, extra) {
    events.push(Object.assign({ kind }, extra));
    cutCounting();
    if (wakeWaiting) {
      const wake = wakeWaiting;
      wakeWaiting = null;
      soon(wake);
    }
  }

  // A focused control keeps the keys that work it (Tab moves the focus
  // everywhere); the screen, the page and the controls give the program
  // every other key.
  const controlKeys = new Set(['Enter', ' ', 'Escape', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End']);
  function browserKeeps(event) {
    if (event.key === 'Tab') return true;
    const target = event.target;
    if (!(target instanceof Element) || target === canvas || target === document.body) return false;
    if (target.closest('input, textarea, select, [contenteditable]')) return true;
    return controlKeys.has(event.key) && target.closest('button, a, summary, [tabindex]') !== null;
  }

  window.addEventListener('keydown', (event) => {
    // Keys the browser keeps: full screen, developer tools, the system's own.
    if (event.metaKey || event.key === 'F11' || event.key === 'F12' || event.isComposing) return;
    if (browserKeeps(event)) return;
    event.preventDefault();
    push(kinds.key, {
      key: event.key, ctrl: event.ctrlKey, shift: event.shiftKey, alt: event.altKey, repeat: event.repeat,
    });
  });

  const button = (id, kind) => document.getElementById(id).addEventListener('click', () => push(kind));
  button('break', kinds.breakKey);
  button('slower', kinds.slower);
  button('faster', kinds.faster);
  button('png', kinds.savePng);
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });
  // A click on the screen, or on the banner under it, starts it again.
  for (const target of [monitor, again])
    target.addEventListener('click', () => {
      if (state === 'ended') push(kinds.restart);
    });
  // A click leaves the focus where it was, so Enter and Space typed after
  // clicking a button go to the program; Tab still reaches every button.
  for (const element of document.querySelectorAll('button'))
    element.addEventListener('mousedown', (event) => event.preventDefault());

  const touchKeys = document.getElementById('touchkeys');
  for (const key of touchKeys.querySelectorAll('button'))
    key.addEventListener('click', () => push(kinds.key, { key: key.dataset.key }));

  // A study goes on in a hidden page at full speed without drawing; shown
  // again, the page shows the last picture and wakes a waiting program for
  // its blink phase.
  let pictureHeld = false;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) return;
    if (pictureHeld) {
      pictureHeld = false;
      context.putImageData(image, 0, 0);
      stats.frames++;
    }
    if (wakeWaiting) {
      const wake = wakeWaiting;
      wakeWaiting = null;
      soon(wake);
    }
  });

  // A macrotask without the clamping of nested timers.
  const channel = new MessageChannel();
  const woken = [];
  channel.port1.onmessage = () => woken.shift()();
  function soon(wakeUp) {
    woken.push(wakeUp);
    channel.port2.postMessage(0);
  }

  // Workers (counter.js) count the blocks of a long study's throws with the
  // counter module of the build the page loaded, each taking the next block
  // as it finishes one. They start at the first long study (the program
  // counts alone until two are ready) and sleep between blocks and studies.
  // ?workers=N asks for N of them (0: none).
  const workersAsked = new URLSearchParams(location.search).get('workers');
  let counters = null;
  let countersBroken = false;
  function stopCounters(error) {
    if (countersBroken) return;
    countersBroken = true;
    console.warn(`dicestudy: the throws are counted without workers (${error})`);
    if (counters && counters.failed) counters.failed();
  }
  // The module is compiled here while the workers start, then given to
  // each.
  function startCounters(count) {
    const file = document.documentElement.dataset.lanes === 'simd128' ? 'counter-simd.wasm' : 'counter.wasm';
    counters = { workers: [], ready: 0, failed: null };
    const fetched = () => fetch(file).then((response) => {
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      return response;
    });
    // Streaming compiles as the bytes come, where the server names the type.
    const module = WebAssembly.compileStreaming(fetched())
      .catch(() => fetched().then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
    try {
      for (let i = 0; i < count; i++) {
        const worker = new Worker('counter.js');
        worker.onerror = (event) => stopCounters(event.message || 'a worker failed');
        worker.onmessage = ({ data }) => {
          if (data.error) {
            stopCounters(data.error);
            return;
          }
          worker.ready = true;
          stats.counterWorkers = ++counters.ready;
        };
        counters.workers.push(worker);
      }
    } catch (error) {
      stopCounters(error);
    }
    module.then((compiled) => {
      for (const worker of counters.workers) worker.postMessage({ module: compiled });
    }, stopCounters);
  }
  // The workers ready to count; -1 while they start.
  function counterWorkers() {
    if (countersBroken || typeof Worker !== 'function' || typeof WebAssembly !== 'object') return 0;
    // One core stays the page's. On a 15-core machine 8 workers counted 10^9
    // throws in 264-285 ms, 12 in 177-183 ms; more were not tried.
    const asked = workersAsked !== null ? Number(workersAsked) : (navigator.hardwareConcurrency || 1) - 1;
    const count = Number.isInteger(asked) ? Math.max(0, Math.min(asked, 12)) : 0;
    if (count === 0) return 0;
    if (!counters) startCounters(count);
    return counters.ready >= 2 || counters.ready === count ? counters.ready : -1;
  }
  // Gives the blocks to the ready workers, each a share (every n-th block)
  // to count one after another without waiting on this thread;
  // awaitCounts(done) then calls done(result) once the workers have counted
  // them all, or sooner: at the next animation frame, or when the user does
  // something, each stops after the block it is counting. result: { blocks,
  // counts, seeds }, how many first blocks were counted, their counts added
  // and the seed each ended at; null if a worker failed (the program counts
  // the throws then, and in every later study too).
  let job = null;
  let jobs = 0;
  function settle(result) {
    const current = job;
    if (!current || current.settled) return;
    current.settled = true;
    current.result = result;
    stats.stretches++;
    counters.failed = null;
    if (current.done) current.done(result);
  }
  function settleCounted() {
    const counts = new Array(13).fill(0);
    const seeds = [];
    let first = 0;
    for (; first < job.blocks.length && job.results[first]; first++) {
      for (let k = 0; k < 13; k++) counts[k] += job.results[first].counts[k];
      seeds.push(job.results[first].seed);
    }
    settle({ blocks: first, counts, seeds });
  }
  function cutCounting() {
    if (!job || job.settled || job.cut) return;
    job.cut = true;
    for (const worker of job.workers) worker.postMessage({ cut: job.id });
  }
  function countThrows(blocks) {
    const workers = counters.workers.filter((worker) => worker.ready);
    const current = { id: ++jobs, blocks, workers, results: [], running: workers.length, cut: false, settled: false, done: null };
    job = current;
    counters.failed = () => settle(null);
    workers.forEach((worker, w) => {
      const share = [];
      for (let i = w; i < blocks.length; i += workers.length) share.push({ index: i, seed: blocks[i].seed, throws: blocks[i].throws });
      worker.onmessage = ({ data }) => {
        if (data.error) {
          stopCounters(data.error);
          return;
        }
        if (data.job !== current.id || current.settled) return;
        if (data.done) {
          if (--current.running === 0) settleCounted();
          return;
        }
        stats.blocksCounted++;
        current.results[data.index] = data;
      };
      worker.postMessage({ job: current.id, blocks: share });
    });
  }
  function awaitCounts(done) {
    if (job.settled) {
      done(job.result);
      return;
    }
    job.done = done;
    requestAnimationFrame(cutCounting);
  }

  return {
    stats,
    counterWorkers,
    countThrows,
    awaitCounts,
    takeEvent: () => events.shift(),
    discardEvents: () => { events.length = 0; },
    pendingEvents: () => events.length,
    takeFrameDue() {
      const due = frameDue;
      frameDue = false;
      if (!frameAsked) {
        frameAsked = true;
        requestAnimationFrame(markFrame);
      }
      return due;
    },
    // The study's numbers (JSON, or "null") for the numbers panel
    // (numbers.js), and the CSV of the run's studies it asked for.
    showNumbers(json) {
      document.dispatchEvent(new CustomEvent('dicestudy:numbers', { detail: { numbers: JSON.parse(json) } }));
    },
    requestCsv: () => push(kinds.saveCsv),
    saveCsv(text) {
      document.dispatchEvent(new CustomEvent('dicestudy:csv', { detail: { text } }));
    },
    showCursor(shown, left, top, width, height, colour) {
      cursorBox = shown ? { left, top, width, height } : null;
      cursor.hidden = !shown;
      if (!shown) {
        cursorBlink.cancel();
        return;
      }
      if (cursorBlink.playState !== 'running') cursorBlink.startTime = 0;
      cursor.style.background = `#${colour.toString(16).padStart(6, '0')}`;
      placeCursor();
    },
    // What the screen says, for the page's text alternatives (a11y.js).
    showText(textMode, text) {
      document.dispatchEvent(new CustomEvent('dicestudy:text', { detail: { textMode, lines: text.split('\n') } }));
    },
    showFault(text) {
      again.textContent = text;
      again.hidden = false;
      document.dispatchEvent(new CustomEvent('dicestudy:fault', { detail: { text } }));
    },
    draw(pixels, width, height, borderColour, blinkVisible) {
      if (canvas.width !== width || canvas.height !== height || !image) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
        layout();
      }
      image.data.set(pixels);
      // A hidden page keeps the picture and shows it when it is shown.
      if (document.hidden) {
        pictureHeld = true;
      } else {
        context.putImageData(image, 0, 0);
        stats.frames++;
      }
      const colour = `#${borderColour.toString(16).padStart(6, '0')}`;
      if (colour !== border) {
        border = colour;
        document.body.style.background = colour;
      }
      const blink = blinkVisible ? 'on' : 'off';
      if (document.body.dataset.blink !== blink) document.body.dataset.blink = blink;
    },
    // The file the program made: the same bytes as the headless snapshot.
    savePng(bytes) {
      if (stats.lastPngUrl) URL.revokeObjectURL(stats.lastPngUrl);
      stats.lastPngUrl = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      const link = document.createElement('a');
      link.href = stats.lastPngUrl;
      link.download = 'dicestudy.png';
      link.click();
    },
    // The speaker's beeps, one after another as the PC played them.
    beep(frequency, milliseconds) {
      stats.beeps++;
      if (!audio || audio.state !== 'running') return;
      const start = Math.max(audio.currentTime, soundEnd);
      const end = start + milliseconds / 1000;
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = frequency;
      gain.gain.value = 0.12;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(start);
      oscillator.stop(end);
      soundEnd = end;
      stats.beepsPlayed++;
    },
    showSpeed(text) { document.getElementById('speed').textContent = text; },
    showState(number) {
      const name = states[number];
      if (name === state) return;
      state = name;
      document.body.dataset.state = name;
      again.hidden = name !== 'ended';
      document.dispatchEvent(new CustomEvent('dicestudy:state', { detail: { state: name } }));
    },
    // At the next animation frame, or at once when the user does something;
    // a hidden page gets no frames, so a timer too.
    afterFrame(wakeUp) {
      let done = false;
      const once = () => {
        if (done) return;
        done = true;
        if (wakeWaiting === once) wakeWaiting = null;
        wakeUp();
      };
      wakeWaiting = once;
      requestAnimationFrame(once);
      setTimeout(once, 100);
    },
    // Until the user does something, or timeoutMs (when not negative: the
    // picture blinks) for its next blink phase. No frame and no timer else.
    afterEvent(wakeUp, timeoutMs) {
      let timer = 0;
      let done = false;
      const once = () => {
        if (done) return;
        done = true;
        if (wakeWaiting === once) wakeWaiting = null;
        clearTimeout(timer);
        wakeUp();
      };
      wakeWaiting = once;
      // Nothing blinks in a hidden page: it sleeps until shown.
      if (timeoutMs >= 0 && !document.hidden) timer = setTimeout(once, timeoutMs);
      else if (timeoutMs < 0) document.body.dataset.blink = 'still';
    },
    soon,
  };
})();

// The address's ?ticks=, ?adapter=, ?mode=, ?arithmetic= and ?keys= are the
// headless program's options, every one in the order given (the last wins,
// each is checked). Their values go percent-encoded, so a NUL reaches the
// checks whole instead of ending the value.
var Module = {
  arguments: (() => {
    const query = new URLSearchParams(location.search);
    const encode = (value) =>
      Array.from(new TextEncoder().encode(value), (byte) => `%${byte.toString(16).padStart(2, '0')}`).join('');
    const list = [];
    for (const [name, value] of query)
      if (['ticks', 'adapter', 'mode', 'arithmetic', 'keys'].includes(name)) list.push(`--${name}`, encode(value));
    return list;
  })(),
  printErr: (text) => console.error(text),
};
