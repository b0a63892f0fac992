// The flight benchmark in the page (benchmark.html) against the desktop's:
// both fly the first seconds of the same flight file, and the page's JSON
// line, printed into the browser's console, has the desktop's figures and
// the ship where the desktop's run left it, and the frames both keep as
// pictures look alike.
//   node tests/web/benchmark_test.js PAGE_FOLDER DESKTOP_BENCHMARK SHOT_FOLDER
// (tools/web/test.sh runs it with puppeteer-core on NODE_PATH; the
// desktop's benchmark runs under tools/with-display.sh). Prints one line
// per case and exits with 1 when any failed.
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {serve, launch, waitFor, captureConsole, check, expect, run} = require('./runner');

const [pageFolder, desktopBenchmark, shotFolder] = process.argv.slice(2).map((file) => path.resolve(file));
const withDisplay = path.join(__dirname, '..', '..', 'tools', 'with-display.sh');
const ssim = path.join(__dirname, '..', '..', 'bench', 'ssim.py');
// Where the page's program keeps its pictures, in the page's files.
const PAGE_SHOTS = '/shots';
// Take-off and half the climbing turn (it starts after 4 s): the ship's
// turn, not only its straight climb, has to come out the same.
const FLOWN_SECONDS = 8;
// Both run the same code on the same single-precision numbers; only the C
// libraries' sines and square roots may differ in a last bit.
const END_TOLERANCE = 0.01;
// Two renderers' pictures of one frame (SwiftShader's and llvmpipe's)
// differ in their filtering and rounding, and the jet's particles in
// their colour: 0.986 to 0.997. A missing texture or ship costs more.
const SAME_PICTURE_SSIM = 0.9;
// Where the demo puts the ship (FlightTuning.h).
const SHIP_START = [0, 50, 0];
const LEAST_FLOWN = 50;   // units away from it by then
// Start-up on SwiftShader takes tens of seconds, and the page's frames
// follow the browser's animation frames.
const RUN_SECONDS = 300;

// The jet's trail in the benchmark's pictures: a band below the ship, down
// the middle of the picture. Faint orange on the desktop; the particles'
// colour lost turns it to white puffs, bright in every channel.
const TRAIL_BAND = '80x310+360+250';
const TRAIL_WHITE_MORE = 0.001;   // share of its pixels white beyond the desktop's
const TRAIL_BLUE_APART = 0.02;    // mean blue
function trail(file) {
  const white = execFileSync('convert', [file, '-crop', TRAIL_BAND, '+repage',
    '-fx', '(min(r,min(g,b))>0.6)?1:0', '-format', '%[fx:mean]', 'info:']).toString();
  const blue = execFileSync('convert', [file, '-crop', TRAIL_BAND, '+repage', '-format', '%[fx:mean.b]', 'info:'])
    .toString();
  return {white: Number(white), blue: Number(blue)};
}

const jsonLine = (text) => {
  const line = text.split('\n').find((candidate) => candidate.startsWith('{'));
  return line && JSON.parse(line);
};

