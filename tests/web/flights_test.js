// Flight files in the page, and one format on every platform: a flight
// recorded by the Linux program replays in the page from the page's address
// and ends where Linux ends it; R records in the page and offers the file
// as a download; that file dropped on the canvas replays at once, and the
// Linux program replays it to the same end; G races it, the newest flight of
// the page, as a ghost. A file that cannot be opened is named in the page's
// error.
//   node tests/web/flights_test.js PAGE_FOLDER DESKTOP_BENCHMARK WORK_FOLDER
// (the desktop's flight benchmark replays flight files with the demo's
// own classes, under tools/with-display.sh). Prints one line per case and
// exits with 1 when any failed.
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {serve, launch, waitFor, captureConsole, check, expect, run} = require('./runner');

const [pageFolder, desktopBenchmark, workFolder] = process.argv.slice(2).map((file) => path.resolve(file));
const withDisplay = path.join(__dirname, '..', '..', 'tools', 'with-display.sh');
const benchmarkFlight = path.join(__dirname, '..', '..', 'bench', 'flight', 'benchmark.flight');
const READY_LINE = '*** Start-up complete ***';
const ERROR_CAPTION = 'An exception has occured!';
const END_LINE = /Flight tape: the replay ended with the ship at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)/;
// Start-up on SwiftShader takes tens of seconds; a replay takes as many
// frames as were flown, at the page's frame rate.
const START_UP_SECONDS = 240;
const REPLAY_SECONDS = 120;
// Take-off and the start of the climbing turn of the benchmark's flight.
const LINUX_FRAMES = 480;
// Both run the same code on the same single-precision numbers; only the C
// libraries' sines and square roots may differ in a last bit.
const END_TOLERANCE = 0.01;
const RECORDED_MS = 2500;   // W held while the page records

// The first `frames` frames of a flight file, with its end line.
function firstFrames(text, frames) {
  const kept = [];
  let counted = 0;
  for (const line of text.split('\n')) {
    if (line.startsWith('end '))
      break;
    if (line.startsWith('frame ') && ++counted > frames)
      break;
    kept.push(line);
  }
  return `${kept.join('\n')}\nend ${frames}\n`;
}

