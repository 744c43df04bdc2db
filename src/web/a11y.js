'use strict';
// The screen in words for those who cannot see it: the canvas's label says
// what it shows now, and a polite live region says each prompt in the
// program's words with the English beside it, a study's start and end, and
// how the program ended. page.js tells what the screen says and the
// program's state; nothing here runs while the program waits.
window.dicestudyA11y = (() => {
  const canvas = document.getElementById('screen');
  const live = document.getElementById('announce');
  // Everything announced, oldest first, for the page's tests.
  const log = [];

  const title = 'Simulazione di N lanci di due dadi: studio delle uscite (da 2 a 12)';
  const titleEnglish = 'Simulation of N throws of two dice: a study of the outcomes (from 2 to 12)';
  const prompt = 'Quanti lanci? (How many throws?)';
  const again = 'ancora (s/n)? (Again, yes or no? s for another study, n to leave.)';
  const errors = {
    5: 'an invalid argument or operation', 6: 'a value too large', 11: 'a division by zero', 14: 'no room for a text',
  };

  let lines = [];
  let textMode = true;
  let state = '';
  // The study's numbers as the program last sent them (null: no study).
  let numbers = null;
  // The count's line the program took, as the chart's text brings it, and
  // which of the page's studies the chart is (the numbers name theirs so).
  let countLine = '';
  let chartStudy = '';
  // Per study: what has been said of it. The last study whose start was
  // said, and the one whose end is still to say, with its count.
  let titleSaid = false;
  let promptSaidAbove = null;
  let startedStudy = '';
  let openStudy = null;

  const tidy = (line) => line.trim().replace(/\s+/g, ' ');
  const said = () => lines.map(tidy).filter((line) => line !== '');

  function announce(text) {
    log.push(text);
    live.textContent = text;
  }

  // The last row asking for the count, its row and the answer typed so far.
  function lastPrompt() {
    for (let row = lines.length - 1; row >= 0; row--) {
      const asked = /^Quanti lanci\?(.*)$/.exec(lines[row]);
      if (asked) return { row, answer: asked[1].trim() };
    }
    return null;
  }

  function errorReport() {
    for (const line of lines) {
      const report = /Error\s+(\d+)\s+at pgm-ctr:\s*(\d+)/.exec(line);
      if (report) {
        const [, number, position] = report;
        const what = errors[number] ? `: ${errors[number]}` : '';
        return `${tidy(report[0])}: the program stopped with run-time error ${number}${what}, at position ${position} of its code.`;
      }
    }
    return null;
  }

  // The count asked for as it was typed, from the program's line: keys
  // typed faster than the page draws may start a study whose count the
  // screen never showed whole (and a link's study shows no prompt).
  const countAsked = () => countLine.trim();
  // 108811790422 as 108,811,790,422: the throws as digits, of any length.
  const grouped = (throws) => String(throws).replace(/\B(?=(\d{3})+$)/g, ',');

  function chartLabel() {
    const asked = countAsked();
    const study = asked ? `a study of ${asked} throws` : 'a study';
    let where;
    // Keys typed with no pause may bring the next study's chart before its
    // numbers: those the page has are then another study's.
    const own = numbers && numbers.study && numbers.serial === chartStudy;
    if (lines.some((line) => line.includes('ancora (s/n)?'))) where = `, finished: ${again}`;
    else if (!own) {
      where = state === 'ended' ? ', stopped before its first throw' : ', under way';
    } else {
      // The throws made, not the counter on the screen: past 9999 the
      // program prints it at the start of the next row, and the first row
      // keeps 9999.
      const made = grouped(numbers.study.throws);
      where = state === 'ended' ? `, stopped after ${made} throws` : `, under way: ${made} throws made`;
    }
    return `Chart of ${study}${where}. Magenta bars: Distribuzione delle frequenze (how often each sum came up); `
      + 'cyan bars: distribuzione delle probabilità (how often each sum should come up); sums 2 to 12.';
  }

  function label() {
    const report = errorReport();
    let text;
    if (textMode) {
      const rows = said();
      text = rows.length ? `The PC's screen: ${rows.join(' / ')}` : "The PC's screen, blank";
    } else {
      text = chartLabel();
    }
    if (report && !textMode) text += ` ${report}`;
    if (canvas.getAttribute('aria-label') !== text) canvas.setAttribute('aria-label', text);
  }

  function onWait() {
    if (!textMode) return;
    const asked = lastPrompt();
    if (!asked || asked.answer !== '') return;
    // A prompt is new when the rows above it changed: asked again after an
    // answer below 1 it stands one row lower, or the rows have scrolled.
    const above = lines.slice(0, asked.row).join('\n');
    if (above === promptSaidAbove) return;
    const first = promptSaidAbove === null;
    promptSaidAbove = above;
    const parts = [];
    if (!titleSaid && lines.some((line) => line.startsWith('Simulazione di N lanci'))) {
      titleSaid = true;
      parts.push(`Title screen: ${title} (${titleEnglish}).`);
    }
    parts.push(first ? prompt : `Asked again: ${prompt}`);
    announce(parts.join(' '));
  }

  // A running program leaves a study's chart only from its again prompt:
  // a study left before the page drew that prompt finished all the same.
  function sayUnsaidEnd() {
    if (!openStudy) return;
    announce(`Study of ${openStudy.count || 'the'} throws finished.`);
    openStudy = null;
  }

  function onText(detail) {
    const wasText = textMode;
    ({ textMode, lines } = detail);
    if (textMode) {
      if (!wasText) {
        // Back on the title screen: a new study.
        if (state !== 'ended') sayUnsaidEnd();
        titleSaid = false;
        promptSaidAbove = null;
      }
    } else {
      countLine = detail.countLine;
      chartStudy = detail.study;
      if (openStudy && openStudy.study !== chartStudy) sayUnsaidEnd();
      if (startedStudy !== chartStudy) {
        startedStudy = chartStudy;
        openStudy = { study: chartStudy, count: countAsked() };
        announce(`Study of ${countAsked() || 'the'} throws started: the chart of the sums 2 to 12 grows.`);
      }
      if (openStudy && lines.some((line) => line.includes('ancora (s/n)?'))) {
        openStudy = null;
        announce(`Study of ${countAsked() || 'the'} throws finished. ${again}`);
      }
    }
    label();
    // A wait that follows a wait (an answer asked again) changes only the text.
    if (state === 'waiting') onWait();
  }

  function onState(name) {
    const before = state;
    state = name;
    // A study broken off: stopped, no longer under way.
    if (!textMode && (name === 'ended') !== (before === 'ended')) label();
    if (name === 'waiting') onWait();
    else if (name === 'ended' && before !== 'ended') {
      const report = errorReport();
      // A fault in the address ends the page before the program starts; it
      // is said on its own.
      if (before === '' && !report) return;
      const end = 'The program has ended. Press a key or click the screen to start again.';
      announce(report ? `${report} ${end}` : end);
      titleSaid = false;
      promptSaidAbove = null;
      // A study the end broke off is over unfinished; the label says where.
      openStudy = null;
    }
  }

  document.addEventListener('dicestudy:text', (event) => onText(event.detail));
  document.addEventListener('dicestudy:state', (event) => onState(event.detail.state));
  document.addEventListener('dicestudy:numbers', (event) => {
    ({ numbers } = event.detail);
    if (!textMode) label();
  });
  document.addEventListener('dicestudy:fault', (event) => {
    announce(`${event.detail.text}. The program could not start.`);
    canvas.setAttribute('aria-label', `The PC's screen, blank: ${event.detail.text}`);
  });
  return { log };
})();