run('browser benchmark cases', async () => {
  const desktopShots = path.join(shotFolder, 'benchmark-desktop'), pageShots = path.join(shotFolder, 'benchmark-page');
  for (const folder of [desktopShots, pageShots]) {
    fs.rmSync(folder, {recursive: true, force: true});
    fs.mkdirSync(folder, {recursive: true});
  }
  const desktop = jsonLine(execFileSync(withDisplay, [desktopBenchmark, '--seconds', String(FLOWN_SECONDS),
                                                      '--screenshots', desktopShots],
                                        {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']}));
  const browser = await launch(RUN_SECONDS);
  const server = await serve(pageFolder);
  let page;
  try {
    page = await browser.newPage();
    const {lines, problems} = captureConsole(page);
    await page.goto(`http://127.0.0.1:${server.address().port}/benchmark.html?seconds=${FLOWN_SECONDS}` +
                    `&screenshots=${PAGE_SHOTS}`);
    // The line, or the first error that means it never comes.
    await waitFor('the JSON line', () => problems.length || jsonLine(lines.join('\n')), RUN_SECONDS)
      .catch(() => {});
    const web = jsonLine(lines.join('\n'));
    const pictures = web ? await page.evaluate((folder) => Module.FS.readdir(folder)
      .filter((name) => name.endsWith('.png'))
      .map((name) => [name, Array.from(Module.FS.readFile(`${folder}/${name}`))]), PAGE_SHOTS) : [];
    for (const [name, bytes] of pictures)
      fs.writeFileSync(path.join(pageShots, name), Buffer.from(bytes));

    await check('the page prints the benchmark\'s JSON line, every figure of the desktop\'s in it', async () => {
      expect(web, `no JSON line; the console: ${lines.concat(problems).join(' | ')}`);
      expect(problems.length === 0, `the console has errors: ${problems.join(' | ')}`);
      const missing = Object.keys(desktop).filter((key) => !(key in web));
      expect(missing.length === 0, `the page's line lacks ${missing}`);
      expect(web.fps > 0 && web.frame_ms_median > 0, `no frame times: ${JSON.stringify(web)}`);
      expect(web.render_system === 'OpenGL ES 2.x Rendering Subsystem', `drawn by ${web.render_system}`);
      console.log(`     the page: ${web.fps} frames a second (median ${web.frame_ms_median} ms), ` +
                  `the desktop: ${desktop.fps}`);
    });

    await check(`the page's flight of ${FLOWN_SECONDS} s ends where the desktop's does`, async () => {
      expect(web, 'no JSON line');
      for (const key of ['frames', 'seconds_flown'])
        expect(web[key] === desktop[key], `${key}: the page ${web[key]}, the desktop ${desktop[key]}`);
      const apart = web.ship_end.map((value, axis) => Math.abs(value - desktop.ship_end[axis]));
      expect(Math.max(...apart) <= END_TOLERANCE,
             `the ship ends at ${web.ship_end} in the page, at ${desktop.ship_end} on the desktop`);
      console.log(`     the ship ends at ${web.ship_end}, ${Math.max(...apart).toFixed(4)} from the desktop's end`);
      // A flight that never started would match as well.
      const apartFromStart = desktop.ship_end.map((value, axis) => Math.abs(value - SHIP_START[axis]));
      expect(Math.max(...apartFromStart) > LEAST_FLOWN, `the ship never left ${SHIP_START}`);
    });

    await check('the page\'s pictures of the flight look like the desktop\'s', async () => {
      const names = fs.readdirSync(desktopShots).sort();
      expect(names.length > 0, 'the desktop kept no pictures');
      expect(JSON.stringify(fs.readdirSync(pageShots).sort()) === JSON.stringify(names),
             `the page kept ${fs.readdirSync(pageShots)}, the desktop ${names}`);
      const scores = names.map((name) => Number(execFileSync('/usr/bin/python3', [ssim, path.join(desktopShots, name),
                                                                                 path.join(pageShots, name)])));
      console.log(`     SSIM against the desktop: ${names.map((name, i) => `${name} ${scores[i]}`).join(', ')}`);
      const worst = Math.min(...scores);
      expect(worst >= SAME_PICTURE_SSIM, `a picture differs: SSIM ${worst}`);
    });

    await check('the jet\'s trail in the page has the desktop\'s colour', async () => {
      for (const name of fs.readdirSync(desktopShots).sort()) {
        const desktopTrail = trail(path.join(desktopShots, name)), pageTrail = trail(path.join(pageShots, name));
        console.log(`     ${name}: white in the trail ${pageTrail.white} (desktop ${desktopTrail.white}), ` +
                    `blue ${pageTrail.blue} (desktop ${desktopTrail.blue})`);
        expect(pageTrail.white <= desktopTrail.white + TRAIL_WHITE_MORE &&
               Math.abs(pageTrail.blue - desktopTrail.blue) <= TRAIL_BLUE_APART,
               `${name}: the page's trail is not the desktop's: ${JSON.stringify({pageTrail, desktopTrail})}`);
      }
    });
  } finally {
    if (page)
      await page.close();
    server.close();
    await browser.close();
  }
});
