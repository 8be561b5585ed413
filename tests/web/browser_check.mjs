// Plays the web page in headless Chromium and checks the canvas:
//   node tests/web/browser_check.mjs URL
// With the mouse: the veil while the canvas lacks the keyboard, a first
// click that only gives it back, a click that opens a square (and the empty
// area around it spreads), "f" that flags another, a lost game whose prompt
// takes "Y", "N" and "n" typed in one burst and ends on the text screen, and
// "Play again" that starts the program afresh. With touch events: a flag
// through the Flag button and a tap that opens a square.
// With the clock at 12:00:00 the first field is known: square (1, 1) has no
// neighbouring mine, (1, 4) and (7, 4) are mines.
// Then a program's three ends on a page of their own (checkEndings).
import {fail, launch, moveTo, pagePoint, readCanvas, same, waitForPicture, WaitMs} from './page_helpers.mjs';

const url = process.argv[2];

// Default VGA palette entries as the canvas shows them (6-bit c -> (c << 2) | (c >> 4)).
const RaisedFace = [97, 97, 97];    // colour 23
const PressedFace = [81, 81, 81];   // colour 22
const Blue = [0, 0, 170];           // colour 1: flags and the prompt

// Square (c, r) has its origin at (13c, 13r); (x + 10, y + 10) is face on
// both tiles and clear of the letter or digit drawn at (x + 2, y + 2).
const origin = (c, r) => ({x: 13 * c, y: 13 * r});
const facePoint = (c, r) => ({x: 13 * c + 10, y: 13 * r + 10});
const aimPoint = (c, r) => ({x: 13 * c + 5, y: 13 * r + 5});
const AwayPoint = {x: 250, y: 100};  // right of the field

// Runs in the page: whether any pixel of the box has the colour.
function boxHasColour({x0, y0, x1, y1, rgb}) {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(x0, y0, x1 - x0 + 1, y1 - y0 + 1).data;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] === rgb[0] && data[i + 1] === rgb[1] && data[i + 2] === rgb[2]) return true;
  }
  return false;
}

async function waitForColours(page, what, points, expected) {
  const deadline = Date.now() + WaitMs;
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
    await page.waitForFunction(boxHasColour, box, {timeout: WaitMs, polling: 50});
  } catch {
    fail(`${what}: no pixel of ${JSON.stringify(box.rgb)} in ${JSON.stringify(box)}`);
  }
}

async function clickAt(page, point) {
  const {x, y} = await pagePoint(page, point);
  await page.mouse.click(x, y);
}

async function tapAt(page, point) {
  const {x, y} = await pagePoint(page, point);
  await page.touchscreen.tap(x, y);
}

async function expectVisible(page, selector, visible, what) {
  try {
    await page.waitForFunction(({selector, visible}) => {
      const element = document.querySelector(selector);
      return (element.getClientRects().length > 0 && getComputedStyle(element).display !== 'none') === visible;
    }, {selector, visible}, {timeout: WaitMs, polling: 50});
  } catch {
    fail(`${what}: ${selector} should ${visible ? '' : 'not '}be visible`);
  }
}

async function startPage(page) {
  await page.goto(`${url}?time-of-day=43200`);
  await waitForColours(page, 'the field at start', [facePoint(1, 1), facePoint(1, 4)], [RaisedFace, RaisedFace]);
}

async function expectOpenedFromOneOne(page, how) {
  await waitForColours(page, `square (1, 1) ${how} open, the empty area spread to (10, 1)`,
                       [facePoint(1, 1), facePoint(10, 1), facePoint(1, 4)], [PressedFace, PressedFace, RaisedFace]);
}

async function expectFlagOnOneFour(page, how) {
  const flag = origin(1, 4);
  await waitForBoxColour(page, `square (1, 4) flagged ${how}`,
                         {x0: flag.x + 2, y0: flag.y + 2, x1: flag.x + 9, y1: flag.y + 9, rgb: Blue});
  await waitForColours(page, 'the flagged square stays covered', [facePoint(1, 4)], [RaisedFace]);
}

// The canvas loses the keyboard: the veil says so, and the click that
// brings the keyboard back opens nothing.
async function checkFocusCue(page) {
  await expectVisible(page, '#veil', false, 'the canvas has the keyboard at start');
  await page.click('h1');
  await expectVisible(page, '#veil', true, 'the canvas lost the keyboard');
  await clickAt(page, aimPoint(1, 1));
  await expectVisible(page, '#veil', false, 'a click on the canvas');
  await moveTo(page, AwayPoint);
  await page.waitForTimeout(300);
  await waitForColours(page, 'the click that gave the keyboard opened nothing', [facePoint(1, 1)], [RaisedFace]);
}

async function waitForEnd(page) {
  try {
    await page.waitForFunction(() => document.getElementById('screen').dataset.status !== undefined,
                               null, {timeout: WaitMs});
  } catch {
    fail('"n" did not end the program');
  }
  const end = await page.evaluate(readCanvas, []);
  if (end.status !== '0' || end.width !== 640 || end.height !== 400) {
    fail(`"n" should end with status 0 on the 80 x 25 text screen (640 x 400): ${JSON.stringify(end)}`);
  }
}

