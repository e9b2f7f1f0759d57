// Drives the browser build (build/web-dist) in headless Chromium on a fresh profile and plays the
// first-time guide by touch: the hand's three steps (a ready customer, a stall that takes it, a price
// the money allows) each end at the player's own touch, the step is what the page's test commands
// ("?test") report, and after a reload the guide is over for good. Prints one line with the reason on
// the first failure.
import { check, driverOf, openGame, phone, playingAndShown, runPageTest, touch } from './page_harness.mjs';

const blankType = 10; // a customer who takes any stall type
const blankDirection = 0;

function matchingStall(s, customer) {
  return s.stalls.find((t) => t.state === 2 && !t.full &&
                              (customer.number <= 0 || t.number === customer.number) &&
                              (customer.direction === blankDirection || t.direction === customer.direction) &&
                              (customer.type === blankType || t.type === customer.type));
}

const readySpot = (s) => s.spots.find((p) => p.ready && s.customers.some((c) => c.spot === p.index && c.stall === null));

// A ready customer touched, then a stall that takes it; the guide's step before each touch.
async function serveOne(page, game, stepsSeen) {
  let s = await game.waitUntil((st) => readySpot(st) !== undefined, 40);
  const spot = readySpot(s);
  check(spot, 'no customer came to stand ready on a spot in 40 s of game time');
  const customer = s.customers.find((c) => c.spot === spot.index && c.stall === null);
  const stall = matchingStall(s, customer);
  check(stall, `no open free stall matches customer ${JSON.stringify(customer)}`);
  stepsSeen.push(s.guide.step);
  await touch(page, game, `spot ${spot.index}`);
  s = await game.state();
  check(s.selectedSpot === spot.index, `a touch on spot ${spot.index} selected ${s.selectedSpot}`);
  stepsSeen.push(s.guide.step);
  await touch(page, game, `stall ${stall.index}`);
  s = await game.state();
  check(s.stalls[stall.index].full === true, `a touch on stall ${stall.index} did not send the customer`);
  stepsSeen.push(s.guide.step);
  await game.command('wait 35'); // the visit, and its coin landing
}

async function testGuideByTouch(browser, base) {
  const context = await browser.newContext({ viewport: { width: phone.width, height: phone.height },
                                             deviceScaleFactor: phone.ratio, hasTouch: true, isMobile: true });
  await context.route((url) => url.origin !== base, (route) => route.abort());
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  try {
    await openGame(page, () => page.goto(base + '/?test&seed=7'));
    let game = driverOf(page);
    let s = await game.waitUntil(playingAndShown, 5, 0.1);
    check(playingAndShown(s), `the level does not play after 5 s: ${JSON.stringify(s.hud)}`);
    check(s.levelNumber === 1, `a fresh profile plays level ${s.levelNumber}`);
    check(s.guide.step === 'customer' && s.guide.done === false,
          `a fresh profile starts the guide at ${JSON.stringify(s.guide)}`);

    // The first customer served by touch takes the guide through its first two steps.
    const steps = [];
    await serveOne(page, game, steps);
    check(JSON.stringify(steps) === JSON.stringify(['customer', 'stall', 'purchase']),
          `the guide's steps around the first customer were ${JSON.stringify(steps)}`);

    // More customers until the cheapest stall on sale can be paid; the step waits for the purchase.
    const cheapest = (st) => st.stalls.filter((t) => t.state === 1 && (t.kind === 1 || t.kind === 3))
      .sort((a, b) => a.price - b.price)[0];
    s = await game.state();
    const offer = cheapest(s);
    check(offer, 'no stall is on sale for money on the first level');
    for (let round = 0; s.money < offer.price; round++) {
      check(round < 6, `six customers brought ${s.money}, less than the ${offer.price} of stall ${offer.index}`);
      const more = [];
      await serveOne(page, game, more);
      check(more.every((step) => step === 'purchase'), `the guide went back to ${JSON.stringify(more)}`);
      s = await game.state();
    }
    check(s.stalls[offer.index].priceLit === true, `stall ${offer.index}'s price tag is not lit at ${s.money}`);
    check(s.guide.step === 'purchase', `with the money there the guide is at ${JSON.stringify(s.guide)}`);
    await touch(page, game, `stall ${offer.index} price`);
    s = await game.state();
    check(s.stalls[offer.index].state === 2, `a touch on stall ${offer.index}'s price did not buy it`);
    check(s.guide.step === null && s.guide.done === true, `after the purchase the guide is ${JSON.stringify(s.guide)}`);
    const prefs = await game.command('prefs');
    check(prefs.guide === 3, `the store keeps the guide as ${JSON.stringify(prefs.guide)}`);

    // Over for good: a reload resumes the level without it.
    await openGame(page, () => page.reload());
    game = driverOf(page);
    s = await game.waitUntil(playingAndShown, 5, 0.1);
    check(playingAndShown(s), 'the level does not play after the reload');
    check(s.guide.step === null && s.guide.done === true, `after a reload the guide is ${JSON.stringify(s.guide)}`);
    check(pageErrors.length === 0, `the page threw: ${pageErrors[0]}`);
  } finally {
    await context.close();
  }
}

runPageTest('guide', testGuideByTouch);
