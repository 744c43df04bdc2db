'use strict';
// The page for everyone, in either browser: what axe-core finds at each
// state of a study, what the live region and the canvas's label say, the
// keyboard's way through the controls, the About panel, a phone's screen,
// the page kept offline and replaced by a new build, its cost while it
// waits, and a study in a hidden tab. Run by web-test.js with its helpers.
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// axe-core's own rules (WCAG 2 A and AA, and its best practices) on the
// whole page as it stands.
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations.map((v) => `${v.id} (${v.impact}): ${v.help} at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// Polls a page that may reload meanwhile.
async function pollUntil(page, predicate, what, timeout = 20000, ...args) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const done = await page.evaluate(predicate, ...args).catch(() => false);
    if (done) return;
    assert.ok(Date.now() < deadline, `gave up waiting: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A reload the new document itself confirms: Firefox over WebDriver BiDi at
// times never reported the load of a reload (seen in whole runs only), and
// page.reload then waited out its timeout on a page long loaded.
async function reloadPage(page) {
  await page.evaluate(() => {
    window.dicestudyBeforeReload = true;
    setTimeout(() => location.reload(), 0);
  });
  await pollUntil(page, () => window.dicestudyBeforeReload === undefined && document.readyState === 'complete', 'the reloaded page');
}

const nextFrames = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));

// The label as it stands after each word from the program, with the chart's
// count and the numbers' throws as the program sent them. a11y.js hears each
// word first: run on a loaded page these listeners come after its own; run
// before the page's scripts (openPage's beforeLoad) they listen from the end
// of parsing, long before the program loads (a frame later), and count any
// word that came before.
function recordLabels() {
  window.labelsSeen = [];
  window.labelsMissed = 0;
  const words = ['dicestudy:text', 'dicestudy:state', 'dicestudy:numbers'];
  const note = (event) => window.labelsSeen.push({
    event: event.type,
    label: document.getElementById('screen').getAttribute('aria-label') || '',
    state: document.body.dataset.state,
    chart: event.type === 'dicestudy:text' && !event.detail.textMode ? event.detail.countLine.trim() : null,
    again: event.type === 'dicestudy:text' && event.detail.lines.some((line) => line.includes('ancora (s/n)?')),
    // The throws alone: Firefox hands an object seen twice back as null.
    throws: event.type === 'dicestudy:numbers' ? (event.detail.numbers?.study?.throws ?? null) : null,
  });
  const listen = () => words.forEach((word) => document.addEventListener(word, note));
  if (document.readyState !== 'loading') {
    listen();
    return;
  }
  const missed = () => { window.labelsMissed++; };
  words.forEach((word) => document.addEventListener(word, missed));
  document.addEventListener('DOMContentLoaded', () => {
    words.forEach((word) => document.removeEventListener(word, missed));
    listen();
  });
}

