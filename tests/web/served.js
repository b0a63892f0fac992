// What the browser tests share: a static server of the page's folder on
// 127.0.0.1, and Debian's Chromium, headless on SwiftShader's WebGL 2.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

// Serves `folder` on a free port; `replace` maps a file name to other
// bytes for one case.
function serve(folder, replace) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(request.url.split('?')[0]).replace(/^\/$/, '/index.html');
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

module.exports = {serve, launch, waitFor};
