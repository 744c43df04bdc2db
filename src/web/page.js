'use strict';
// The page around the program: the program (dicestudy.js) draws, beeps and
// takes the user's keys through window.dicestudyPage.

// The address's parameters in order, each value still percent-encoded ('+'
// as %20), so that the program decodes the very bytes given: a byte that
// is not UTF-8 is named as the headless runner names it, where
// URLSearchParams would have made it U+FFFD. Names are read as
// URLSearchParams reads them.
const dicestudyAddress = (() => {
  const parameters = [];
  for (const part of location.search.slice(1).split('&')) {
    if (part === '') continue;
    const at = part.includes('=') ? part.indexOf('=') : part.length;
    const [[name]] = new URLSearchParams(`${part.slice(0, at)}=`);
    parameters.push([name, part.slice(at + 1).replaceAll('+', '%20')]);
  }
  return {
    parameters,
    // The value the program takes of a repeated one: the last.
    last(name) {
      const given = parameters.filter(([n]) => n === name);
      return given.length ? given[given.length - 1][1] : undefined;
    },
  };
})();

window.dicestudyPage = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const monitor = document.getElementById('monitor');
  const again = document.getElementById('again');
  const events = [];
  const stats = { longestRunMs: 0, beeps: 0, beepsPlayed: 0, frames: 0, lastPngUrl: null };
  const states = ['running', 'waiting', 'ended'];
  const kinds = { key: 1, breakKey: 2, slower: 3, faster: 4, savePng: 5, restart: 6, saveCsv: 7, saveConvergenceCsv: 8, savePng4By3: 9 };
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
  button('png43', kinds.savePng4By3);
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

  return {
    stats,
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
      // Every number as its text, so that counts past 2^53 and a p-value
      // below the doubles' range keep their digits (numbers.js reads them).
      const texts = json.replace(/"(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/g,
        (token) => (token[0] === '"' ? token : `"${token}"`));
      document.dispatchEvent(new CustomEvent('dicestudy:numbers', { detail: { numbers: JSON.parse(texts) } }));
    },
    requestCsv: () => push(kinds.saveCsv),
    requestConvergenceCsv: () => push(kinds.saveConvergenceCsv),
    saveCsv(text, name = 'dicestudy.csv') {
      document.dispatchEvent(new CustomEvent('dicestudy:csv', { detail: { text, name } }));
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
    // On the chart, countLine is the count's line as the program took it;
    // study names the page's study as the numbers' serial does.
    showText(textMode, text, countLine, study) {
      document.dispatchEvent(new CustomEvent('dicestudy:text', { detail: { textMode, lines: text.split('\n'), countLine, study } }));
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
    savePng(bytes, name = 'dicestudy.png') {
      if (stats.lastPngUrl) URL.revokeObjectURL(stats.lastPngUrl);
      stats.lastPngUrl = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      const link = document.createElement('a');
      link.href = stats.lastPngUrl;
      link.download = name;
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

// The address's ?ticks=, ?adapter=, ?mode=, ?arithmetic=, ?keys= and ?speed= are the
// headless program's options, every one in the order given (the last wins,
// each is checked); any other parameter is left alone. Their values go
// percent-encoded, so a NUL reaches the checks whole instead of ending the
// value.
var Module = {
  arguments: dicestudyAddress.parameters
    .filter(([name]) => ['ticks', 'adapter', 'mode', 'arithmetic', 'keys', 'speed'].includes(name))
    .flatMap(([name, value]) => [`--${name}`, value]),
  printErr: (text) => console.error(text),
};
