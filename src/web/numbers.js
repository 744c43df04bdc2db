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

  const ways = (sum) => (sum <= 7 ? sum - 1 : 13 - sum);
  const percent = (value) => `${(value * 100).toFixed(2)} %`;
  const signed = (value) => (value > 0 ? `+${value.toFixed(2)}` : value.toFixed(2).replace(/^-0\.00$/, '0.00'));

  // One plain sentence of what the p-value says about the dice.
  function sayPValue(p) {
    const often = p >= 0.01 ? `${Math.round(p * 100)} in 100` : p >= 1e-4 ? `${Math.round(p * 10000)} in 10 000` : 'almost no';
    const verdict = p >= 0.05 ? 'nothing unusual for fair dice'
      : p >= 0.01 ? 'somewhat unusual, though fair dice do it now and then'
        : p >= 1e-6 ? 'rare for fair dice'
          : 'so rare that the dice, or the generator, are not fair';
    return `Fair dice would stray this far from the expected counts, or further, in ${often} studies: ${verdict}.`;
  }

  function link(numbers) {
    const query = new URLSearchParams(location.search);
    const kept = ['adapter', 'mode'].filter((name) => query.has(name))
      .map((name) => `&${name}=${encodeURIComponent(query.get(name))}`).join('');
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
      body.replaceChildren();
      summary.textContent = 'No study yet: the numbers appear when the throws begin.';
      statistic.textContent = '';
      meaning.textContent = '';
      linkOutput.value = '';
      return;
    }
    const rows = [];
    for (let sum = 2; sum <= 12; sum++) {
      const count = study.counts[sum];
      const expected = (study.throws * ways(sum)) / 36;
      const row = document.createElement('tr');
      const head = document.createElement('th');
      head.scope = 'row';
      head.textContent = String(sum);
      row.append(head);
      const cells = [String(count), study.throws > 0 ? percent(count / study.throws) : '–',
        percent(study.probabilities[sum]), signed(count - expected)];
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
      statistic.textContent = `Chi-square ${study.chiSquare.toFixed(3)} with ${study.degreesOfFreedom} degrees of freedom; p-value ${study.pValue.toPrecision(3)}.`;
      meaning.textContent = sayPValue(study.pValue);
    }
    linkOutput.value = link(latest);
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
  let csvUrl = null;
  document.addEventListener('dicestudy:csv', (event) => {
    if (csvUrl) URL.revokeObjectURL(csvUrl);
    csvUrl = URL.createObjectURL(new Blob([event.detail.text], { type: 'text/csv' }));
    const anchor = document.createElement('a');
    anchor.href = csvUrl;
    anchor.download = 'dicestudy.csv';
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
