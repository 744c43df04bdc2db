'use strict';
// The study's way to its end in the numbers panel: the largest deviation of
// a sum's share from its odds, in standard errors, against the throws on a
// logarithmic axis, with the band chance allows and the throw count where
// the generator repeats; and the same points as a table. Drawn once for
// each finished or stopped study, never while its throws run.
const dicestudyWay = (() => {
  const plot = document.getElementById('numbers-way-plot');
  const words = document.getElementById('numbers-way-words');
  const rows = document.getElementById('numbers-way-rows');
  const svgNs = 'http://www.w3.org/2000/svg';
  // The generator's throws repeat after 2^31.
  const cycle = 2 ** 31;
  let drawn = null;
  let shownPoints = [];

  const superscript = (n) => String(n).replace(/\d/g, (d) => '⁰¹²³⁴⁵⁶⁷⁸⁹'[d]);
  const deviationText = (z) => (z === 0 ? '0' : z >= 0.01 ? z.toFixed(2) : z.toPrecision(2));

  function element(name, attributes, text) {
    const node = document.createElementNS(svgNs, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // In the viewBox's units; the text is 15 of them, about 12 px on a phone.
  function picture(points, last) {
    const width = 480;
    const height = 300;
    const left = 46;
    const right = 14;
    const top = 16;
    const bottom = 46;
    const logs = points.map((p) => Math.log10(p.throws));
    const xLow = 1;
    const xHigh = Math.max(2, Math.ceil(Math.log10(last) - 1e-9));
    const highest = Math.max(...points.map((p) => p.deviation));
    const yHigh = Math.max(3, Math.ceil(highest + 0.25));
    const x = (log) => left + (log - xLow) / (xHigh - xLow) * (width - left - right);
    const y = (z) => height - bottom - z / yHigh * (height - top - bottom);
    const svg = element('svg', {
      viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-labelledby': 'numbers-way-title numbers-way-words',
      'font-size': 15, fill: 'currentColor',
    });
    svg.append(element('rect', {
      x: x(xLow), y: y(2), width: x(xHigh) - x(xLow), height: y(0) - y(2), fill: '#55ff55', 'fill-opacity': 0.16,
    }));
    svg.append(element('text', { x: x(xHigh) - 4, y: y(2) + 16, 'text-anchor': 'end', fill: '#8f8' },
      'chance: within 2 standard errors'));
    const yStep = yHigh > 12 ? Math.ceil(yHigh / 6) : yHigh > 6 ? 2 : 1;
    for (let z = 0; z <= yHigh; z += yStep) {
      svg.append(element('line', { x1: x(xLow), x2: x(xHigh), y1: y(z), y2: y(z), stroke: '#444' }));
      svg.append(element('text', { x: left - 6, y: y(z) + 5, 'text-anchor': 'end' }, String(z)));
    }
    const xStep = Math.ceil((xHigh - xLow) / 7);
    // Labelled at the multiples of the step, so the last decade is among them.
    for (let e = Math.ceil(xLow / xStep) * xStep; e <= xHigh; e += xStep) {
      svg.append(element('line', { x1: x(e), x2: x(e), y1: y(0), y2: y(yHigh), stroke: '#444' }));
      svg.append(element('text', { x: x(e), y: y(0) + 18, 'text-anchor': 'middle' }, `10${superscript(e)}`));
    }
    svg.append(element('text', { x: (x(xLow) + x(xHigh)) / 2, y: height - 6, 'text-anchor': 'middle' },
      'throws (logarithmic)'));
    svg.append(element('text', {
      x: 0, y: 0, 'text-anchor': 'middle', transform: `translate(14 ${(y(0) + y(yHigh)) / 2}) rotate(-90)`,
    }, 'standard errors'));
    const repeats = Math.log10(cycle);
    if (repeats <= xHigh) {
      svg.append(element('line', {
        x1: x(repeats), x2: x(repeats), y1: y(0), y2: y(yHigh), stroke: '#ff77ff', 'stroke-width': 2,
        'stroke-dasharray': '6 4',
      }));
      const nearEnd = x(repeats) > width - 150;
      svg.append(element('text', {
        x: x(repeats) + (nearEnd ? -5 : 5), y: y(yHigh) + 15, 'text-anchor': nearEnd ? 'end' : 'start', fill: '#f9f',
      }, '2³¹: the generator repeats'));
    }
    const path = points.map((p, i) => `${i === 0 ? 'M' : 'L'}${x(logs[i]).toFixed(1)} ${y(p.deviation).toFixed(1)}`);
    svg.append(element('path', {
      d: path.join(' '), fill: 'none', stroke: '#55ffff', 'stroke-width': 2.5, 'stroke-linejoin': 'round',
    }));
    for (let i = 0; i < points.length; i++)
      svg.append(element('circle', { cx: x(logs[i]), cy: y(points[i].deviation), r: 3.2, fill: '#55ffff' }));
    return svg;
  }

  function say(points, last) {
    const first = points[0];
    const end = points[points.length - 1];
    let text = `The line is the sum whose share strays furthest from its odds, in standard errors: ${deviationText(first.deviation)} at ${first.throws} throws, ${deviationText(end.deviation)} at ${end.throws}. Inside the green band one sum's share is as near its odds as chance leaves it 95 times in 100; with eleven sums the largest is often a little above it. As the throws grow the shares close on the odds, and the line stays near the band.`;
    if (last >= cycle) {
      let settled = null;
      for (let i = points.length - 1; i >= 0 && points[i].p > 0.99; i--) settled = points[i].throws;
      text += ` Past the dashed line, 2147483648 throws (2^31), the generator has gone round its cycle and repeats its throws: the deviations fall far below what chance leaves, and the p-value goes to 1${settled ? ` (above 0.99 from ${settled} throws here)` : ''}. From there the study measures the generator, not dice.`;
    }
    return text;
  }

  return {
    // The points drawn last, as the program wrote them.
    get points() { return shownPoints; },
    // The study as the panel has it, with the panel's ways of writing a
    // chi-square and a p-value.
    show(study, statisticText, pText) {
      const points = study && study.convergence;
      const key = points ? `${study.seed} ${study.throws} ${points.length}` : null;
      if (key === drawn) return;
      drawn = key;
      shownPoints = points || [];
      if (!points || points.length === 0) {
        plot.replaceChildren();
        rows.replaceChildren();
        words.textContent = study ? 'The way there is drawn when the throws end.' : '';
        return;
      }
      const read = points.map((p) => ({
        throws: Number(p.throws), deviation: Number(p.largestDeviation), p: Number(p.pValue), text: p,
      }));
      const last = Number(study.throws);
      plot.replaceChildren(picture(read, last));
      words.textContent = say(read, last);
      rows.replaceChildren(...points.map((p) => {
        const row = document.createElement('tr');
        const head = document.createElement('th');
        head.scope = 'row';
        head.textContent = p.throws;
        row.append(head);
        for (const text of [statisticText(Number(p.chiSquare)), pText(p), deviationText(Number(p.largestDeviation)),
          p.largestDeviationSum]) {
          const cell = document.createElement('td');
          cell.textContent = text;
          row.append(cell);
        }
        return row;
      }));
    },
  };
})();
