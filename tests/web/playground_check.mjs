// Tries the playground (gfxsh on a page) in headless Chromium:
//   node tests/web/playground_check.mjs URL GFXSH
// GFXSH is the native gfxsh: what a script draws on the page must equal,
// byte for byte, what it draws headless. Then a script with a misspelt
// procedure shows the error with its line, runs on, and the page still
// takes lines; the mouse over the picture is the script's mouse and a key
// typed on it the script's key; and Run starts the script afresh, also
// while the last run is still waiting.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fail, launch, moveTo, same, waitForPicture, WaitMs} from './page_helpers.mjs';

const [url, gfxsh] = process.argv.slice(2);
const playground = new URL('playground/', url).href;
const ScreenSize = {width: 320, height: 200};

// Every entry of the default palette in shaded triangles, and shapes over them.
const Drawing = [
  '# every palette entry, a disc and text',
  'SetMode320x200 8',
  'FillGouraudTriangle 0 0 319 0 0 199 0 127 200',
  'FillGouraudTriangle 319 0 319 199 0 199 128 255 60',
  'FillCircle 160 100 40 4',
  'DrawLine 0 199 319 0 15 &HF0F0',
  'PrintText 100 96 "the same" 15 -1',
].join('\n') + '\n';

// The shot gfxsh takes headless at the end of the script, as base64.
function headlessShot(script) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'playground-'));
  try {
    execFileSync(gfxsh, ['--headless', '--shots', folder], {input: script + 'shot expected\n'});
    return fs.readFileSync(path.join(folder, 'expected.png')).toString('base64');
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

// Runs in the page: how many pixels of the canvas differ from the PNG.
async function differingPixels(png) {
  const blob = await (await fetch('data:image/png;base64,' + png)).blob();
  const bitmap = await createImageBitmap(blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
  scratch.drawImage(bitmap, 0, 0);
  const expected = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const canvas = document.getElementById('screen');
  if (canvas.width !== bitmap.width || canvas.height !== bitmap.height) return -1;
  const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let count = 0;
  for (let i = 0; i < shown.length; i += 4) {
    if (shown[i] !== expected[i] || shown[i + 1] !== expected[i + 1] || shown[i + 2] !== expected[i + 2]) ++count;
  }
  return count;
}

async function waitForState(page, state, what) {
  try {
    await page.waitForFunction((wanted) => document.body.dataset.state === wanted, state, {timeout: WaitMs});
  } catch {
    fail(`${what}: the page is '${await page.evaluate(() => document.body.dataset.state)}', not '${state}'`);
  }
}

async function expectShot(page, png, what) {
  await waitForState(page, 'ready', what);
  const deadline = Date.now() + WaitMs;
  let differing;
  while (Date.now() < deadline) {
    differing = await page.evaluate(differingPixels, png);
    if (differing === 0) return;
    await page.waitForTimeout(50);
  }
  fail(`${what}: ${differing < 0 ? 'the canvas has another size' : differing + ' pixels differ'} from the headless shot`);
}

async function expectOutput(page, text, what, kind) {
  try {
    await page.waitForFunction(({text, kind}) => Array.from(document.querySelectorAll('#output div'))
      .some((line) => line.textContent === text && (!kind || line.className === kind)), {text, kind}, {timeout: WaitMs});
  } catch {
    fail(`${what}: no ${kind || ''} line '${text}' in ${JSON.stringify(await page.innerText('#output'))}`);
  }
}

async function runScript(page, script) {
  await page.fill('#script', script);
  await page.click('#run');
}

async function typeLine(page, line) {
  await page.fill('#line', line);
  await page.press('#line', 'Enter');
}

async function checkLinkDrawsAsHeadless(page, png) {
  await page.goto(playground + '#script=' + encodeURIComponent(Drawing));
  if (await page.inputValue('#script') !== Drawing) fail('the link should put its script in the text area');
  await expectShot(page, png, 'the script from the link');
  if (await page.getAttribute('#share', 'href') !== '#script=' + encodeURIComponent(Drawing)) {
    fail('the page should link to the script it shows');
  }
}

// The misspelt line is reported with its number and the nearest name; the
// lines after it still run, and the prompt still takes lines.
async function checkErrorLeavesPageUsable(page) {
  await runScript(page, 'SetMode320x200 8\nPutPixle 1 2 15\nFillBox 0 0 9 9 4\n');
  await expectOutput(page, "<stdin>:2: unknown procedure 'PutPixle' (did you mean PutPixel?)", 'a misspelt name', 'error');
  // A picture shows at the retrace after the line that drew it.
  const isRed = (colour) => same(colour, [170, 0, 0]);
  const isGreen = (colour) => same(colour, [0, 170, 0]);
  const box = {x: 5, y: 5}, next = {x: 25, y: 5};
  await waitForPicture(page, ScreenSize, 'the line after the error', [box], [isRed]);
  await typeLine(page, 'help FillBox');
  await expectOutput(page, 'FillBox x1 y1 x2 y2 colour', '"help FillBox" at the prompt');
  await typeLine(page, 'FillBox 20 0 29 9 2');
  await waitForPicture(page, ScreenSize, 'a line from the prompt', [box, next], [isRed, isGreen]);
  // The mouse over the picture is the script's mouse: the move reaches the
  // machine at the retrace that `wait 1` waits for.
  await moveTo(page, {x: 200, y: 50});
  await typeLine(page, 'wait 1');
  await typeLine(page, 'x = GetMouseX');
  await expectOutput(page, 'x -> 200', 'the mouse over the picture');
}

// A key typed on the picture is the script's key: a reader's message waits
// for one, and only the key ends the run (the page has no time limit).
async function checkKeyReachesProgram(page) {
  await runScript(page, 'SetMode320x200 8\nLoadBmp "no such picture.bmp" 0 0\nPutPixel 1 1 15\n');
  const ended = '<stdin>:2: the program ended here with status 1; no line after this one ran';
  await page.waitForTimeout(500);
  if ((await page.innerText('#output')).includes(ended)) fail('the reader should wait for a key before it ends');
  await page.click('#screen');
  await page.keyboard.press('a');
  await expectOutput(page, ended, 'a key typed on the picture', 'error');
}

// The drawing prints nothing of its own: a line about a script line is
// the last run's.
async function expectFreshOutput(page, what) {
  const shown = await page.innerText('#output');
  if (shown.includes('<stdin>:')) fail(`${what} should start with a fresh output, not ${JSON.stringify(shown)}`);
}

// Run again: once the last run is idle, and while it still waits.
async function checkRunAgain(page, png) {
  await runScript(page, Drawing);
  await expectShot(page, png, 'Run again');
  await expectFreshOutput(page, 'Run again');
  await runScript(page, 'SetMode320x200 8\nClearScreen 4\nwait 7000\n');
  await page.waitForTimeout(300);
  await runScript(page, Drawing);
  await expectShot(page, png, 'Run while the last run still waits');
  await expectFreshOutput(page, 'Run while the last run still waits');
}

const browser = await launch();
try {
  const page = await browser.newPage({viewport: {width: 1280, height: 800}});
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const png = headlessShot(Drawing);
  await checkLinkDrawsAsHeadless(page, png);
  await checkErrorLeavesPageUsable(page);
  await checkKeyReachesProgram(page);
  await checkRunAgain(page, png);
  if (errors.length) fail(`the page threw: ${errors.join('; ')}`);
  console.log('the playground in the browser: ok');
} catch (error) {
  console.error(`the playground in the browser: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}
