// The labels' test: at a phone's shape upright and turned, with every element open on levels 1 and 6,
// and on level 1 while the line that refuses a price beyond the money shows, no label or bubble the
// game shows overlaps another, the top bar or an edge of the screen. The game publishes their
// rectangles as window.stallkeeperLabels on a test page.
import { check, runPageTest, waitFor, driverOf, publishedLabels } from './page_harness.mjs';

const command = (page, line) => driverOf(page).command(line);
const labels = (page) => publishedLabels(page, 'labels');

const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
const named = (i) => `${i.kind} of ${i.owner} [${i.rect.map(Math.round)}]`;

function collisions(shot) {
  const [w, h] = shot.screen;
  const found = [];
  const items = shot.items;
  for (let i = 0; i < items.length; i++) {
    const r = items[i].rect;
    if (r[0] < -0.5 || r[1] < -0.5 || r[0] + r[2] > w + 0.5 || r[1] + r[3] > h + 0.5)
      found.push(`${named(items[i])} is cut by an edge`);
    if (overlap(r, shot.topBar)) found.push(`${named(items[i])} lies under the top bar`);
    for (let j = i + 1; j < items.length; j++)
      if (overlap(r, items[j].rect)) found.push(`${named(items[i])} overlaps ${named(items[j])}`);
  }
  return found;
}

async function checkShape(browser, base, viewport) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await context.route((url) => url.origin !== base, (route) => route.abort());
  const page = await context.newPage();
  try {
    await page.goto(base + '/?test&dev&seed=7');
    await waitFor(page, () => window.stallkeeperReady || window.stallkeeperError, null, 'the program to start', 90000);
    const error = await page.evaluate(() => window.stallkeeperError);
    check(!error, `the page shows an error: ${error}`);
    const shape = `${viewport.width}x${viewport.height}`;
    for (const level of [1, 6]) {
      await command(page, 'wait 5');
      if (level === 1) {
        // A price beyond the money, tapped: the refusal line shows among the labels for a moment.
        const before = await command(page, 'state');
        const dear = before.stalls.find((t) => t.state === 1 && t.price > before.money);
        check(dear, `at ${shape} no stall on sale costs more than the money`);
        await command(page, `tap stall ${dear.index} price`);
        const shot = await labels(page);
        check(shot.items.some((i) => i.kind === 'refusal'), `at ${shape} a refused price shows no refusal line`);
        const found = collisions(shot);
        check(found.length === 0, `at ${shape} on level 1 with a price refused:\n  ${found.join('\n  ')}`);
        check((await command(page, 'state')).money === before.money, `at ${shape} the refused tap paid`);
        await command(page, 'wait 1.3');
        check(!(await labels(page)).items.some((i) => i.kind === 'refusal'),
              `at ${shape} the refusal line still shows after its moment`);
        console.log(`web labels: ${shape} level 1: the refusal line and ${shot.items.length - 1} labels clear`);
      }
      // Every element open (a development key), the camera moved to the last area.
      await command(page, 'key T');
      await command(page, 'wait 4');
      const shot = await labels(page);
      const s = await command(page, 'state');
      check(s.levelNumber === level, `at ${shape} the page plays level ${s.levelNumber}, not ${level}`);
      check(shot.items.some((i) => i.kind === 'number'), `at ${shape} level ${level} shows no stall number`);
      const found = collisions(shot);
      check(found.length === 0, `at ${shape} on level ${level} with every element open:\n  ${found.join('\n  ')}`);
      console.log(`web labels: ${shape} level ${level}: ${shot.items.length} labels and bubbles clear`);
      if (level === 1)
        for (let k = 0; k < 5; k++) {
          await command(page, 'key Right');
          await command(page, 'wait 1');
        }
    }
  } finally {
    await context.close();
  }
}

runPageTest('labels', async (browser, base) => {
  await checkShape(browser, base, { width: 390, height: 844 });
  await checkShape(browser, base, { width: 844, height: 390 });
});
