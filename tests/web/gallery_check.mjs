// Visits the examples' gallery in one headless Chromium session:
//   node tests/web/gallery_check.mjs URL
// Every entry has its thumbnail, its title and its line; it opens the
// example's page with the source beside the canvas, and the page's replay
// of the example's test script takes a shot equal, pixel for pixel, to the
// thumbnail (the picture the headless test keeps).
import {fail, launch, WaitMs} from './page_helpers.mjs';

const url = process.argv[2];
const gallery = new URL('examples/', url).href;

// Runs in the page: the entries as the gallery lists them.
function readEntries() {
  return Array.from(document.querySelectorAll('#examples li'), (entry) => {
    const image = entry.querySelector('img');
    const link = entry.querySelector('a');
    return {link: link.getAttribute('href'), href: link.href, title: entry.querySelector('b').textContent,
            line: entry.querySelector('span').textContent, thumbnail: image.src,
            loaded: image.complete && image.naturalWidth > 0};
  });
}

// Runs in the page: how many pixels of the named shot differ from the
// picture at `expected` (-1: another size), or null before the shot is taken.
async function shotDiffers({name, expected}) {
  const shot = (window.game && game.shots || []).find((taken) => taken.name === name);
  if (!shot) return null;
  const pixels = async (blob) => {
    const bitmap = await createImageBitmap(blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height);
  };
  const taken = await pixels(shot.blob);
  const kept = await pixels(await (await fetch(expected)).blob());
  if (taken.width !== kept.width || taken.height !== kept.height) return -1;
  let count = 0;
  for (let i = 0; i < taken.data.length; i += 4) {
    if (taken.data[i] !== kept.data[i] || taken.data[i + 1] !== kept.data[i + 1] || taken.data[i + 2] !== kept.data[i + 2]) ++count;
  }
  return count;
}

async function checkEntry(page, entry) {
  const what = `the example '${entry.title}'`;
  if (!entry.loaded) fail(`${what}: its thumbnail ${entry.thumbnail} did not load`);
  if (!entry.line) fail(`${what}: no line under its title`);
  await page.goto(gallery);
  await page.click(`#examples a[href="${entry.link}"]`);
  await page.waitForURL(entry.href);
  if (!(await page.textContent('h1')).includes(entry.title)) fail(`${what}: its page has another heading`);
  if (!(await page.textContent('aside pre')).includes('RunProgram')) fail(`${what}: its page shows no source`);
  const replay = page.locator('#replay');
  const name = await replay.getAttribute('data-shot');
  await replay.click();
  const deadline = Date.now() + WaitMs;
  let differing = null;
  while (Date.now() < deadline) {
    differing = await page.evaluate(shotDiffers, {name, expected: entry.thumbnail});
    if (differing !== null) break;
    await page.waitForTimeout(50);
  }
  if (differing === null) fail(`${what}: the replay took no shot ${name}`);
  if (differing !== 0) {
    fail(`${what}: the replay's ${name} ${differing < 0 ? 'has another size than' : `differs in ${differing} pixels from`} the thumbnail`);
  }
}

const browser = await launch();
try {
  const page = await browser.newPage({viewport: {width: 1280, height: 800}});
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(gallery);
  await page.waitForLoadState('load');
  const entries = await page.evaluate(readEntries);
  if (entries.length === 0) fail('the gallery lists no example');
  for (const entry of entries) await checkEntry(page, entry);
  if (errors.length) fail(`the pages threw: ${errors.join('; ')}`);
  console.log(`the gallery in the browser: ok, ${entries.length} examples`);
} catch (error) {
  console.error(`the gallery in the browser: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}
