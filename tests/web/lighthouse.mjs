// Audits the served page with Lighthouse (locked in package-lock.json) in
// Debian's chromium, as a phone on a slow network by Lighthouse's defaults:
// accessibility and best practices must score 100, performance 95 or more.
// Performance is simulated from the tasks the machine ran, so a busy machine
// lowers it: each score is the median of three runs, as Lighthouse advises.
// The reports (of the median performance run) are left in REPORT_DIR, a
// build artefact.
// Usage: node lighthouse.mjs SITE_DIR REPORT_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import lighthouse from 'lighthouse';
import puppeteer from 'puppeteer-core';
import staticServer from './static-server.js';

const { serveFolder } = staticServer;

const [siteDir, reportDir] = process.argv.slice(2).map((p) => path.resolve(p));
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const wanted = { accessibility: 100, 'best-practices': 100, performance: 95 };

const overall = setTimeout(() => {
  console.error('lighthouse: gave up after 8 minutes');
  process.exit(1);
}, 8 * 60 * 1000);

const { server, url } = await serveFolder(siteDir);

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: true,
  args: [...args, '--remote-debugging-port=0'],
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'dicestudy-lighthouse-')),
});
let failed = false;
try {
  const debugPort = Number(new URL(browser.wsEndpoint()).port);
  const runs = [];
  for (let i = 0; i < 3; i++) {
    runs.push(await lighthouse(url, {
      port: debugPort,
      output: ['html', 'json'],
      logLevel: 'error',
      onlyCategories: Object.keys(wanted),
    }));
  }
  const scoreOf = (run, id) => Math.round(run.lhr.categories[id].score * 100);
  const median = (id) => runs.map((run) => scoreOf(run, id)).sort((a, b) => a - b)[1];
  const result = runs.find((run) => scoreOf(run, 'performance') === median('performance'));
  fs.mkdirSync(reportDir, { recursive: true });
  fs.writeFileSync(path.join(reportDir, 'lighthouse.html'), result.report[0]);
  fs.writeFileSync(path.join(reportDir, 'lighthouse.json'), result.report[1]);
  const { lhr } = result;
  for (const [id, least] of Object.entries(wanted)) {
    const category = lhr.categories[id];
    const score = median(id);
    const ok = score >= least;
    failed ||= !ok;
    console.log(`${ok ? 'ok' : 'not ok'} - Lighthouse ${lhr.lighthouseVersion} ${category.title}: ${score} (at least ${least}; runs: ${runs.map((run) => scoreOf(run, id)).join(', ')})`);
    if (!ok)
      for (const ref of category.auditRefs) {
        const audit = lhr.audits[ref.id];
        if (ref.weight > 0 && audit.score !== null && audit.score < 1)
          console.log(`    ${audit.id}: ${audit.score} ${audit.displayValue || ''} ${audit.title}`);
      }
  }
  const metric = (id) => lhr.audits[id].displayValue;
  console.log(`  first contentful paint ${metric('first-contentful-paint')}, largest ${metric('largest-contentful-paint')}, total blocking time ${metric('total-blocking-time')}, layout shift ${metric('cumulative-layout-shift')}`);
  console.log(`  reports: ${path.join(reportDir, 'lighthouse.html')} and .json`);
} finally {
  await browser.close().catch(() => {});
  server.kill();
  clearTimeout(overall);
}
process.exit(failed ? 1 : 0);
