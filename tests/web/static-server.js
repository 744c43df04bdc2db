'use strict';
// The served folder for the browser tests: Python's static server on a free
// port of the loopback, up within 15 s.
const { spawn } = require('node:child_process');
const net = require('node:net');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Every server still running when the test ends is stopped then. None holds
// the test open: a case that failed before stopping its own left one behind,
// and the finished test then waited on it until its outer timeout.
const running = new Set();
process.on('exit', () => {
  for (const server of running) server.kill();
});

// The port asked for, or a free one; { server, port, url }.
async function serveFolder(dir, port = 0) {
  if (!port) port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir], {
    stdio: 'ignore',
  });
  server.unref();
  running.add(server);
  server.once('exit', () => running.delete(server));
  const deadline = Date.now() + 15000;
  for (;;) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.end();
        resolve(true);
      });
      socket.on('error', () => resolve(false));
    });
    if (up) break;
    if (Date.now() > deadline) throw new Error('the static server did not start');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return { server, port, url: `http://127.0.0.1:${port}/` };
}

module.exports = { freePort, serveFolder };