async function run(h) {
  const { test, openPage, waitState, playKeys, headlessRun, expectSnapshot, serve, sleep, work, results, firefox } = h;
  const announced = (page) => page.evaluate(() => ({
    log: [...window.dicestudyA11y.log],
    live: document.getElementById('announce').textContent,
    label: document.getElementById('screen').getAttribute('aria-label'),
  }));

  await test('axe-core finds nothing at the title, during a study, at the again prompt, with the About panel open or closed and at the ends; the live region says the whole study', async () => {
    // A server of its own is an origin of its own: a first visit, with
    // nothing remembered (Firefox's other browser contexts at times never
    // opened their tab over WebDriver BiDi). No probes of frames and tasks,
    // which it does not use.
    const server = await serve();
    try {
      const first = await openPage('?ticks=0', { at: server.url, instrument: false });
      const { log } = first;
      let { page } = first;
      const audited = [];
      const audit = async (label) => {
        assert.deepEqual(await axeViolations(page), [], `${label}: axe-core violations`);
        audited.push(label);
      };
      await waitState(page, 'waiting');
      assert.equal(await page.$eval('#about', (e) => e.hidden), false, 'the About panel is open on a first visit');
      assert.equal(await page.$eval('#about-button', (e) => e.getAttribute('aria-expanded')), 'true');
      const about = await page.$eval('#about', (e) => e.textContent.replace(/\s+/g, ' '));
      const translations = [
        ['Simulazione di N lanci di due dadi:', 'Simulation of N throws of two dice:'],
        ['studio delle uscite (da 2 a 12)', 'a study of the outcomes (from 2 to 12)'],
        ['Quanti lanci?', 'How many throws?'],
        ['Distribuzione delle frequenze', 'Distribution of the frequencies'],
        ['distribuzione delle probabilità', 'distribution of the probabilities'],
        ['ancora (s/n)?', 'again (yes/no)?'],
        ['The closing screen', 'the program has ended'],
        ['Error N at pgm-ctr: P', 'run-time error N at position P'],
        ['Stopping a long study', 'Break'],
        ['A p-value near 1, or a huge chi-square', 'the counts are too even for chance'],
        ['its throws repeat every 2147483648', 'measures the generator'],
        ['?ticks=N', '?adapter=cga|ega|vga|mda'],
      ];
      for (const [said, explained] of translations)
        assert.ok(about.includes(said) && about.includes(explained), `the About panel has "${said}" with "${explained}"`);
      // The panels are beside or under the screen, never over it.
      const overlapOf = (selector) => page.evaluate((panel) => {
        const a = document.getElementById('screen').getBoundingClientRect();
        const b = document.querySelector(panel).getBoundingClientRect();
        return Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) * Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));
      }, selector);
      assert.equal(await overlapOf('#about'), 0, 'the About panel covers none of the screen');
      let said = await announced(page);
      assert.match(said.label, /^The PC's screen: .*Quanti lanci\?/, 'the title screen as text');
      await audit('title screen, About open');

      // A whole study: 36 throws, then n.
      for (const key of ['3', '6', 'Enter']) {
        await waitState(page, 'waiting');
        await page.keyboard.press(key);
      }
      await waitState(page, 'waiting', 30000);
      said = await announced(page);
      assert.match(said.label, /^Chart of a study of 36 throws, finished: ancora \(s\/n\)\?/, 'the chart in words');
      await audit('again prompt, About open');
      await page.click('#numbers-button');
      await page.waitForFunction(() => !document.getElementById('numbers').hidden, { timeout: 3000 });
      assert.equal(await overlapOf('#numbers'), 0, 'the Numbers panel covers none of the screen');
      await audit('again prompt, About and Numbers open');
      await page.click('#about-close');
      assert.equal(await page.$eval('#about', (e) => e.hidden), true, 'Close closes the panel');
      await audit('again prompt, About closed');
      await page.keyboard.press('n');
      await waitState(page, 'ended');
      await audit('closing screen');
      said = await announced(page);
      const study = said.log;
      const expected = [
        /^Title screen: Simulazione di N lanci di due dadi: studio delle uscite \(da 2 a 12\) \(Simulation of N throws of two dice: a study of the outcomes \(from 2 to 12\)\)\. Quanti lanci\? \(How many throws\?\)$/,
        /^Study of 36 throws started/,
        /^Study of 36 throws finished\. ancora \(s\/n\)\? \(Again, yes or no\?/,
        /^The program has ended\. Press a key or click the screen to start again\.$/,
      ];
      assert.equal(study.length, expected.length, `announcements of a study: ${JSON.stringify(study)}`);
      study.forEach((text, i) => assert.match(text, expected[i]));
      assert.equal(said.live, study[study.length - 1], 'the live region holds the last announcement');
      results.push('live region, a whole study of 36 throws then n:');
      for (const text of study) results.push(`  "${text}"`);

      // Asked again, a study under way, a Break with the panel open.
      await page.keyboard.press('x');
      await waitState(page, 'waiting');
      for (const key of [...'0', 'Enter']) {
        await page.keyboard.press(key);
        await waitState(page, 'waiting');
      }
      said = await announced(page);
      assert.equal(said.live, 'Asked again: Quanti lanci? (How many throws?)', 'a count below 1 is asked again');
      // Slowed, so that the study is still under way.
      await page.click('#slower');
      await page.click('#about-button');
      for (const key of [...'1E30', 'Enter']) {
        await waitState(page, 'waiting');
        await page.keyboard.press(key);
      }
      await waitState(page, 'running');
      await sleep(300);
      said = await announced(page);
      assert.match(said.label, /^Chart of a study of 1E30 throws, under way: [\d,]+ throws made\./, `the chart under way in words: ${said.label}`);
      await audit('during a study, About and Numbers open');
      await page.click('#break');
      await waitState(page, 'ended', 5000);
      await audit('after Break, About and Numbers open');
      // The error report, as the program says it.
      await page.keyboard.press('x');
      await waitState(page, 'waiting');
      await page.keyboard.type('1E39');
      await page.keyboard.press('Enter');
      await waitState(page, 'ended');
      said = await announced(page);
      assert.match(said.live, /^Error 6 at pgm-ctr: 2007: the program stopped with run-time error 6: a value too large, at position 2007 of its code\. The program has ended\./);
      results.push(`live region, the error report: "${said.live}"`);
      await audit('error report, About and Numbers open');
      await page.click('#about-button');
      assert.deepEqual(log.errors, []);
      // The next visit in a tab of its own: Firefox's reload of this tab at
      // times never reported its load over WebDriver BiDi (1 whole run in 3),
      // while a new tab's first load always has.
      const next = await openPage('?ticks=0', { at: server.url, instrument: false, replacing: page });
      page = next.page;
      await waitState(page, 'waiting');
      assert.equal(await page.$eval('#about', (e) => e.hidden), true, 'closed once, the panel stays closed on the next visit');
      await audit('title screen, About closed');
      assert.deepEqual(next.log.errors, []);
      results.push(`axe-core ${require('axe-core/package.json').version}: no violation at ${audited.join('; ')}`);
    } finally {
      server.server.kill();
    }
  });

  await test('the keyboard reaches every control in order with a visible focus, and the screen passes keys to the program', async () => {
    const { page } = await openPage('?ticks=0');
    await waitState(page, 'waiting');
    if (await page.$eval('#about', (e) => e.hidden)) await page.click('#about-button');
    const order = [];
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        return {
          name: e.id || e.dataset.key || e.tagName,
          outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
        };
      });
      assert.ok(focused.outline, `${focused.name} shows its focus`);
      order.push(focused.name);
      // The page's last control: past it the focus leaves the page for the
      // browser's own (Firefox then lets Enter work no button).
      if (focused.name === 'about-close') break;
    }
    // Touch keys where shown, and the scrolling panels Firefox lets the
    // keyboard scroll, come between.
    const controls = order.filter((name) => !/^[0-9.sn]$|^Backspace$|^Enter$|^about$|^side$/.test(name));
    assert.deepEqual(controls, ['screen', 'break', 'slower', 'faster', 'fullscreen', 'png', 'png43', 'numbers-button', 'about-button', 'about-close'],
      `the order of the focus (${order.join(', ')})`);
    // Enter on a focused button works the button, not the program.
    await page.focus('#about-button');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'about-button');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('about').hidden, { timeout: 3000 })
      .catch(() => assert.fail('Enter on About closes the panel'));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.getElementById('about').hidden, { timeout: 3000 })
      .catch(() => assert.fail('and opens it again'));
    assert.equal(await page.evaluate(() => dicestudyPage.pendingEvents()), 0, 'the program got no Enter');
    await page.focus('#screen');
    // F11 is the browser's (full screen): not cancelled, not queued for the
    // program, where Shift beside it is both.
    const dispatched = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      return ['Shift', 'F11'].map((key) => {
        const before = dicestudyPage.pendingEvents();
        const event = new KeyboardEvent('keydown', { key, code: key === 'Shift' ? 'ShiftLeft' : key, bubbles: true, cancelable: true });
        screen.dispatchEvent(event);
        return { key, prevented: event.defaultPrevented, queued: dicestudyPage.pendingEvents() - before };
      });
    });
    assert.deepEqual(dispatched, [{ key: 'Shift', prevented: true, queued: 1 }, { key: 'F11', prevented: false, queued: 0 }],
      'a key dispatched on the screen: cancelled and queued for the program, or left to the browser');
    for (const key of ['3', '6', 'Enter']) {
      await waitState(page, 'waiting');
      await page.keyboard.press(key);
    }
    await waitState(page, 'waiting', 30000);
    await expectSnapshot(page, path.join(work, 'title36', '004.png'), 'keys typed on the focused screen');
    results.push(`keyboard: the focus goes ${order.join(', ')}, each with an outline; Enter works a focused button; keys on the focused screen reach the program`);
    await page.close();
  });

  await test("at a phone's 390 by 844 and 844 by 390 the screen fills the room at 4:3, keys and buttons are 44 pixels or more, nothing scrolls", async () => {
    let previous = null;
    for (const [width, height] of [[390, 844], [844, 390]]) {
      const { page } = await openPage('?ticks=0', { touch: true, size: { width, height }, replacing: previous });
      await waitState(page, 'waiting');
      await nextFrames(page);
      const at = `${width}x${height}`;
      const layout = await page.evaluate(() => {
        const rect = (e) => e.getBoundingClientRect().toJSON();
        const shown = (e) => e.offsetParent !== null;
        return {
          inner: { width: innerWidth, height: innerHeight },
          scroll: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
          screen: rect(document.getElementById('screen')),
          about: document.getElementById('about').hidden ? null : rect(document.getElementById('about')),
          buttons: [...document.querySelectorAll('button')].filter(shown).map((e) => ({ name: e.id || e.dataset.key, ...rect(e) })),
          touchKeys: !document.getElementById('touchkeys').hidden,
        };
      });
      const { inner, screen } = layout;
      assert.ok(layout.touchKeys, `${at}: the touch keys are shown`);
      assert.ok(layout.scroll.width <= inner.width, `${at}: no sideways scrolling (${layout.scroll.width} > ${inner.width})`);
      assert.ok(layout.scroll.height <= inner.height, `${at}: the page itself does not scroll`);
      assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.02, `${at}: the screen at 4:3 (${screen.width}x${screen.height})`);
      assert.ok(screen.left >= 0 && screen.top >= 0 && screen.right <= inner.width + 0.5 && screen.bottom <= inner.height + 0.5,
        `${at}: the whole screen in view`);
      if (width < height) assert.ok(screen.width >= inner.width - 1, `${at}: the screen fills the width (${screen.width})`);
      else assert.ok(screen.height >= inner.height - 1, `${at}: the screen is as tall as the window (${screen.height})`);
      for (const b of layout.buttons) {
        assert.ok(b.width >= 44 && b.height >= 44, `${at}: ${b.name} is ${b.width}x${b.height}`);
        assert.ok(b.left >= 0 && b.right <= inner.width + 0.5, `${at}: ${b.name} within the width`);
      }
      if (layout.about) {
        const a = layout.about;
        assert.ok(a.top >= screen.bottom - 0.5 || a.left >= screen.right - 0.5, `${at}: the About panel is off the screen`);
      }
      // Keys that scroll a page elsewhere go to the program here.
      const scrolls = () => page.evaluate(() => [window.scrollX, window.scrollY,
        ...[...document.querySelectorAll('#side, #about, body, html')].map((e) => e.scrollTop)].join(' '));
      const before = await scrolls();
      for (const key of [' ', 'ArrowDown', 'PageDown', 'End', '3', 'Backspace']) await page.keyboard.press(key);
      await nextFrames(page);
      assert.equal(await scrolls(), before, `${at}: typed keys scroll nothing`);
      results.push(`${at}: screen ${screen.width.toFixed(0)}x${screen.height.toFixed(0)} in a window of ${inner.width}x${inner.height}, ${layout.buttons.length} buttons from ${Math.min(...layout.buttons.map((b) => b.width)).toFixed(0)}x${Math.min(...layout.buttons.map((b) => b.height)).toFixed(0)} up, no sideways scrolling`);
      previous = page;
    }
  });

  // The sizes the page is most shown at: a projector's or laptop's two, and
  // a phone held upright and on its side. At each, with every choice of
  // panels open, during a study and after its Break: the chart stays the
  // page's main thing, the panels beside or under it, the Numbers table
  // within its panel, the end banner off the picture.
  await test('at 1280x720, 1920x1080, 390x844 and 844x390 the chart stays large with any panel open, the Numbers table fits its panel, the end banner is off the picture', async () => {
    const layoutOf = (page) => page.evaluate(() => {
      const rect = (e) => (e && !e.hidden && e.offsetParent !== null ? e.getBoundingClientRect().toJSON() : null);
      const canvas = document.getElementById('screen');
      const numbers = document.getElementById('numbers');
      const table = numbers.querySelector('table');
      const style = getComputedStyle(numbers);
      const side = document.getElementById('side');
      return {
        inner: { width: innerWidth, height: innerHeight },
        scroll: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
        screen: rect(canvas),
        cssWidth: canvas.style.width,
        rendering: getComputedStyle(canvas).imageRendering,
        panels: ['numbers', 'about'].map((id) => ({ id, box: rect(document.getElementById(id)) })).filter((p) => p.box),
        again: rect(document.getElementById('again')),
        table: rect(table) && {
          box: rect(table),
          room: { left: numbers.getBoundingClientRect().left + numbers.clientLeft + parseFloat(style.paddingLeft),
            right: numbers.getBoundingClientRect().left + numbers.clientLeft + numbers.clientWidth - parseFloat(style.paddingRight) },
          fontSize: parseFloat(getComputedStyle(table).fontSize),
          cellsOver: [...table.querySelectorAll('th, td')].filter((c) => c.scrollWidth > c.clientWidth + 1).map((c) => c.textContent),
          panelScrolls: numbers.scrollWidth > numbers.clientWidth + 1,
          rows: table.querySelectorAll('tbody tr').length,
        },
        sideScrolls: side.scrollWidth > side.clientWidth + 1,
      };
    });
    // The area two boxes share, past the half pixel a rounded width may take.
    const overlap = (a, b) => Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left) - 0.5)
      * Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) - 0.5);
    const check = (layout, wide, at) => {
      const { inner, screen } = layout;
      assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.02, `${at}: the picture at 4:3 (${screen.width}x${screen.height})`);
      // Crisp pixels: a whole number of CSS pixels, scaled without smoothing.
      assert.match(layout.cssWidth, /^\d+px$/, `${at}: the picture's width in whole pixels`);
      assert.ok(['pixelated', 'crisp-edges'].includes(layout.rendering), `${at}: image-rendering ${layout.rendering}`);
      assert.ok(screen.left >= -0.5 && screen.top >= -0.5 && screen.right <= inner.width + 0.5 && screen.bottom <= inner.height + 0.5,
        `${at}: the whole picture in view (${JSON.stringify(screen)})`);
      assert.ok(layout.scroll.width <= inner.width && layout.scroll.height <= inner.height,
        `${at}: the page itself does not scroll (${layout.scroll.width}x${layout.scroll.height})`);
      assert.ok(!layout.sideScrolls, `${at}: nothing beside or under the picture scrolls sideways`);
      if (inner.width > inner.height) assert.ok(screen.height >= inner.height / 2, `${at}: the picture ${screen.height.toFixed(0)} high, half the window's at least`);
      else assert.ok(screen.width >= inner.width - 1, `${at}: the picture across the width (${screen.width})`);
      // A projector's chart: most of the window's height, the panels beside it.
      if (wide) assert.ok(screen.height >= 0.85 * inner.height, `${at}: the picture ${screen.height.toFixed(0)} high in ${inner.height}`);
      for (const { id, box } of layout.panels) {
        assert.equal(overlap(box, screen), 0, `${at}: the ${id} panel covers none of the picture`);
        if (wide) assert.ok(box.left >= screen.right - 0.5, `${at}: the ${id} panel beside the picture`);
      }
      if (layout.table) {
        const { box, room } = layout.table;
        assert.ok(box.left >= room.left - 0.5 && box.right <= room.right + 0.5,
          `${at}: the table ${box.width.toFixed(0)} wide within its panel's ${(room.right - room.left).toFixed(0)}`);
        assert.deepEqual(layout.table.cellsOver, [], `${at}: no number overflows its cell`);
        assert.ok(!layout.table.panelScrolls, `${at}: the Numbers panel does not scroll sideways`);
        assert.ok(layout.table.fontSize >= 12, `${at}: the table in ${layout.table.fontSize} px type`);
      }
      if (layout.again) {
        assert.equal(overlap(layout.again, screen), 0, `${at}: the end banner covers none of the picture`);
        assert.ok(layout.again.top >= 0 && layout.again.bottom <= inner.height + 0.5, `${at}: the end banner in view`);
      }
    };
    // The whole table in view beside the picture, its side column scrolled to it.
    const tableInView = async (page, at) => {
      const seen = await page.evaluate(() => {
        const table = document.querySelector('#numbers table');
        table.scrollIntoView({ block: 'nearest' });
        return { table: table.getBoundingClientRect().toJSON(), screen: document.getElementById('screen').getBoundingClientRect().toJSON(), height: innerHeight };
      });
      assert.ok(seen.table.top >= -0.5 && seen.table.bottom <= seen.height + 0.5 && seen.table.left >= seen.screen.right,
        `${at}: the whole table in view beside the picture (${JSON.stringify(seen.table)})`);
    };
    const panels = async (page, about, numbers) => {
      for (const [id, open] of [['about', about], ['numbers', numbers]]) {
        if ((await page.$eval(`#${id}`, (e) => !e.hidden)) !== open) await page.click(`#${id}-button`);
        await page.waitForFunction((i, o) => document.getElementById(i).hidden !== o, { timeout: 3000 }, id, open);
      }
      await nextFrames(page);
    };
    const speed = async (page, button, text) => {
      await page.click(button);
      await page.waitForFunction((t) => document.getElementById('speed').textContent === t, { timeout: 5000 }, text);
    };
    const throwsShown = (page) => page.evaluate(() => Number(window.latestNumbers?.study?.throws ?? -1));
    const sizes = [
      { width: 1280, height: 720, wide: true }, { width: 1920, height: 1080, wide: true },
      { width: 390, height: 844, phone: true }, { width: 844, height: 390, phone: true },
    ];
    let previous = null;
    for (const { width, height, wide, phone } of sizes) {
      const at = `${width}x${height}`;
      const { page, log } = await openPage('?ticks=0', phone ? { touch: true, size: { width, height }, replacing: previous } : { replacing: previous });
      if (!phone) await page.setViewport({ width, height });
      await page.evaluate(() => {
        window.latestNumbers = null;
        document.addEventListener('dicestudy:numbers', (event) => { window.latestNumbers = event.detail.numbers; });
      });
      await waitState(page, 'waiting');
      const seen = [];
      for (const [about, numbers] of [[false, false], [true, false], [false, true], [true, true]]) {
        await panels(page, about, numbers);
        const label = `${at}, ${[about && 'About', numbers && 'Numbers'].filter(Boolean).join(' and ') || 'no panel'} open`;
        const layout = await layoutOf(page);
        check(layout, wide, label);
        if (wide && numbers) await tableInView(page, label);
        seen.push(`${layout.screen.width.toFixed(0)}x${layout.screen.height.toFixed(0)}`);
      }
      // Slowed, a study under way and broken, both panels open.
      await speed(page, '#slower', 'slowed 1/7');
      await page.focus('#screen');
      await page.keyboard.type('1E30');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.body.dataset.state === 'running' && Number(window.latestNumbers?.study?.throws) > 9999, { timeout: 30000 });
      check(await layoutOf(page), wide, `${at}, during a study`);
      await page.click('#break');
      await waitState(page, 'ended', 5000);
      await nextFrames(page);
      const broken = await layoutOf(page);
      assert.ok(broken.again, `${at}: the end banner is shown after Break`);
      check(broken, wide, `${at}, after Break`);
      if (wide) await tableInView(page, `${at}, after Break`);
      // At full speed, counts of nine digits or more: the table still fits.
      await page.keyboard.press('x');
      await waitState(page, 'waiting');
      await speed(page, '#faster', 'full speed');
      await page.focus('#screen');
      await page.keyboard.type('1E30');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Number(window.latestNumbers?.study?.throws) >= 6e8 || window.latestNumbers?.study?.complete,
        { timeout: 120000 });
      if ((await page.evaluate(() => document.body.dataset.state)) === 'running') {
        await page.click('#break');
        await waitState(page, 'ended', 5000);
      }
      await nextFrames(page);
      check(await layoutOf(page), wide, `${at}, a long study's numbers`);
      assert.deepEqual(log.errors, []);
      results.push(`layout ${at}: the picture ${seen.join(', ')} with no panel, About, Numbers, both open; after Break ${broken.screen.width.toFixed(0)}x${broken.screen.height.toFixed(0)} with the banner under it; the table ${broken.table.box.width.toFixed(0)} wide in its panel's ${(broken.table.room.right - broken.table.room.left).toFixed(0)}, in ${broken.table.fontSize} px type, and within it at ${await throwsShown(page)} throws`);
      previous = page;
    }
    await previous.close();
  });

  // The chart's label is what a screen reader says of the picture; a link
  // shows a study again and must name it as the user typed it.
  await test('during a slowed study the chart\'s label gives the throws made; after Break, Copy link carries the count as typed, and the study it opens is labelled with it', async () => {
    const lines = [
      { keys: [...'1E12'], typed: '1E12', query: 'keys=1E12%7BEnter%7D' },
      // Edited, and what the address and the key script write otherwise:
      // the plus, the space, the ampersand and a brace (typed as two).
      { keys: ['5', 'Backspace', ...'+9E6 {&}'], typed: '+9E6 {&}', query: 'keys=%2B9E6%20%7B%7B%26%7D%7BEnter%7D' },
    ];
    for (const { keys, typed, query } of lines) {
      const { page, log } = await openPage('?ticks=0');
      await page.evaluate(() => {
        window.latestNumbers = null;
        document.addEventListener('dicestudy:numbers', (event) => { window.latestNumbers = event.detail.numbers; });
      });
      await waitState(page, 'waiting');
      await page.click('#slower');
      await page.waitForFunction(() => document.getElementById('speed').textContent === 'slowed 1/7', { timeout: 5000 });
      for (const key of [...keys, 'Enter']) {
        await waitState(page, 'waiting');
        await page.keyboard.press(key);
      }
      // Past 9999 throws the counter's first row keeps 9999.
      await page.waitForFunction(() => document.body.dataset.state === 'running' && Number(window.latestNumbers?.study?.throws) > 9999, { timeout: 30000 })
        .catch(async () => assert.fail(`no study under way past 9999 throws: ${await page.evaluate(() => JSON.stringify({
          state: document.body.dataset.state, numbers: window.latestNumbers, label: document.getElementById('screen').getAttribute('aria-label') }))}`));
      const grouped = (throws) => String(throws).replace(/\B(?=(\d{3})+$)/g, ',');
      const during = await page.evaluate(() => ({ label: document.getElementById('screen').getAttribute('aria-label'), throws: window.latestNumbers.study.throws }));
      assert.ok(during.label.startsWith(`Chart of a study of ${typed} throws, under way: ${grouped(during.throws)} throws made.`),
        `the label under way at ${during.throws} throws: ${during.label}`);
      await page.click('#break');
      await waitState(page, 'ended', 5000);
      const stopped = await page.evaluate(() => ({ label: document.getElementById('screen').getAttribute('aria-label'), throws: window.latestNumbers.study.throws }));
      assert.ok(stopped.label.startsWith(`Chart of a study of ${typed} throws, stopped after ${grouped(stopped.throws)} throws.`),
        `the label after Break: ${stopped.label}`);
      await page.click('#numbers-button');
      await page.click('#numbers-copy');
      const expected = `${page.url().split('?')[0]}?ticks=0&${query}`;
      await page.waitForFunction((l) => document.getElementById('numbers-link').value === l, { timeout: 5000 }, expected)
        .catch(async () => assert.fail(`Copy link gave ${await page.$eval('#numbers-link', (e) => e.value)}, not ${expected}`));
      assert.deepEqual(log.errors, []);

      // Opened, the link types the same line: its chart is named by it, and
      // its own link is the same.
      const linked = await openPage(expected.slice(expected.indexOf('?')), { replacing: page });
      await linked.page.waitForFunction((t) => (document.getElementById('screen').getAttribute('aria-label') || '').startsWith(`Chart of a study of ${t} throws, `),
        { timeout: 30000 }, typed).catch(async () => assert.fail(`the linked study's label: ${await linked.page.$eval('#screen', (e) => e.getAttribute('aria-label'))}`));
      await linked.page.click('#numbers-button');
      await linked.page.waitForFunction((l) => document.getElementById('numbers-link').value === l, { timeout: 5000 }, expected)
        .catch(async () => assert.fail(`the linked study's link: ${await linked.page.$eval('#numbers-link', (e) => e.value)}`));
      assert.deepEqual(linked.log.errors, []);
      results.push(`label and link, "${typed}" typed: under way "${during.label.split('.')[0]}", after Break "${stopped.label.split('.')[0]}", Copy link ?ticks=0&${query}, and the page it opens says "${(await linked.page.$eval('#screen', (e) => e.getAttribute('aria-label'))).split('.')[0]}"`);
      await linked.page.close();
    }
  });

  // Keys typed faster than the page's turns reach the program before the
  // page has drawn them: the screen may never show the count, nor a study's
  // again prompt or the title screen before the next study's chart, so what
  // is said of a study is the line the program took, of the study it took.
  await test('keys typed with no pause: the live region names the count the program took and says each study\'s end, and the label follows the study from its chart to a Break', async () => {
    const ended = 'The program has ended. Press a key or click the screen to start again.';
    const again = 'ancora (s/n)? (Again, yes or no? s for another study, n to leave.)';
    const grouped = (throws) => String(throws).replace(/\B(?=(\d{3})+$)/g, ',');
    const afterFirst = '?ticks=0&keys=36%7BEnter%7Ds';
    // broken: Break once its throws are under way; slowed: to 1/7 at the
    // prompt. first: a study typed at the prompt before it, waited for to
    // its again prompt ('finished') or until its throws are under way
    // ('under way'); or both studies typed by the address (inAddress).
    const cases = [
      { typed: '5000' },
      { typed: '123456789' },
      // The second study of a run: not the first one's count.
      { typed: '5000', query: afterFirst },
      { typed: '1E30', broken: 'under way', slowed: true },
      // The first study's throws are not the second's, from its chart on.
      { typed: '1E30', query: afterFirst, broken: 'under way', slowed: true },
      // The next study's chart follows the last one's with no title screen
      // drawn between: neither its label nor the live region mixes them up.
      // Slowed, the page is shown the screen every so many writes, wherever
      // the program is; at full speed 1E30 is over at once (whole cycles of
      // the generator).
      { typed: '1E30', first: { typed: '36', until: 'finished' }, broken: 'under way', slowed: true },
      { typed: '1E30', first: { typed: '5000', until: 'under way' }, broken: 'under way', slowed: true },
      { typed: '1E30', first: { typed: '36', inAddress: true }, query: '?ticks=0&keys=36%7BEnter%7Ds1E30%7BEnter%7D' },
      { typed: '1E30', first: { typed: '36', inAddress: true }, query: '?ticks=0&speed=1&keys=36%7BEnter%7Ds1E30%7BEnter%7D', broken: 'under way' },
    ];
    // The chart's label for the throws of the numbers the page last had
    // (null: none since its chart) and the program's state.
    const chartLabel = (typed, throws, state) => {
      let where = state === 'ended' ? 'stopped before its first throw' : 'under way';
      if (throws !== null) where = state === 'ended' ? `stopped after ${grouped(throws)} throws` : `under way: ${grouped(throws)} throws made`;
      return `Chart of a study of ${typed} throws, ${where}.`;
    };
    const finished = (count) => [`Study of ${count} throws finished.`, `Study of ${count} throws finished. ${again}`];
    const started = (count) => `Study of ${count} throws started: the chart of the sums 2 to 12 grows.`;
    // A title screen drawn between two studies, or not, as the page's turns fell.
    const asks = (text) => /^(Title screen: |Quanti lanci\?|Asked again: )/.test(text);
    for (const { typed, first, broken, slowed, query = '?ticks=0' } of cases) {
      const ahead = first ? `"${first.typed}" then "s" ${first.inAddress ? 'in the address' : `typed, at ${first.until}`}, then ` : '';
      const what = `${query}, ${ahead}"${typed}" typed${broken ? `, Break ${broken}` : ''}`;
      const { page, log } = await openPage(query, first?.inAddress ? { beforeLoad: recordLabels } : {});
      let before = 0;
      if (!first?.inAddress) {
        // At the prompt, with the address's keys used up.
        await page.waitForFunction(() => document.body.dataset.state === 'waiting' && dicestudyPage.pendingEvents() === 0
          && /Quanti lanci\? \(How many throws\?\)$/.test(window.dicestudyA11y.log.at(-1) || ''), { timeout: 30000 })
          .catch(async () => assert.fail(`${what}: no prompt: ${JSON.stringify((await announced(page)).log)}`));
        if (slowed) {
          await page.click('#slower');
          await page.waitForFunction(() => document.getElementById('speed').textContent === 'slowed 1/7', { timeout: 5000 });
        }
        await page.evaluate(recordLabels);
        before = (await announced(page)).log.length;
      }
      // Every key in one task of the page's: the program takes them all at
      // its next turn, before it draws again.
      const type = (keys) => page.evaluate((k) => {
        for (const key of k) window.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true }));
      }, keys);
      // Numbers of some throws sent while it ran, since the chart of
      // `count`: read from the words recorded, not from the page as the
      // wait polls it, which a short study may have left already.
      const underWay = (count) => page.waitForFunction((c) => {
        const seen = window.labelsSeen;
        const chart = seen.findIndex((entry) => entry.chart === c);
        return chart >= 0 && seen.slice(chart).some((entry) => entry.event === 'dicestudy:numbers'
          && entry.state === 'running' && Number(entry.throws) > 0);
      }, { timeout: 30000 }, count).catch(async () => assert.fail(`${what}: "${count}" never under way: ${JSON.stringify((await page.evaluate(() => window.labelsSeen)).at(-1))}`));
      if (!first) {
        await type([...typed, 'Enter']);
      } else if (!first.inAddress) {
        await type([...first.typed, 'Enter']);
        if (first.until === 'finished') {
          await page.waitForFunction((c) => document.body.dataset.state === 'waiting'
            && (document.getElementById('screen').getAttribute('aria-label') || '').startsWith(`Chart of a study of ${c} throws, finished: `), { timeout: 30000 }, first.typed)
            .catch(async () => assert.fail(`${what}: the first study never finished: ${await page.$eval('#screen', (e) => e.getAttribute('aria-label'))}`));
        } else {
          await underWay(first.typed);
        }
        await type(['s', ...typed, 'Enter']);
      }
      let expected = [started(typed), ended];
      if (broken) {
        await underWay(typed);
        await page.click('#break');
        await waitState(page, 'ended', 5000)
          .catch(async () => assert.fail(`${what}: no end after Break: ${JSON.stringify((await page.evaluate(() => window.labelsSeen)).slice(-3))}`));
      } else {
        await page.waitForFunction((t) => (document.getElementById('screen').getAttribute('aria-label') || '').startsWith(`Chart of a study of ${t} throws, finished: `), { timeout: 30000 }, typed)
          .catch(async () => assert.fail(`${what}, no finished study: ${await page.$eval('#screen', (e) => e.getAttribute('aria-label'))}`));
        expected = [started(typed), `Study of ${typed} throws finished. ${again}`];
      }
      const { seen, missed } = await page.evaluate(() => ({ seen: window.labelsSeen, missed: window.labelsMissed }));
      assert.equal(missed, 0, `${what}: words from the program before the page's scripts listened`);
      // The label at every word: of the first study until the case's chart,
      // then of the case's study, finished at its again prompt, otherwise
      // with the throws sent since its chart.
      let ours = false;
      let throws = null;
      let atAgain = false;
      let firstChart = null;
      for (const { event, label, state, chart, again: asked, throws: sent } of seen) {
        if (chart === typed && !ours) {
          ours = true;
          throws = null;
        }
        if (event === 'dicestudy:text') atAgain = asked;
        if (event === 'dicestudy:numbers') throws = sent;
        if (!label.startsWith('Chart of ')) continue;
        if (!ours) {
          assert.ok(first && label.startsWith(`Chart of a study of ${first.typed} throws, `), `${what}, at ${event} (${state}) before its chart: "${label.split('. ')[0]}."`);
          continue;
        }
        firstChart ??= label;
        const said = atAgain ? `Chart of a study of ${typed} throws, finished: ${again}.` : chartLabel(typed, throws, state);
        assert.ok(label.startsWith(`${said} `), `${what}, at ${event} (${state}): "${label.split('. ')[0]}.", not "${said}"`);
      }
      assert.ok(firstChart, `${what}: no chart's label: ${JSON.stringify(seen.at(-1))}`);
      const last = seen.at(-1);
      if (broken) assert.ok(last.state === 'ended' && last.label.startsWith(`Chart of a study of ${typed} throws, stopped after `), `${what}: the last word ${JSON.stringify(last)}`);
      // The first study, if the page drew its chart: its start and end.
      if (first && seen.some(({ chart }) => chart === first.typed)) {
        const end = first.until === 'finished' ? `Study of ${first.typed} throws finished. ${again}` : finished(first.typed);
        expected = [started(first.typed), end, ...expected];
      }
      results.push(`${what}: the label "${firstChart.split('. ')[0]}." at its chart, "${last.label.split('. ')[0]}." at the last word`);
      let said = (await announced(page)).log.slice(before);
      if (first) said = said.filter((text) => !asks(text));
      const alike = said.length === expected.length && expected.every((want, at) => [want].flat().includes(said[at]));
      assert.ok(alike, `${what}, the announcements ${JSON.stringify(said)}, not ${JSON.stringify(expected)}`);
      assert.deepEqual(log.errors, []);
      results.push(`${what} in one task: "${said.join('", then "')}"`);
      await page.close();
    }
  });

  // Of a parameter given twice the program takes the last: the link
  // carries the values it took, and opens the same study.
  await test('Copy link of an address that repeats a parameter carries the values the program took', async () => {
    const addresses = [
      ['?ticks=0&adapter=mda&adapter=vga&keys=36%7BEnter%7D', '?ticks=0&adapter=vga&keys=36%7BEnter%7D'],
      ['?ticks=0&adapter=cga&mode=3&mode=1&keys=36%7BEnter%7D', '?ticks=0&adapter=cga&mode=1&keys=36%7BEnter%7D'],
      ['?ticks=9&keys=5%7BEnter%7D&ticks=0&keys=36%7BEnter%7D', '?ticks=0&keys=36%7BEnter%7D'],
    ];
    let previous = null;
    for (const [query, linked] of addresses) {
      const finished = async (page, what) => page.waitForFunction(() => (document.getElementById('screen').getAttribute('aria-label') || '').startsWith('Chart of a study of 36 throws, finished: '), { timeout: 30000 })
        .catch(async () => assert.fail(`${what}: ${await page.$eval('#screen', (e) => e.getAttribute('aria-label'))}`));
      const { page, log } = await openPage(query, { replacing: previous });
      await finished(page, `${query} ran no study of 36 throws`);
      await page.click('#numbers-button');
      const expected = `${page.url().split('?')[0]}${linked}`;
      await page.waitForFunction((l) => document.getElementById('numbers-link').value === l, { timeout: 5000 }, expected)
        .catch(async () => assert.fail(`${query}: Copy link gave ${await page.$eval('#numbers-link', (e) => e.value)}, not ${expected}`));
      assert.deepEqual(log.errors, []);
      const opened = await openPage(linked, { replacing: page });
      await finished(opened.page, `the link ${linked} ran no study of 36 throws`);
      assert.deepEqual(opened.log.errors, []);
      results.push(`Copy link of ${query}: ${linked}, which runs the same study`);
      previous = opened.page;
    }
    await previous.close();
  });

  // Going on at full speed without drawing: a study's result does not
  // depend on being watched, and drawing what no one sees costs for nothing.
  await test('a study in a hidden tab goes on at full speed and draws nothing until shown', async () => {
    // Long enough to run for seconds, hidden for nearly all of it.
    const count = '2000000000';
    const keys = [...count, 'Enter', 'n'];
    const reference = headlessRun('hidden', ['--ticks', '0'], keys);
    const againPrompt = path.join(reference.dir, reference.waits[reference.waits.length - 1]);
    const { page } = await openPage('?ticks=0');
    const timeStudy = async (hide) => {
      await waitState(page, 'waiting');
      await page.keyboard.type(count);
      await page.evaluate(() => { window.stateTimes.length = 0; });
      await page.keyboard.press('Enter');
      let other = null;
      if (hide) {
        other = await h.newTab();
        await other.bringToFront();
        assert.equal(await page.evaluate(() => document.visibilityState), 'hidden', 'the tab is hidden');
        await page.evaluate(() => { window.drawnWhenHidden = dicestudyPage.stats.frames; });
      }
      await pollUntil(page, () => document.body.dataset.state === 'waiting' && window.stateTimes.some((t) => t.state === 'finished'),
        'the study ends', 120000);
      const study = await page.evaluate(() => ({
        ms: window.stateTimes.find((t) => t.state === 'finished').at - window.enterAt,
        drawn: dicestudyPage.stats.frames - (window.drawnWhenHidden ?? dicestudyPage.stats.frames),
      }));
      if (other) {
        await page.bringToFront();
        await other.close();
      }
      return study;
    };
    const seen = await timeStudy(false);
    await expectSnapshot(page, againPrompt, 'the again prompt, watched');
    await page.keyboard.press('s');
    const hidden = await timeStudy(true);
    assert.equal(hidden.drawn, 0, 'nothing drawn while hidden');
    assert.ok(hidden.ms < seen.ms * 1.5 + 500, `hidden, the study takes ${hidden.ms.toFixed(0)} ms, watched ${seen.ms.toFixed(0)} ms`);
    await waitState(page, 'waiting');
    await expectSnapshot(page, againPrompt, 'the again prompt, shown again');
    results.push(`hidden tab: ${count} throws in ${hidden.ms.toFixed(0)} ms hidden (0 pictures drawn) against ${seen.ms.toFixed(0)} ms watched; shown again, the again prompt equals the headless snapshot`);
    await page.close();
  });

  await test('while the program waits the page draws nothing and the browser blinks the cursor: the main thread is idle at the prompts and the end', async () => {
    const { page } = await openPage('?ticks=0', { instrument: false });
    // Chromium's own measure of the main thread's work; Firefox has no
    // such figure over WebDriver BiDi, and is held to the drawing alone.
    const session = firefox ? null : await page.createCDPSession();
    if (session) await session.send('Performance.enable');
    const metrics = async () => {
      const { metrics: list } = await session.send('Performance.getMetrics');
      return Object.fromEntries(list.map((m) => [m.name, m.value]));
    };
    const seconds = 5;
    const idle = async (label) => {
      await sleep(500);
      const drawnBefore = await page.evaluate(() => dicestudyPage.stats.frames);
      const before = session && (await metrics());
      await sleep(seconds * 1000);
      const after = session && (await metrics());
      const drawn = (await page.evaluate(() => dicestudyPage.stats.frames)) - drawnBefore;
      assert.equal(drawn, 0, `${label}: pictures drawn in ${seconds} s`);
      let busy = '';
      if (session) {
        const share = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
        assert.ok(share < 0.005, `${label}: the main thread busy ${(share * 100).toFixed(2)}% of the time`);
        busy = `, main thread busy ${(share * 100).toFixed(2)}% (Chromium's TaskDuration)`;
      }
      results.push(`idle, ${label}: ${drawn} pictures drawn in ${seconds} s${busy}`);
    };
    await waitState(page, 'waiting');
    // The cursor stands on the snapshot's cursor cell, lit in the program's
    // blink phase: 4/15 s on, 4/15 s off from the page's start.
    const record = JSON.parse(fs.readFileSync(path.join(work, 'title36', '001.json'), 'utf8'));
    const cursor = await page.evaluate(async () => {
      const box = (e) => e.getBoundingClientRect().toJSON();
      const element = document.getElementById('cursor');
      const phases = [];
      for (let i = 0; i < 12; i++) {
        // The animation runs on the document's timeline, which stands still
        // between frames: a frame late under load lags performance.now().
        const now = document.timeline.currentTime;
        const into = now % (4000 / 15);
        if (into > 15 && into < 4000 / 15 - 15)
          phases.push({ lit: Math.floor(now / (4000 / 15)) % 2 === 0, opacity: getComputedStyle(element).opacity });
        await new Promise((resolve) => setTimeout(resolve, 97));
      }
      const canvas = document.getElementById('screen');
      return { hidden: element.hidden, box: box(element), screen: box(canvas), pixels: [canvas.width, canvas.height], phases };
    });
    assert.equal(cursor.hidden, false, 'the cursor is shown at the prompt');
    const cellWidth = cursor.screen.width / record.columns;
    const cellHeight = cursor.screen.height / 25;
    const cell = { left: cursor.screen.left + (record.cursorColumn - 1) * cellWidth, top: cursor.screen.top + (record.cursorRow - 1) * cellHeight };
    assert.ok(cursor.box.left >= cell.left - 0.5 && cursor.box.right <= cell.left + cellWidth + 0.5
      && cursor.box.top >= cell.top - 0.5 && cursor.box.bottom <= cell.top + cellHeight + 0.5 && cursor.box.height > 0,
    `the cursor ${JSON.stringify(cursor.box)} in the cell of row ${record.cursorRow}, column ${record.cursorColumn} (${JSON.stringify(cell)}, screen ${JSON.stringify(cursor.screen)})`);
    assert.ok(cursor.phases.some((p) => p.lit) && cursor.phases.some((p) => !p.lit), 'both phases sampled');
    for (const p of cursor.phases) assert.equal(p.opacity, p.lit ? '1' : '0', 'the cursor lit in the program\'s blink phase');
    await idle('entry prompt');
    for (const key of ['3', '6', 'Enter']) {
      await waitState(page, 'waiting');
      await page.keyboard.press(key);
    }
    await waitState(page, 'waiting', 30000);
    assert.equal(await page.$eval('#cursor', (e) => e.hidden), true, 'no cursor on the chart');
    await idle('again prompt');
    await page.keyboard.press('n');
    await waitState(page, 'ended');
    await idle('closing screen');
    await page.close();
  });

  // Firefox looks for the next build's worker as the page is fetched, so
  // there the new worker may take over before the page's scripts run.
  await test('after one visit the page runs a study of 36 throws with the network cut; the next build replaces it whole', async () => {
    const copy = path.join(work, 'site-offline');
    fs.cpSync(h.siteDir, copy, { recursive: true });
    // A server of its own is an origin of its own: a first visit there.
    // (Chromium's other browser contexts are incognito, never installable.)
    let server = await serve(copy);
    try {
      const first = await openPage('?ticks=0', { at: server.url });
      const { log } = first;
      let { page } = first;
      await waitState(page, 'waiting');
      await pollUntil(page, () => navigator.serviceWorker.controller !== null, 'the service worker takes the page');
      // Installability is Chromium's own question (over CDP); Firefox has no
      // such report.
      if (!firefox) {
        const session = await page.createCDPSession();
        const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'Chromium finds the page installable');
        const manifest = await session.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, [], 'the manifest has no error');
        results.push('installable: Page.getInstallabilityErrors and the manifest\'s errors are empty');
      }
      const cut = async () => {
        server.server.kill();
        await new Promise((resolve) => server.server.once('exit', resolve));
      };
      await cut();
      await reloadPage(page);
      const keys = ['3', '6', 'Enter', 'n'];
      await playKeys(page, log, 'offline36', headlessRun('offline36', ['--ticks', '0'], keys), keys);
      results.push('offline: with the server stopped, the reloaded page ran 36 throws, every screen equal to the headless snapshots');

      // The next build: two of its files changed, and so its worker's digest.
      const edit = (file, change) => fs.writeFileSync(path.join(copy, file), change(fs.readFileSync(path.join(copy, file), 'utf8')));
      edit('index.html', (text) => text.replace('<head>', '<head>\n<meta name="build" content="next">'));
      edit('page.css', (text) => `${text}\n#monitor { --build: next; }\n`);
      edit('sw.js', (text) => text.replace(/const version = '([0-9a-f]+)'/, "const version = '$1next'"));
      server = await serve(copy, server.port);
      // The next visit, in a tab of its own (the old one closed before it, so
      // that no page of the old build is left to be taken over). The page
      // reloads itself once on the way, which may leave the browser never
      // saying the first load ended: the poll below is the bound.
      page = await h.newTab(page);
      await page.goto(`${server.url}?ticks=0`, { waitUntil: 'domcontentloaded' }).catch(() => {});
      await pollUntil(page, () => document.querySelector('meta[name=build]')?.content === 'next'
        && getComputedStyle(document.getElementById('monitor')).getPropertyValue('--build').trim() === 'next'
        && document.body.dataset.state === 'waiting', 'the next build, its page and its style', 60000).catch(async (error) => {
        const seen = await page.evaluate(async () => JSON.stringify({
          meta: document.querySelector('meta[name=build]')?.content ?? null,
          build: getComputedStyle(document.getElementById('monitor')).getPropertyValue('--build'),
          state: document.body.dataset.state,
          worker: navigator.serviceWorker.controller?.scriptURL ?? null,
          caches: await caches.keys(),
        })).catch((e) => String(e));
        throw new Error(`${error.message}: ${seen}`);
      });
      const caches = await page.evaluate(() => caches.keys());
      assert.equal(caches.length, 1, `one cache: ${caches.join(', ')}`);
      assert.match(caches[0], /next$/, 'the next build\'s cache');
      assert.equal(`dicestudy-${await page.$eval('meta[name=dicestudy-build]', (e) => e.content)}`, caches[0], 'the kept page names its build');
      await cut();
      await reloadPage(page);
      await waitState(page, 'waiting');
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('monitor')).getPropertyValue('--build').trim()
        + document.querySelector('meta[name=build]')?.content), 'nextnext', 'offline, the next build whole');
      await expectSnapshot(page, path.join(work, 'title36', '001.png'), 'the next build offline');
      results.push(`update: at the next visit the next build's page and style replaced the old, one cache left (${caches[0]}), and offline too`);
      await page.close();
    } finally {
      // Stopped on every path: the test ends its servers at exit only.
      server.server.kill();
    }
  });

  await test("the study's way: the same points as the headless runner's --convergence, drawn once at the end, labelled, at 1280x720 and 390x844", async () => {
    const csvPath = path.join(work, 'way-1E12-4242.csv');
    headlessRun('way-1E12-4242', ['--ticks', '4242', '--snapshot-at', 'end', '--convergence', csvPath], ['1', 'E', '1', '2', 'Enter']);
    const lines = fs.readFileSync(csvPath, 'utf8').trim().split('\n');
    const header = lines[0].split(',');
    const expected = lines.slice(1).map((line) => {
      const cells = Object.fromEntries(line.split(',').map((v, i) => [header[i], v]));
      return [cells.throws, cells.chi_square, cells.p_value, cells.largest_deviation, cells.largest_deviation_sum];
    });
    let previous = null;
    for (const [width, height] of [[1280, 720], [390, 844]]) {
      const at = `${width}x${height}`;
      const { page, log } = await openPage(`?ticks=4242&keys=${encodeURIComponent('1E12{Enter}')}`,
        width < 500 ? { touch: true, size: { width, height }, replacing: previous } : { size: { width, height }, replacing: previous });
      if (width >= 500) await page.setViewport({ width, height });
      await waitState(page, 'waiting', 60000);
      await page.click('#numbers-button');
      await page.waitForFunction(() => document.querySelectorAll('#numbers-way-rows tr').length > 0, { timeout: 10000 });
      const shown = await page.evaluate(() => ({
        points: dicestudyWay.points.map((p) => [p.throws, p.chiSquare, p.pValue, p.largestDeviation, String(p.largestDeviationSum)]),
        rows: document.querySelectorAll('#numbers-way-rows tr').length,
        texts: [...document.querySelectorAll('#numbers-way-plot svg text')].map((t) => t.textContent),
        path: document.querySelector('#numbers-way-plot svg path').getAttribute('d').split(/[ML]/).filter(Boolean).length,
        box: document.querySelector('#numbers-way-plot svg').getBoundingClientRect().toJSON(),
        words: document.getElementById('numbers-way-words').textContent,
        scroll: document.documentElement.scrollWidth,
      }));
      assert.deepEqual(shown.points, expected, `${at}: the page's points are the headless runner's rows`);
      assert.equal(shown.rows, expected.length, `${at}: a table row a point`);
      assert.equal(shown.path, expected.length, `${at}: the line goes through every point`);
      for (const label of ['throws (logarithmic)', 'standard errors', '2³¹: the generator repeats', 'chance: within 2 standard errors', '10¹²'])
        assert.ok(shown.texts.includes(label), `${at}: the plot says "${label}" (${shown.texts.join(' | ')})`);
      assert.match(shown.words, /p-value goes to 1 \(above 0\.99 from \d+ throws here\)/, `${at}: the words under the plot`);
      assert.ok(shown.box.width >= 300 && shown.box.right <= width && shown.scroll <= width, `${at}: the plot fits the panel (${JSON.stringify(shown.box)})`);
      // Drawn once: nothing in the plot changes while the page waits.
      const changes = await page.evaluate(() => new Promise((resolve) => {
        let seen = 0;
        const observer = new MutationObserver((records) => { seen += records.length; });
        observer.observe(document.getElementById('numbers-way'), { subtree: true, childList: true, attributes: true, characterData: true });
        setTimeout(() => { observer.disconnect(); resolve(seen); }, 1000);
      }));
      assert.equal(changes, 0, `${at}: the plot is not drawn again while the page waits`);
      await page.click('#numbers-way-points summary');
      assert.deepEqual(await axeViolations(page), [], `${at}: axe-core violations with the plot and its table`);
      if (width === 1280 && process.env.DICESTUDY_WAY_PNG) {
        await page.evaluate(() => document.getElementById('numbers-way').scrollIntoView({ block: 'end' }));
        const figure = await page.$('#numbers-way-plot');
        await figure.screenshot({ path: process.env.DICESTUDY_WAY_PNG });
      }
      assert.deepEqual(log.errors, []);
      results.push(`way (${at}): ${expected.length} points of 1E12 at tick 4242 as the headless runner's, drawn once, labelled, axe-core clean`);
      previous = page;
    }
    await previous.close();
  });
}

module.exports = { run };
