// What the browser checks share: Chromium, the canvas's pixels, and points
// of the mode's picture as points of the page.
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../web/package.json'));
const {chromium} = require('playwright-core');

export const WaitMs = 10000;

export function fail(message) {
  throw new Error(message);
}

export async function launch() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  return chromium.launch({
    executablePath,
    // Nothing but 127.0.0.1.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}

// Opens one page at 800x600, runs `check` on it, and reports `name` ok or
// the failure (status 1), a script error thrown by the page included.
export async function runPageCheck(name, check) {
  const browser = await launch();
  try {
    const page = await browser.newPage({viewport: {width: 800, height: 600}});
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await check(page);
    if (errors.length) fail(`the page threw: ${errors.join('; ')}`);
    console.log(`${name}: ok`);
  } catch (error) {
    console.error(`${name}: ${error.message}`);
    process.exitCode = 1;
  } finally {
    await browser.close();
  }
}

// Runs in the page: the canvas's size and the colours at the given points.
export function readCanvas(points) {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const colour = ({x, y}) => Array.from(data.slice((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 3));
  return {width: canvas.width, height: canvas.height, status: canvas.dataset.status, colours: points.map(colour)};
}

export const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// A point of the mode's picture as a point of the page.
export async function pagePoint(page, point) {
  return page.evaluate(({x, y}) => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return {x: box.left + (x + 0.5) * box.width / canvas.width, y: box.top + (y + 0.5) * box.height / canvas.height};
  }, point);
}

export async function moveTo(page, point) {
  const {x, y} = await pagePoint(page, point);
  await page.mouse.move(x, y);
}

// Waits until the canvas is `width` x `height` and the colour at each point
// passes its test; fails with what the canvas showed last.
export async function waitForPicture(page, {width, height}, what, points, tests) {
  const deadline = Date.now() + WaitMs;
  let seen;
  while (Date.now() < deadline) {
    seen = await page.evaluate(readCanvas, points);
    if (seen.width === width && seen.height === height && seen.colours.every((c, i) => tests[i](c))) return;
    await page.waitForTimeout(50);
  }
  fail(`${what}: the canvas shows ${JSON.stringify(seen)}`);
}

// Waits for the program to end with status 0; fails with `message` otherwise.
export async function waitForStatusZero(page, message) {
  try {
    await page.waitForFunction(() => document.getElementById('screen').dataset.status === '0', null,
                               {timeout: WaitMs});
  } catch {
    fail(message);
  }
}
