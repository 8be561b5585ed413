// Tries examples/bricks built for the browser in headless Chromium: the
// wall drawn from the picture embedded in the module, the paddle moving
// while the right arrow is held (make and break codes from the page), and
// Esc ending the program with status 0.
//   node tests/web/bricks_check.mjs URL
import {runPageCheck, waitForPicture, waitForStatusZero} from './page_helpers.mjs';

const url = process.argv[2];
const ScreenSize = {width: 640, height: 480};
const Brick = {x: 80, y: 56};        // the top row's first brick, red
const PaddleStart = {x: 300, y: 443}; // the paddle where it starts, grey
const FarRight = {x: 630, y: 443};    // where the held arrow takes it

const isRed = ([r, g, b]) => r > 150 && g < 80 && b < 80;
const isGrey = ([r, g, b]) => r > 150 && g > 150 && b > 150;
const isSky = ([r, g, b]) => b > 40 && r < 40 && g < 40;

async function checkBricks(page) {
  await page.goto(url);
  await page.click('#screen');
  await waitForPicture(page, ScreenSize, 'the wall and the paddle', [Brick, PaddleStart, FarRight], [isRed, isGrey, isSky]);
  await page.keyboard.down('ArrowRight');
  await waitForPicture(page, ScreenSize, 'the paddle at the right', [PaddleStart, FarRight], [isSky, isGrey]);
  await page.keyboard.up('ArrowRight');
  await page.keyboard.press('Escape');
  await waitForStatusZero(page, 'Esc should end the program with status 0');
}

await runPageCheck('bricks in the browser', checkBricks);
