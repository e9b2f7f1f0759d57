// The safe area's test: a phone upright and turned whose page plants safe-area insets (as a notch and a
// home indicator would give through env(safe-area-inset-*)) gets them in the program, at the canvas's
// pixel ratio, and the HUD lays out by them: the bars reach the screen's edges, the caption, counter,
// settings button and hint keep inside the safe area and inside their bars, and no label or bubble lies
// under a bar. The game publishes what it uses as window.stallkeeperLabels on a test page.
import path from 'node:path';
import { check, dist, runPageTest, waitFor, driverOf, publishedLabels } from './page_harness.mjs';

const command = (page, line) => driverOf(page).command(line);
const labels = (page) => publishedLabels(page, 'layout');

const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
const inside = (r, o) => r[0] >= o[0] - 0.5 && r[1] >= o[1] - 0.5 && r[0] + r[2] <= o[0] + o[2] + 0.5 &&
                         r[1] + r[3] <= o[1] + o[3] + 0.5;
const shown = (r) => `[${r.map(Math.round)}]`;

async function checkShape(browser, base, viewport, insets) {
  const ratio = 2;
  const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, hasTouch: true, isMobile: true });
  await context.route((url) => url.origin !== base, (route) => route.abort());
  const page = await context.newPage();
  const shape = `${viewport.width}x${viewport.height}`;
  try {
    await page.goto(base + '/?test&seed=7');
    await waitFor(page, () => window.stallkeeperReady || window.stallkeeperError, null, 'the program to start', 90000);
    const error = await page.evaluate(() => window.stallkeeperError);
    check(!error, `the page shows an error: ${error}`);
    await command(page, 'wait 5');
    const before = await labels(page);
    check(before.safeArea.every((v) => v === 0), `at ${shape} a page without insets gave ${before.safeArea}`);

    // Planted while the game runs, as a phone turning would change them.
    await page.evaluate((i) => {
      for (const side of ['top', 'bottom', 'left', 'right'])
        document.documentElement.style.setProperty(`--sk-safe-${side}`, `${i[side]}px`);
    }, insets);
    await command(page, 'wait 0.5');
    const shot = await labels(page);
    const [w, h] = shot.screen;
    const want = [insets.top, insets.bottom, insets.left, insets.right].map((v) => v * ratio);
    check(shot.safeArea.every((v, k) => Math.abs(v - want[k]) < 0.5),
          `at ${shape} the program got the insets ${shot.safeArea}, not ${want}`);
    const [top, bottom, left, right] = want;
    const safe = [left, top, w - left - right, h - top - bottom];
    check(shot.topBar[1] <= 0.5 && shot.topBar[3] > top, `at ${shape} the top bar ${shown(shot.topBar)} does not reach past the inset ${top}`);
    check(Math.abs(shot.bottomBar[1] + shot.bottomBar[3] - h) < 0.5 && shot.bottomBar[3] > bottom,
          `at ${shape} the bottom bar ${shown(shot.bottomBar)} does not reach past the inset ${bottom}`);
    for (const [name, bar] of [['caption', shot.topBar], ['counter', shot.topBar], ['settings', shot.topBar],
                               ['hint', shot.bottomBar]]) {
      const r = shot.hud[name];
      check(r, `at ${shape} the ${name} is not shown`);
      check(inside(r, safe), `at ${shape} the ${name} ${shown(r)} is out of the safe area ${shown(safe)}`);
      check(inside(r, bar), `at ${shape} the ${name} ${shown(r)} is out of its bar ${shown(bar)}`);
    }
    for (const i of shot.items)
      for (const [name, bar] of [['top', shot.topBar], ['bottom', shot.bottomBar]])
        check(!overlap(i.rect, bar), `at ${shape} the ${i.kind} of ${i.owner} ${shown(i.rect)} lies under the ${name} bar`);
    const picture = path.join(dist, '..', `web-safe-area-${shape}.png`);
    await page.screenshot({ path: picture });
    console.log(`web safe area: ${shape} with insets ${want}: the bars' contents inside, ${shot.items.length} labels clear (${picture})`);
  } finally {
    await context.close();
  }
}

runPageTest('safe area', async (browser, base) => {
  await checkShape(browser, base, { width: 390, height: 844 }, { top: 47, bottom: 34, left: 0, right: 0 });
  await checkShape(browser, base, { width: 844, height: 390 }, { top: 0, bottom: 21, left: 47, right: 47 });
});