async function checkMousePlay(page) {
  await startPage(page);
  await checkFocusCue(page);

  await clickAt(page, aimPoint(1, 1));
  // Away from the field: a square under the pointer is drawn pressed anyway.
  await moveTo(page, AwayPoint);
  await expectOpenedFromOneOne(page, 'clicked');

  await moveTo(page, aimPoint(1, 4));
  await page.keyboard.press('f');
  await moveTo(page, AwayPoint);
  await expectFlagOnOneFour(page, 'with "f"');

  await clickAt(page, aimPoint(7, 4));  // a mine: the game is lost
  await moveTo(page, AwayPoint);
  await page.waitForTimeout(200);
  await page.keyboard.press('Space');
  await waitForBoxColour(page, '"Play again ???" after a key', {x0: 1, y0: 1, x1: 112, y1: 8, rgb: Blue});
  // Typed in one burst, faster than the retraces that take them: "Y" and
  // "N" only ask again, so the program ends only if "n" is not lost.
  await page.keyboard.type('YNn');
  await waitForEnd(page);
  const stats = await page.evaluate(() => game.frameStats);

  await expectVisible(page, '#ended', true, 'the program ended');
  await page.click('#again');
  await expectVisible(page, '#ended', false, '"Play again"');
  await waitForColours(page, 'the field of a fresh start', [facePoint(1, 1), facePoint(1, 4)], [RaisedFace, RaisedFace]);
  if (await page.evaluate(() => document.getElementById('screen').dataset.status) !== undefined) {
    fail('the program started again still carries the last status');
  }
  await clickAt(page, aimPoint(1, 1));
  await moveTo(page, AwayPoint);
  await expectOpenedFromOneOne(page, 'clicked after "Play again"');
  return stats;
}

async function checkTouchPlay(page) {
  await startPage(page);
  const flag = await page.locator('#flag').boundingBox();
  await page.touchscreen.tap(flag.x + flag.width / 2, flag.y + flag.height / 2);
  if (await page.getAttribute('#flag', 'aria-pressed') !== 'true') fail('a tap on Flag should turn it on');
  await tapAt(page, aimPoint(1, 4));
  // A tap beside the field opens nothing and takes the pointer off the square.
  await tapAt(page, AwayPoint);
  await expectFlagOnOneFour(page, 'with Flag and a tap');
  if (await page.getAttribute('#flag', 'aria-pressed') !== 'false') fail('Flag should turn off after its tap');
  await tapAt(page, aimPoint(1, 1));
  await expectOpenedFromOneOne(page, 'tapped');
}

// The three ways out of a program, on the page of tests/web/ending_program.cpp:
// each leaves its picture on the canvas (not a black one) and the end over
// it, with the status, the last lines of standard error and Play again.
async function checkEndings(page) {
  await page.goto(new URL('tests/ending/', url).href);
  const graphics = {width: 320, height: 200};
  const cases = [
    {keys: ['x'], status: '3', says: 'ending: leaving through std::exit', picture: [0, 170, 0], size: graphics},
    {keys: ['e'], status: '4', says: 'ending: leaving through EndProgram', picture: [0, 170, 0], size: graphics},
    // The reader's message waits for a key before the text screen comes back.
    {keys: ['f', 'y'], status: '1', says: 'Unknown type.', picture: [0, 0, 0], size: {width: 640, height: 400}},
  ];
  const away = {x: 300, y: 190};  // green in the program's picture, blank on the text screen
  for (const c of cases) {
    await page.click('#screen');
    const what = `'${c.keys.join('')}'`;
    await waitForPicture(page, graphics, `the green screen before ${what}`, [away],
                         [(rgb) => same(rgb, [0, 170, 0])]);
    for (const key of c.keys) {
      await page.keyboard.press(key);
      await page.waitForTimeout(100);
    }
    try {
      await page.waitForFunction((status) => document.getElementById('screen').dataset.status === status,
                                 c.status, {timeout: WaitMs});
    } catch {
      fail(`${what} should end the program with status ${c.status}`);
    }
    await waitForPicture(page, c.size, `the last picture after ${what}`, [away],
                         [(rgb) => same(rgb, c.picture)]);
    const shown = await page.evaluate(() => ({
      visible: getComputedStyle(document.getElementById('ended')).display !== 'none',
      text: document.getElementById('ended-text').textContent,
      errors: document.getElementById('ended-errors').textContent,
    }));
    if (!shown.visible || !shown.text.includes(`status ${c.status}`) || !shown.errors.includes(c.says)) {
      fail(`after ${what} the page shows ${JSON.stringify(shown)}`);
    }
    await page.click('#again');
  }
}

const browser = await launch();
try {
  const errors = [];
  const newPage = async (options) => {
    const page = await (await browser.newContext(options)).newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    return page;
  };
  const stats = await checkMousePlay(await newPage({viewport: {width: 800, height: 600}}));
  await checkTouchPlay(await newPage({viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true}));
  await checkEndings(await newPage({viewport: {width: 800, height: 600}}));
  if (errors.length) fail(`the page threw: ${errors.join('; ')}`);
  console.log(`web page: ok; ${stats.retraces} retraces, ${(stats.busyMs / stats.retraces).toFixed(2)} ms ` +
              `of work per retrace on average, ${stats.maxBusyMs.toFixed(1)} ms at most`);
} catch (error) {
  console.error(`web page: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}
