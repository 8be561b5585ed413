// PNG and JPEG in the browser build, in headless Chromium: the page of
// tests/web/pictures_page.cpp draws a PNG (red, green, blue quarters and a
// see-through one) and a progressive JPEG of the same four colours; each
// quarter's middle must show its colour (the see-through one the grey
// under it), the JPEG's within its decoder's rounding. A key ends with 0.
//   node tests/web/pictures_check.mjs URL
import {runPageCheck, waitForPicture, waitForStatusZero} from './page_helpers.mjs';

const url = process.argv[2];
const ScreenSize = {width: 320, height: 240};
const near = (expected, tolerance) => (colour) => colour.every((c, i) => Math.abs(c - expected[i]) <= tolerance);
const Quarters = [[8, 8], [24, 8], [8, 24], [24, 24]];
const Colours = [[255, 0, 0], [0, 255, 0], [0, 0, 255]];

async function checkPictures(page) {
  await page.goto(url);
  const points = [], tests = [];
  for (const [left, tolerance, last] of [[0, 0, [128, 128, 128]], [64, 6, [255, 255, 255]]]) {
    Quarters.forEach(([x, y], i) => {
      points.push({x: left + x, y});
      tests.push(near(i < 3 ? Colours[i] : last, tolerance));
    });
  }
  await waitForPicture(page, ScreenSize, 'the PNG and the JPEG', points, tests);
  await page.click('#screen');
  await page.keyboard.press('x');
  await waitForStatusZero(page, 'a key should end the program with status 0');
}

await runPageCheck('pictures in the browser', checkPictures);
