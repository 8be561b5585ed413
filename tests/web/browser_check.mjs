// Plays the web page in headless Chromium and checks the canvas:
//   node tests/web/browser_check.mjs URL
// A click opens a square (and the empty area around it spreads), "f" flags
// another, and a lost game answered with "n" ends on the text screen.
// With the clock at 12:00:00 the first field is known: square (1, 1) has no
// neighbouring mine, (1, 4) and (7, 4) are mines.
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../web/package.json'));
const {chromium} = require('playwright-core');

const url = process.argv[2];
const waitMs = 10000;

// Default VGA palette entries as the canvas shows them (6-bit c -> (c << 2) | (c >> 4)).
const RaisedFace = [97, 97, 97];    // colour 23
const PressedFace = [81, 81, 81];   // colour 22
const Blue = [0, 0, 170];           // colour 1: flags and the prompt

// Square (c, r) has its origin at (13c, 13r); (x + 10, y + 10) is face on
// both tiles and clear of the letter or digit drawn at (x + 2, y + 2).
const origin = (c, r) => ({x: 13 * c, y: 13 * r});
const facePoint = (c, r) => ({x: 13 * c + 10, y: 13 * r + 10});
const aimPoint = (c, r) => ({x: 13 * c + 5, y: 13 * r + 5});
const awayPoint = {x: 250, y: 100};  // right of the field

function fail(message) {
  throw new Error(message);
}

async function launch() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  return chromium.launch({
    executablePath,
    // Nothing but 127.0.0.1.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}

// Runs in the page: the canvas's size and the colours at the given points.
function readCanvas(points) {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const colour = ({x, y}) => Array.from(data.slice((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 3));
  return {width: canvas.width, height: canvas.height, status: canvas.dataset.status, colours: points.map(colour)};
}

// Runs in the page: whether any pixel of the box has the colour.
function boxHasColour({x0, y0, x1, y1, rgb}) {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(x0, y0, x1 - x0 + 1, y1 - y0 + 1).data;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] === rgb[0] && data[i + 1] === rgb[1] && data[i + 2] === rgb[2]) return true;
  }
  return false;
}

const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

async function waitForColours(page, what, points, expected) {
  const deadline = Date.now() + waitMs;
  let seen;
  while (Date.now() < deadline) {
    seen = await page.evaluate(readCanvas, points);
    if (seen.width === 320 && seen.colours.every((c, i) => same(c, expected[i]))) return;
    await page.waitForTimeout(50);
  }
  fail(`${what}: expected ${JSON.stringify(expected)}, the canvas shows ${JSON.stringify(seen)}`);
}

async function waitForBoxColour(page, what, box) {
  try {
    await page.waitForFunction(boxHasColour, box, {timeout: waitMs, polling: 50});
  } catch {
    fail(`${what}: no pixel of ${JSON.stringify(box.rgb)} in ${JSON.stringify(box)}`);
  }
}

// A point of the mode's picture as a point of the page.
async function pagePoint(page, point) {
  return page.evaluate(({x, y}) => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return {x: box.left + (x + 0.5) * box.width / canvas.width, y: box.top + (y + 0.5) * box.height / canvas.height};
  }, point);
}

async function moveTo(page, point) {
  const {x, y} = await pagePoint(page, point);
  await page.mouse.move(x, y);
}

async function clickAt(page, point) {
  const {x, y} = await pagePoint(page, point);
  await page.mouse.click(x, y);
}

async function checkPage(page) {
  await page.goto(`${url}?time-of-day=43200`);
  await waitForColours(page, 'the field at start', [facePoint(1, 1), facePoint(1, 4)], [RaisedFace, RaisedFace]);

  await clickAt(page, aimPoint(1, 1));
  // Away from the field: a square under the pointer is drawn pressed anyway.
  await moveTo(page, awayPoint);
  await waitForColours(page, 'square (1, 1) clicked open, the empty area spread to (10, 1)',
                       [facePoint(1, 1), facePoint(10, 1), facePoint(1, 4)], [PressedFace, PressedFace, RaisedFace]);

  await moveTo(page, aimPoint(1, 4));
  await page.keyboard.press('f');
  await moveTo(page, awayPoint);
  const flag = origin(1, 4);
  await waitForBoxColour(page, 'square (1, 4) flagged',
                         {x0: flag.x + 2, y0: flag.y + 2, x1: flag.x + 9, y1: flag.y + 9, rgb: Blue});
  await waitForColours(page, 'the flagged square stays covered', [facePoint(1, 4)], [RaisedFace]);

  await clickAt(page, aimPoint(7, 4));  // a mine: the game is lost
  await moveTo(page, awayPoint);
  await page.waitForTimeout(200);
  await page.keyboard.press('Space');
  await waitForBoxColour(page, '"Play again ???" after a key', {x0: 1, y0: 1, x1: 112, y1: 8, rgb: Blue});
  await page.keyboard.press('n');
  try {
    await page.waitForFunction(() => document.getElementById('screen').dataset.status !== undefined,
                               null, {timeout: waitMs});
  } catch {
    fail('"n" did not end the program');
  }
  const end = await page.evaluate(readCanvas, []);
  if (end.status !== '0' || end.width !== 640 || end.height !== 400) {
    fail(`"n" should end with status 0 on the 80 x 25 text screen (640 x 400): ${JSON.stringify(end)}`);
  }
  return page.evaluate(() => Module.frameStats);
}

const browser = await launch();
try {
  const page = await browser.newPage({viewport: {width: 800, height: 600}});
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const stats = await checkPage(page);
  if (errors.length) fail(`the page threw: ${errors.join('; ')}`);
  console.log(`web page: ok; ${stats.retraces} retraces, ${(stats.busyMs / stats.retraces).toFixed(2)} ms ` +
              `of work per retrace on average, ${stats.maxBusyMs.toFixed(1)} ms at most`);
} catch (error) {
  console.error(`web page: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}
