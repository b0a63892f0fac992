// The browser tests' runner: a static server of the page's folder on
// 127.0.0.1, Debian's Chromium headless on SwiftShader's WebGL 2, the
// page's console, and the cases with their results.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

// Serves `folder` on a free port; `replace` maps a file name to other
// bytes for one case, `extra` a name to the bytes of a file served beside
// the page's.
function serve(folder, replace, extra) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(request.url.split('?')[0]).replace(/^\/$/, '/index.html');
    if (extra && Object.prototype.hasOwnProperty.call(extra, name.slice(1))) {
      response.writeHead(200, {'Content-Type': 'application/octet-stream'});
      response.end(extra[name.slice(1)]);
      return;
    }
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(path.resolve(folder)) || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    let bytes = fs.readFileSync(file);
    if (replace && replace[path.basename(file)])
      bytes = replace[path.basename(file)](bytes);
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    response.end(bytes);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The browser; it never downloads one of its own.
function launch(protocolSeconds) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    protocolTimeout: protocolSeconds * 1000,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
}

async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value)
      return value;
    if (Date.now() > end)
      throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// The page's console: every line, and the errors among them.
function captureConsole(page) {
  const lines = [], problems = [];
  page.on('console', (message) => {
    lines.push(message.text());
    if (message.type() === 'error')
      problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  return {lines, problems};
}

// The cases: check runs one and prints its line, expect fails it.
const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log(`ok   ${name}`);
  } catch (error) {
    results.push(false);
    console.log(`FAIL ${name}: ${error.message}`);
  }
}
function expect(condition, message) {
  if (!condition)
    throw new Error(message);
}

// Runs the cases of `body`, prints how many of them (`what`) passed and
// exits with 1 when any failed or `body` itself threw.
function run(what, body) {
  body().then(() => {
    const failed = results.filter((passed) => !passed).length;
    console.log(`${results.length - failed} of ${results.length} ${what} passed`);
    process.exit(failed ? 1 : 0);
  }, (error) => {
    console.log(`FAIL ${error.stack}`);
    process.exit(1);
  });
}

module.exports = {serve, launch, waitFor, captureConsole, check, expect, run};
