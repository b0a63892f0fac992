// The browser build's tests: Debian's Chromium, headless on SwiftShader's
// WebGL, opens the page served from this machine and flies it.
//   node tests/web/page_test.js PAGE_FOLDER SHOT_FOLDER
// (tools/web/test.sh runs it with puppeteer-core on NODE_PATH). Prints one
// line per case and exits with 1 when any failed.
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {serve: serveFolder, launch, waitFor, captureConsole, check, expect, run} = require('./runner');

const [pageFolder, shotFolder] = process.argv.slice(2).map((folder) => path.resolve(folder));
const READY_LINE = '*** Start-up complete ***';
const ERROR_CAPTION = 'An exception has occured!';
// SwiftShader draws a frame in a few hundred milliseconds; start-up
// (the media, the terrain, the shaders) takes tens of seconds.
const START_UP_SECONDS = 240;
// A band of textured ground varies by about 0.023 in SwiftShader's
// pictures; a plain fill (the canvas cleared, a texture missing) by none.
const TEXTURED_SPREAD = 0.01;

// The mouse moved right by 200 pixels in steps: the ship turns by about
// 30 degrees, which the HUD's heading shows.
const MOUSE_STEPS = 20;
const MOUSE_STEP_PIXELS = 10;
const LEAST_TURN_DEGREES = 10;

const serve = (replace) => serveFolder(pageFolder, replace);

async function openPage(browser, server) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  const {problems} = captureConsole(page);
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return {page, problems};
}

// The engine's log, from the page's files.
function ogreLog(page) {
  return page.evaluate(() => {
    try {
      return Module.FS.readFile('Ogre.log', {encoding: 'utf8'});
    } catch (e) {
      return '';
    }
  });
}

const caption = (page, element) => page.evaluate(
  (name) => Module.ccall('vorlanOverlayCaption', 'string', ['string'], [name]), element);
const overlayVisible = (page, overlay) => page.evaluate(
  (name) => Module.ccall('vorlanOverlayVisible', 'number', ['string'], [name]), overlay);

// Mean and spread of a band of a screenshot, per channel (ImageMagick).
function bandColour(file, top, height) {
  const out = execFileSync('convert', [file, '-crop', `800x${height}+0+${top}`, '+repage',
    '-format', '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b] %[fx:standard_deviation]', 'info:']).toString();
  const [r, g, b, spread] = out.trim().split(/\s+/).map(Number);
  return {r, g, b, spread};
}

