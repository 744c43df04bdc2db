'use strict';
// Takes docs/web.png: the page in chromium after a study of 5000 throws.
// Usage: node screenshot.js SITE_DIR OUT.png
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [siteDir, out] = process.argv.slice(2).map((p) => path.resolve(p));
(async () => {
  const port = 8000 + Math.floor(Math.random() * 1000);
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir], { stdio: 'ignore' });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'dicestudy-shot-')),
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 960, height: 720 });
    await page.goto(`http://127.0.0.1:${port}/`, { timeout: 20000 });
    const waiting = () => page.waitForFunction(() => document.body.dataset.state === 'waiting' && dicestudyPage.pendingEvents() === 0, { timeout: 30000 });
    await waiting();
    await page.keyboard.type('5000');
    await page.keyboard.press('Enter');
    await waiting();
    await page.screenshot({ path: out });
  } finally {
    await browser.close();
    server.kill();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