// Where the Linux program's replay of `file` leaves the ship.
function linuxEnd(file) {
  const out = execFileSync(withDisplay, [desktopBenchmark, file],
                           {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
  const line = out.split('\n').find((candidate) => candidate.startsWith('{'));
  expect(line, `the desktop's benchmark printed no JSON line for ${file}`);
  return JSON.parse(line).ship_end;
}

function pageEnds(lines) {
  return lines.map((line) => END_LINE.exec(line)).filter(Boolean).map((m) => m.slice(1).map(Number));
}

function expectSameEnd(page, linux) {
  const apart = page.map((value, axis) => Math.abs(value - linux[axis]));
  expect(Math.max(...apart) <= END_TOLERANCE, `the ship ends at ${page} in the page, at ${linux} on Linux`);
  console.log(`     the ship ends at ${page}, ${Math.max(...apart).toFixed(4)} from Linux's end`);
}

async function openPage(browser, server, query) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  const console = captureConsole(page);
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  return {page, console};
}

const errorShown = (page) => page.evaluate(() => {
  const box = document.getElementById('error');
  return box.style.display === 'block' &&
         {caption: box.querySelector('h1').textContent, text: box.querySelector('pre').textContent};
});

run('browser flight cases', async () => {
  fs.mkdirSync(workFolder, {recursive: true});
  const shortFlight = firstFrames(fs.readFileSync(benchmarkFlight, 'utf8'), LINUX_FRAMES);
  const shortFile = path.join(workFolder, 'linux.flight');
  fs.writeFileSync(shortFile, shortFlight);
  const browser = await launch(START_UP_SECONDS + REPLAY_SECONDS);
  const server = await serve(pageFolder, null, {'linux.flight': shortFlight});
  try {
    await check('a Linux flight named in the address replays in the page and ends where Linux ends it', async () => {
      const linux = linuxEnd(shortFile);
      const {page, console: output} = await openPage(browser, server, '?flight=linux.flight');
      await waitFor('the end of the replay', () => pageEnds(output.lines).length || errorShown(page),
                    START_UP_SECONDS + REPLAY_SECONDS);
      expect(pageEnds(output.lines).length === 1, `no end line: ${JSON.stringify(await errorShown(page))}`);
      expectSameEnd(pageEnds(output.lines)[0], linux);
      expect(output.problems.length === 0, `the console has errors: ${output.problems.join(' | ')}`);
      await page.close();
    });

    const {page, console: output} = await openPage(browser, server, '');
    let recorded;
    await check('R records in the page and offers the flight as a download', async () => {
      await waitFor('the start-up', () => output.lines.some((line) => line.includes(READY_LINE)) ||
                                          errorShown(page), START_UP_SECONDS);
      await page.evaluate(() => {
        window.downloads = [];
        HTMLAnchorElement.prototype.click = function () { window.downloads.push(this.download); };
      });
      await page.keyboard.press('KeyR');
      // A recording starts with the next frame: keys before it are not in it.
      await waitFor('the recording', () => page.evaluate(
        () => Module.FS.readFile('Ogre.log', {encoding: 'utf8'}).includes('Flight tape: recording')), 10);
      await page.keyboard.down('KeyW');
      await new Promise((resolve) => setTimeout(resolve, RECORDED_MS));
      await page.keyboard.up('KeyW');
      await page.keyboard.press('KeyR');
      const names = await waitFor('the download', () => page.evaluate(() => window.downloads.length && window.downloads),
                                  10);
      expect(names[0] === 'flight_1.flight', `the download is ${names}`);
      recorded = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('flight_1.flight'))));
      fs.writeFileSync(path.join(workFolder, 'page.flight'), recorded);
      const text = recorded.toString('utf8');
      expect(text.startsWith('vorlan-flight 1\n'), `not a flight file: ${text.slice(0, 40)}`);
      const frames = Number((/\nend (\d+)\n$/.exec(text) || [])[1]);
      expect(frames > 0 && frames === (text.match(/\nframe /g) || []).length, `its end line is wrong (${frames})`);
      expect(text.includes('\nkey+ 17\n'), 'W is not in it');
    });

    await check('the recording dropped on the canvas replays at once; Linux replays it to the same end', async () => {
      expect(recorded, 'nothing was recorded');
      await page.evaluate((bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], 'page.flight'));
        Module.canvas.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
      }, Array.from(recorded));
      await waitFor('the end of the replay', () => pageEnds(output.lines).length || errorShown(page), REPLAY_SECONDS);
      expect(pageEnds(output.lines).length === 1, `no end line: ${JSON.stringify(await errorShown(page))}`);
      expectSameEnd(pageEnds(output.lines)[0], linuxEnd(path.join(workFolder, 'page.flight')));
      expect(output.problems.length === 0, `the console has errors: ${output.problems.join(' | ')}`);
    });

    await check('G races the newest flight of the page, the one dropped last; G again takes it away', async () => {
      const log = () => page.evaluate(() => Module.FS.readFile('Ogre.log', {encoding: 'utf8'}));
      await page.keyboard.press('KeyG');
      await waitFor('the ghost', async () => /Ghost: racing/.test(await log()) || errorShown(page), 10);
      expect((await log()).includes('Ghost: racing flights/page.flight'),
             `no ghost of page.flight: ${(await log()).split('\n').filter((line) => line.includes('Ghost')).join(' | ')}`);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      await page.screenshot({path: path.join(workFolder, 'ghost.png')});
      await page.keyboard.press('KeyG');
      await waitFor('the ghost gone', async () => (await log()).includes('Ghost: gone'), 10);
      expect(output.problems.length === 0, `the console has errors: ${output.problems.join(' | ')}`);
    });
    await page.close();

    await check('a flight that cannot be fetched is named in the page\'s error', async () => {
      const {page: missing} = await openPage(browser, server, '?flight=../missing.flight');
      const shown = await waitFor('the error box', () => errorShown(missing), START_UP_SECONDS);
      expect(shown.caption === ERROR_CAPTION, `caption ${shown.caption}`);
      expect(shown.text.includes('flights/missing.flight'), `the text names no file: ${shown.text}`);
      await missing.close();
    });
  } finally {
    server.close();
    await browser.close();
  }
});
