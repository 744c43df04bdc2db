'use strict';
// The numbers panel: the study under way or last finished as a table of its
// sums, with chi-square and the p-value, beside or below the screen (never
// over it); its CSV to download and a link that reproduces it.
(() => {
  const panel = document.getElementById('numbers');
  const toggle = document.getElementById('numbers-button');
  const body = document.getElementById('numbers-rows');
  const summary = document.getElementById('numbers-summary');
  const statistic = document.getElementById('numbers-statistic');
  const meaning = document.getElementById('numbers-meaning');
  const linkOutput = document.getElementById('numbers-link');
  const copyButton = document.getElementById('numbers-copy');
  const csvButton = document.getElementById('numbers-csv');
  let latest = null;
  let drawPending = false;

  // Every number of the study comes as its text (page.js): the counts, past
  // 2^53 too, are read as BigInt and shown with every digit.
  const ways = (sum) => (sum <= 7 ? sum - 1 : 13 - sum);
  const percent = (value) => `${(value * 100).toFixed(2)} %`;
  // A whole number of hundredths as its digits, with two after the point.
  const hundredths = (n) => `${n / 100n}.${String(n % 100n).padStart(2, '0')}`;
  // count / throws as a percentage, exactly, rounded half up.
  const share = (count, throws) => `${hundredths((count * 20000n / throws + 1n) / 2n)} %`;
  // count - throws x ways / 36, exactly, to two places; an exact 0, or less
  // than 0.005 below it, is 0.00.
  function deviation(count, throws, sum) {
    const times36 = 36n * count - BigInt(ways(sum)) * throws;
    const size = times36 < 0n ? -times36 : times36;
    const rounded = (size * 50n + 9n) / 18n;
    if (times36 === 0n || (times36 < 0n && rounded === 0n)) return '0.00';
    return `${times36 > 0n ? '+' : '-'}${hundredths(rounded)}`;
  }
  const statisticText = (x) => (x === 0 || (x >= 0.001 && x < 1e9) ? x.toFixed(3) : x.toPrecision(4));
  // Near 1 as 1 less its complement; below the doubles' range from the
  // digits and exponent the program wrote.
  function pText(study) {
    const complement = Number(study.pValueComplement);
    if (complement === 0) return '1';
    if (complement < 0.001) return `1 \u2212 ${complement.toPrecision(3)}`;
    const [mantissa, exponent] = study.pValue.split('e');
    if (exponent !== undefined && Number(exponent) < -300) return `${Number(mantissa).toPrecision(3)}e${exponent}`;
    return Number(study.pValue).toPrecision(3);
  }

  // The generator's throws repeat after 2^31 (its 2^32 states, two a throw):
  // a study of much of that, or more, sees the generator, not dice. Too
  // even counts come more often than by chance from about an eighth of it.
  const cycle = 2147483648n;
  // Plain sentences of what the p-value says about the dice, and, for a
  // study of much of the generator's cycle or more, about the generator.
  function sayPValue(study) {
    const p = Number(study.pValue);
    const complement = Number(study.pValueComplement);
    const throws = BigInt(study.throws);
    let said;
    if (complement < 0.01) {
      const often = complement >= 1e-4 ? `${Math.round(complement * 10000)} in 10 000` : 'almost no';
      said = `Fair dice would come this close to the expected counts, or closer, in ${often} studies: the counts are too even for chance.`;
    } else {
      const often = p >= 0.01 ? `${Math.round(p * 100)} in 100` : p >= 1e-4 ? `${Math.round(p * 10000)} in 10 000` : 'almost no';
      const verdict = p >= 0.05 ? 'nothing unusual for fair dice'
        : p >= 0.01 ? 'somewhat unusual, though fair dice do it now and then'
          : p >= 1e-6 ? 'rare for fair dice'
            : 'so rare that the dice, or the generator, are not fair';
      said = `Fair dice would stray this far from the expected counts, or further, in ${often} studies: ${verdict}.`;
    }
    if (throws < cycle) {
      if (throws < cycle / 8n || complement >= 0.01) return said;
      return `${said} The generator makes only 2147483648 different throws (2^31) before it repeats them, and a study of a large part of them comes out more even than fair dice: it measures the generator, not dice.`;
    }
    const cycles = throws / cycle;
    const uneven = p < 0.05 ? ' The cycle itself is a little uneven (chi-square 0.00000025 or 0.0000018 a cycle, by the seed), and over so many cycles that unevenness is what the p-value sees.' : '';
    return `${said} Past 2147483648 throws (2^31) the generator repeats its throws: this study went round its cycle ${cycles} time${cycles === 1n ? '' : 's'}, so it measures the generator, not dice.${uneven}`;
  }

  function link(numbers) {
    // The adapter and mode the program took: of a repeated one, the last,
    // as the program read it.
    const kept = ['adapter', 'mode'].filter((name) => dicestudyAddress.last(name) !== undefined)
      .map((name) => `&${name}=${dicestudyAddress.last(name)}`).join('');
    // The line as it was typed (1E12, not the digits of the single it gave),
    // in the key script's words: a brace is typed as two.
    const keys = encodeURIComponent(`${numbers.typed.replaceAll('{', '{{')}{Enter}`);
    return `${location.origin}${location.pathname}?ticks=${numbers.study.seedTicks}${kept}&keys=${keys}`;
  }

  function draw() {
    drawPending = false;
    if (panel.hidden) return;
    const study = latest && latest.study;
    copyButton.disabled = !study;
    if (!study) {
      dicestudyWay.show(null, statisticText, pText);
      body.replaceChildren();
      summary.textContent = 'No study yet: the numbers appear when the throws begin.';
      statistic.textContent = '';
      meaning.textContent = '';
      linkOutput.value = '';
      return;
    }
    const rows = [];
    const throws = BigInt(study.throws);
    for (let sum = 2; sum <= 12; sum++) {
      const count = BigInt(study.counts[sum]);
      const row = document.createElement('tr');
      const head = document.createElement('th');
      head.scope = 'row';
      head.textContent = String(sum);
      row.append(head);
      const cells = [String(count), throws > 0n ? share(count, throws) : '–',
        percent(Number(study.probabilities[sum])), deviation(count, throws, sum)];
      for (const text of cells) {
        const cell = document.createElement('td');
        cell.textContent = text;
        row.append(cell);
      }
      rows.push(row);
    }
    body.replaceChildren(...rows);
    const state = study.complete ? 'finished' : document.body.dataset.state === 'running' ? 'under way' : 'stopped';
    summary.textContent = `${study.throws} throws, ${state}; seeded at tick ${study.seedTicks} (seed ${study.seed}).`;
    if (study.chiSquare === null) {
      statistic.textContent = 'Chi-square: none before the first throw.';
      meaning.textContent = '';
    } else {
      statistic.textContent = `Chi-square ${statisticText(Number(study.chiSquare))} with ${study.degreesOfFreedom} degrees of freedom; p-value ${pText(study)}.`;
      meaning.textContent = sayPValue(study);
    }
    linkOutput.value = link(latest);
    dicestudyWay.show(study, statisticText, pText);
  }

  // At most once an animation frame, however often the program sends them.
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  document.addEventListener('dicestudy:numbers', (event) => {
    latest = event.detail.numbers;
    drawSoon();
  });
  document.addEventListener('dicestudy:state', drawSoon);

  function show(open) {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
    if (open) draw();
    // The screen's size follows the room the panel leaves it, its rows in.
    window.dispatchEvent(new Event('resize'));
  }
  show(false);
  toggle.addEventListener('click', () => show(panel.hidden));

  csvButton.addEventListener('click', () => dicestudyPage.requestCsv());
  document.getElementById('numbers-way-csv').addEventListener('click', () => dicestudyPage.requestConvergenceCsv());
  let csvUrl = null;
  document.addEventListener('dicestudy:csv', (event) => {
    if (csvUrl) URL.revokeObjectURL(csvUrl);
    csvUrl = URL.createObjectURL(new Blob([event.detail.text], { type: 'text/csv' }));
    const anchor = document.createElement('a');
    anchor.href = csvUrl;
    anchor.download = event.detail.name;
    anchor.click();
  });

  copyButton.addEventListener('click', async () => {
    if (!latest || !latest.study) return;
    const text = link(latest);
    linkOutput.value = text;
    try {
      await navigator.clipboard.writeText(text);
      copyButton.textContent = 'Link copied';
    } catch {
      // No clipboard here (an insecure address, a refusal): the link stays
      // shown, selected, to copy by hand.
      linkOutput.select();
      copyButton.textContent = 'Copy the link below';
    }
    setTimeout(() => { copyButton.textContent = 'Copy link'; }, 2000);
  });
})();