run('browser cases', async () => {
  fs.mkdirSync(shotFolder, {recursive: true});
  const browser = await launch(START_UP_SECONDS);
  try {
    const server = await serve();
    const {page, problems} = await openPage(browser, server);

    await check('the loading bar shows while the media download, then the flight starts', async () => {
      const fill = await waitFor('the download\'s progress', () => page.evaluate(
        () => parseFloat(document.querySelector('#loading .fill').style.width) || 0), 60);
      expect(fill > 0, 'the bar never filled');
      await waitFor('the start-up line in Ogre.log', async () => (await ogreLog(page)).includes(READY_LINE),
                    START_UP_SECONDS);
      await new Promise((resolve) => setTimeout(resolve, 3000));
      expect(problems.length === 0, `the console has errors: ${problems.join(' | ')}`);
    });

    await check('the flight is drawn: sky above, terrain below, the HUD', async () => {
      const shot = path.join(shotFolder, 'flying.png');
      await page.screenshot({path: shot});
      const sky = bandColour(shot, 0, 120), ground = bandColour(shot, 480, 120);
      expect(sky.b > sky.r && sky.b > 0.3, `the top is no sky: ${JSON.stringify(sky)}`);
      expect(ground.spread > TEXTURED_SPREAD, `the bottom is flat: ${JSON.stringify(ground)}`);
      expect(Math.abs(ground.b - sky.b) > 0.05, 'sky and ground have the same colour');
      expect(/\d/.test(await caption(page, 'Vorlan/Hud/Speed')), 'the HUD shows no speed');
    });

    await check('W held raises the HUD\'s speed', async () => {
      const speedOf = async () => parseFloat((await caption(page, 'Vorlan/Hud/Speed')).replace(/[^\d.]/g, ''));
      const before = await speedOf();
      await page.keyboard.down('KeyW');
      const faster = await waitFor('a higher speed', async () => (await speedOf()) > before + 50, 30)
        .then(() => true, () => false);
      await page.keyboard.up('KeyW');
      expect(faster, `the speed stayed at ${await speedOf()} (was ${before})`);
      // The browser lets the jet be heard from the first key on.
      const sound = await page.evaluate(() => typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none');
      expect(sound === 'running', `the jet's sound is ${sound}`);
    });

    await check('H hides the HUD and shows it again', async () => {
      expect(await overlayVisible(page, 'Vorlan/HudOverlay') === 1, 'the HUD is hidden at start');
      await page.keyboard.press('KeyH');
      await waitFor('the HUD hidden', async () => (await overlayVisible(page, 'Vorlan/HudOverlay')) === 0, 10);
      await page.keyboard.press('KeyH');
      await waitFor('the HUD shown', async () => (await overlayVisible(page, 'Vorlan/HudOverlay')) === 1, 10);
    });

    await check('Print Screen saves the flight\'s picture as a download', async () => {
      await page.evaluate(() => {
        window.downloads = [];
        HTMLAnchorElement.prototype.click = function () { window.downloads.push(this.download); };
      });
      await page.keyboard.press('PrintScreen');
      const names = await waitFor('the download', () => page.evaluate(
        () => window.downloads.length && window.downloads), 10);
      expect(names[0] === 'screenshot_1.png', `the download is ${names}`);
      const shot = path.join(shotFolder, 'print-screen.png');
      fs.writeFileSync(shot, Buffer.from(await page.evaluate(
        () => Array.from(Module.FS.readFile('screenshot_1.png')))));
      const sky = bandColour(shot, 0, 120), ground = bandColour(shot, 480, 120);
      expect(sky.b > 0.3 && ground.spread > TEXTURED_SPREAD, `the picture is blank: ${JSON.stringify({sky, ground})}`);
    });

    await check('a click captures the pointer, and the mouse then steers', async () => {
      const headingOf = async () => parseFloat((await caption(page, 'Vorlan/Hud/Heading')).replace(/[^\d.]/g, ''));
      const before = await headingOf();
      await page.mouse.click(400, 300);
      await waitFor('the pointer captured', () => page.evaluate(
        () => document.pointerLockElement === Module.canvas), 10);
      for (let step = 1; step <= MOUSE_STEPS; ++step) {
        await page.mouse.move(400 + step * MOUSE_STEP_PIXELS, 300);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      const turned = (heading) => Math.abs(((heading - before + 540) % 360) - 180);
      await waitFor('a new heading', async () => turned(await headingOf()) >= LEAST_TURN_DEGREES, 10)
        .catch(async () => expect(false, `the heading stayed near ${before}: ${await headingOf()}`));
    });
    await page.close();
    server.close();

    await check('a broken media file shows its message in the page', async () => {
      // The ship's mesh, garbled inside the packed run directory: the
      // package's listing in VorlanDemo.js says where it lies.
      const script = fs.readFileSync(path.join(pageFolder, 'VorlanDemo.js'), 'utf8');
      const entry = /"filename":\s*"\/media\/ship\/VLN-002\.mesh",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/.exec(script);
      expect(entry, 'the mesh is not in the package');
      const broken = await serve({'VorlanDemo.data': (bytes) => {
        const copy = Buffer.from(bytes);
        copy.fill(0x5a, Number(entry[1]), Number(entry[2]));
        return copy;
      }});
      const {page: brokenPage} = await openPage(browser, broken);
      const shown = await waitFor('the error box', () => brokenPage.evaluate(() => {
        const box = document.getElementById('error');
        return box.style.display === 'block' &&
               {caption: box.querySelector('h1').textContent, text: box.querySelector('pre').textContent};
      }), START_UP_SECONDS);
      expect(shown.caption === ERROR_CAPTION, `caption ${shown.caption}`);
      expect(shown.text.includes('VLN-002.mesh'), `the text names no file: ${shown.text}`);
      await brokenPage.screenshot({path: path.join(shotFolder, 'broken-mesh.png')});
      await brokenPage.close();
      broken.close();
    });
  } finally {
    await browser.close();
  }
});
