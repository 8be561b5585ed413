// Tries the guide's program, examples/first built for the browser, in
// headless Chromium: the ball follows the mouse (the picture came from the
// file embedded in the module), and a key ends the program with status 0.
//   node tests/web/example_check.mjs URL
import {runPageCheck, moveTo, waitForPicture, waitForStatusZero} from './page_helpers.mjs';

const url = process.argv[2];
const ScreenSize = {width: 320, height: 240};
const Here = {x: 100, y: 100};
const There = {x: 250, y: 60};

// The ball is yellow with a red rim, the sky blue.
const isBall = ([r, , b]) => r > 200 && b < 80;
const isSky = ([r, , b]) => b > 200 && r < 200;

async function checkExample(page) {
  await page.goto(url);
  await moveTo(page, {x: 10, y: 230});
  await waitForPicture(page, ScreenSize, 'the sky, the ball away', [Here, There], [isSky, isSky]);
  await moveTo(page, Here);
  await waitForPicture(page, ScreenSize, 'the ball under the pointer', [Here, There], [isBall, isSky]);
  await moveTo(page, There);
  await waitForPicture(page, ScreenSize, 'the ball moved with the pointer', [Here, There], [isSky, isBall]);
  await page.keyboard.press('x');
  await waitForStatusZero(page, 'a key should end the program with status 0');
}

await runPageCheck('the example in the browser', checkExample);
