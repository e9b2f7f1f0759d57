// Drives the browser build (build/web-dist) in headless Chromium: it starts on WebGL2, draws the
// preview scene ("?preview"), takes touches and clicks at the right framebuffer pixels, pauses while
// hidden, has its icon, and the page explains itself when WebGL2 is missing; the game keeps its player
// record across reloads (its opening counter rises by one), still plays with storage blocked, and
// holds a screen wake lock, taken again after the tab was hidden. A play-through on a phone-sized touch
// screen serves customers and buys by touch, resumes after a reload and plays a rewarded video through
// the ad overlay, driven by the page's test commands ("?test"), which a player's page does not offer.
// Two tabs on one profile: the second plays on a copy and says so, and the first keeps its purchase.
// Prints one line with the reason on the first failure.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] || path.join(here, '..', '..'));
const dist = path.join(root, 'build', 'web-dist');
const checkBuild = path.join(root, 'build', 'web', 'tests', 'web');

// The preview scene's floor and stall materials (prefabs/PreviewScene.cpp), as 0..255 RGB.
const floorColour = [77, 168, 107]; // 0.30 0.66 0.42
const stallColour = [219, 56, 158]; // 0.86 0.22 0.62, the first stall

class Failure extends Error {}
function check(ok, reason) {
  if (!ok) throw new Failure(reason);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.json': 'application/json',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// The build's files by their plain names (files.json: the hashed name each has in build/web-dist).
const built = (name) => {
  const listing = JSON.parse(fs.readFileSync(path.join(dist, 'files.json'), 'utf8'));
  return listing.files[name];
};
// The canvas draws at most at the settings' pixel ratio (config/settings.json).
const maxPixelRatio = JSON.parse(fs.readFileSync(path.join(root, 'config', 'settings.json'), 'utf8')).webMaxPixelRatio;

// "/" and "/name" from the web build; "/check/name" is the store check page and its program.
function resolveRequest(url) {
  const { pathname } = new URL(url, 'http://127.0.0.1');
  const m = /^\/(check\/)?([\w.-]*)$/.exec(pathname);
  if (!m || m[2].startsWith('.')) return null;
  if (m[1]) return m[2] === 'store_check.html' ? path.join(here, m[2]) : path.join(checkBuild, m[2]);
  return path.join(dist, m[2] || 'index.html');
}

function serve() {
  const server = http.createServer((req, res) => {
    const file = resolveRequest(req.url);
    fs.readFile(file || '', (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Nothing but the test server is reached from a page: the game's reports go to the settings' URL on
// this machine, where another program may listen; they fail instead, which is no error of the page.
async function newContext(browser, base, options = {}) {
  const context = await browser.newContext(options);
  await context.route((url) => url.origin !== base, (route) => route.abort());
  return context;
}

// Console errors, apart from the failed loads of blocked requests (the reports).
function watchConsoleErrors(page, base) {
  const errors = [];
  page.on('console', (m) => {
    if (m.type() !== 'error') return;
    const from = m.location() && m.location().url;
    if (/^Failed to load resource/.test(m.text()) && from && new URL(from).origin !== base) return;
    errors.push(m.text());
  });
  return errors;
}

async function waitFor(page, fn, arg, what, timeout = 30000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    throw new Failure(`timed out waiting for ${what}`);
  }
}

// Loads (or reloads) the game and waits until it runs, or says why it cannot.
async function openGame(page, load) {
  await load();
  await waitFor(page, () => window.stallkeeperReady || window.stallkeeperError, null, 'the program to start', 90000);
  const error = await page.evaluate(() => window.stallkeeperError);
  check(!error, `the page shows an error: ${error}`);
  check(await page.locator('#status').isHidden(), 'the loading line is still shown after the start');
}

// Counts, in the page, what a PNG screenshot shows: distinct colours and the share of pixels near each
// reference colour. Near means the same chromaticity at any brightness, as lighting scales a colour.
async function analyse(page, png, references) {
  return page.evaluate(async ({ b64, refs }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const near = (r, gr, b, ref) => {
      const s = r + gr + b, t = ref[0] + ref[1] + ref[2];
      if (s < 60) return false;
      return Math.abs(r / s - ref[0] / t) < 0.035 && Math.abs(gr / s - ref[1] / t) < 0.035;
    };
    const distinct = new Set();
    const counts = refs.map(() => 0);
    for (let i = 0; i < px.length; i += 4) {
      distinct.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | px[i + 2] >> 3);
      refs.forEach((ref, k) => { if (near(px[i], px[i + 1], px[i + 2], ref)) counts[k]++; });
    }
    const total = px.length / 4;
    return { width: c.width, height: c.height, distinct: distinct.size, shares: counts.map((n) => n / total) };
  }, { b64: png.toString('base64'), refs: references });
}

async function pointerState(page) {
  return page.evaluate(() => ({ downs: window.stallkeeperPointerDowns || 0, last: window.stallkeeperLastPointer }));
}

// A press must arrive once, at the CSS point times the pixel ratio, y counted from the bottom.
async function expectPress(page, press, css, viewport, ratio, what) {
  const before = await pointerState(page);
  await press();
  await waitFor(page, (n) => (window.stallkeeperPointerDowns || 0) > n, before.downs, `the ${what} to arrive`);
  const frames = await page.evaluate(() => window.stallkeeperStats.frames);
  await waitFor(page, (f) => window.stallkeeperStats.frames >= f + 5, frames, 'frames after the press');
  const after = await pointerState(page);
  check(after.downs === before.downs + 1, `one ${what} gave ${after.downs - before.downs} pointer-downs`);
  const want = [css[0] * ratio, (viewport.height - css[1]) * ratio];
  check(Math.abs(after.last[0] - want[0]) <= ratio && Math.abs(after.last[1] - want[1]) <= ratio,
        `the ${what} at CSS (${css}) arrived at (${after.last.map(Math.round)}), expected (${want})`);
}

async function testGame(browser, base, report) {
  const viewport = { width: 360, height: 640 };
  const ratio = 2;
  const context = await newContext(browser, base, { viewport, deviceScaleFactor: ratio, hasTouch: true });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  // A missing file (the icon, say) shows as a console error.
  const consoleErrors = [];
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  try {
    await openGame(page, () => page.goto(base + '/?preview'));
    const icon = await page.evaluate(() => { const l = document.querySelector('link[rel~="icon"]'); return l && l.href; });
    check(icon, 'the page names no icon');
    const iconReply = await page.request.get(icon);
    check(iconReply.ok(), `the page's icon ${icon} answers ${iconReply.status()}`);
    const size = await page.evaluate(() => [document.getElementById('canvas').width,
                                            document.getElementById('canvas').height]);
    check(size[0] === viewport.width * ratio && size[1] === viewport.height * ratio,
          `the canvas backing store is ${size}, not its CSS size times the pixel ratio`);

    await waitFor(page, () => window.stallkeeperStats && window.stallkeeperStats.frames > 30, null, '30 frames');
    // Kept for a look when something is off.
    const png = await page.screenshot({ path: path.join(root, 'build', 'web-test-screenshot.png') });
    const shot = await analyse(page, png, [floorColour, stallColour]);
    check(shot.distinct > 20, `the screenshot looks blank (${shot.distinct} colours)`);
    check(shot.shares[0] > 0.05, `the floor colour covers ${(shot.shares[0] * 100).toFixed(1)}% of the page`);
    check(shot.shares[1] > 0.002, `the stall colour covers ${(shot.shares[1] * 100).toFixed(2)}% of the page`);

    await expectPress(page, () => page.touchscreen.tap(90, 500), [90, 500], viewport, ratio, 'touch tap');
    await expectPress(page, () => page.mouse.click(250, 120), [250, 120], viewport, ratio, 'mouse click');

    // Hidden tab: the world's clock stands still while frames go on; shown again, it runs.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const paused = await page.evaluate(() => ({ ...window.stallkeeperStats }));
    await waitFor(page, (f) => window.stallkeeperStats.frames >= f + 10, paused.frames, 'frames while hidden');
    const stillPaused = await page.evaluate(() => window.stallkeeperStats.worldTime);
    check(stillPaused === paused.worldTime, `the game ran ${stillPaused - paused.worldTime} s while the tab was hidden`);
    await setHidden(false);
    await waitFor(page, (t) => window.stallkeeperStats.worldTime > t, stillPaused, 'the game to resume when shown');

    // A lost WebGL context (a phone's GPU reset) comes back with everything drawn again.
    await page.evaluate(() => new Promise((resolve) => {
      const lose = Module.ctx.getExtension('WEBGL_lose_context');
      Module.canvas.addEventListener('webglcontextlost', () => setTimeout(() => { lose.restoreContext(); resolve(); }, 100),
                                     { once: true });
      lose.loseContext();
    }));
    const restoredAt = await page.evaluate(() => window.stallkeeperStats.frames);
    await waitFor(page, (f) => window.stallkeeperStats.frames >= f + 20, restoredAt, 'frames after the context came back');
    const restored = await analyse(page, await page.screenshot(), [floorColour, stallColour]);
    check(restored.shares[0] > 0.05 && restored.shares[1] > 0.002,
          'after the WebGL context came back the preview is not drawn again');

    // Frame time over 120 animation frames.
    const timing = await page.evaluate(() => new Promise((resolve) => {
      const stamps = [];
      const start = { ...window.stallkeeperStats };
      const step = (t) => {
        stamps.push(t);
        if (stamps.length <= 120) {
          requestAnimationFrame(step);
          return;
        }
        const gaps = stamps.slice(1).map((v, i) => v - stamps[i]).sort((a, b) => a - b);
        const end = window.stallkeeperStats;
        resolve({ meanMs: (stamps[stamps.length - 1] - stamps[0]) / gaps.length,
                  p95Ms: gaps[Math.floor(gaps.length * 0.95)],
                  workMs: (end.workMs - start.workMs) / Math.max(1, end.frames - start.frames) });
      };
      requestAnimationFrame(step);
    }));
    report.push(`frame interval ${timing.meanMs.toFixed(2)} ms mean, ${timing.p95Ms.toFixed(2)} ms p95; ` +
                `work in the frame ${timing.workMs.toFixed(2)} ms`);

    check(pageErrors.length === 0, `the page threw: ${pageErrors[0]}`);
    check(consoleErrors.length === 0, `the console shows an error: ${consoleErrors[0]}`);
  } finally {
    await context.close();
  }
}

// The opening counter of the player record the game keeps under "gameStr" (the store holds texts as
// JSON strings, and the record is JSON itself): null while there is none.
async function openingCount(page) {
  return page.evaluate(() => {
    const raw = localStorage.getItem('stallkeeper:gameStr');
    if (raw === null) return null;
    try {
      return JSON.parse(JSON.parse(raw)).isOpeningGameCount;
    } catch (e) {
      return 'unreadable: ' + raw.slice(0, 80);
    }
  });
}

// The game plays on the lasting store: its start-up counts each opening in the player record, and
// the count survives a reload. No key of the program's own is left beside the game's.
async function testPlayerRecord(browser, base) {
  const context = await newContext(browser, base);
  const page = await context.newPage();
  try {
    await openGame(page, () => page.goto(base + '/'));
    await waitFor(page, () => localStorage.getItem('stallkeeper:gameStr') !== null, null,
                  'the game to store its player record ("gameStr") at start-up');
    const first = await openingCount(page);
    check(Number.isInteger(first) && first >= 1, `the player record's opening counter reads ${first}`);
    await openGame(page, () => page.reload());
    await waitFor(page, (n) => {
      const raw = localStorage.getItem('stallkeeper:gameStr');
      try { return JSON.parse(JSON.parse(raw)).isOpeningGameCount !== n; } catch (e) { return false; }
    }, first, 'the opening counter to change after a reload');
    const again = await openingCount(page);
    check(again === first + 1, `the opening counter went from ${first} to ${again} over a reload`);
    const stray = await page.evaluate(() => localStorage.getItem('stallkeeper:launches'));
    check(stray === null, `the program still keeps a key of its own ("launches" = ${stray})`);
  } finally {
    await context.close();
  }
}

// A stand-in for the browser's wake lock: counts requests, hands out locks that can be released as a
// browser does when the tab is hidden, or refuses every request.
function stubWakeLock(refuse) {
  window.wakeStub = { requests: 0, held: 0, locks: [] };
  const stub = window.wakeStub;
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
    request(type) {
      stub.requests++;
      if (refuse) return Promise.reject(new DOMException('Refused for the test', 'NotAllowedError'));
      const lock = new EventTarget();
      lock.type = type;
      lock.released = false;
      lock.release = () => {
        if (!lock.released) {
          lock.released = true;
          stub.held--;
          lock.dispatchEvent(new Event('release'));
        }
        return Promise.resolve();
      };
      stub.held++;
      stub.locks.push(lock);
      return Promise.resolve(lock);
    }
  } });
}

async function setTabHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    // A browser lets a screen wake lock go when its tab is hidden.
    if (h && window.wakeStub) window.wakeStub.locks.forEach((l) => l.release());
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The game keeps the screen awake while it is shown; a browser that refuses gets one console line.
async function testWakeLock(browser, base) {
  for (const refuse of [false, true]) {
    const context = await newContext(browser, base);
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => { if (m.text().startsWith('Stallkeeper:')) lines.push(m.text()); });
    try {
      await page.addInitScript(stubWakeLock, refuse);
      await openGame(page, () => page.goto(base + '/'));
      await waitFor(page, () => window.wakeStub.requests >= 1, null, 'the game to ask for a screen wake lock');
      if (refuse) {
        await setTabHidden(page, true);
        await setTabHidden(page, false);
        await waitFor(page, () => window.wakeStub.requests >= 2, null, 'a new request once the tab is shown again');
        const frames = await page.evaluate(() => window.stallkeeperStats.frames);
        await waitFor(page, (f) => window.stallkeeperStats.frames >= f + 10, frames, 'frames after the refusals');
        check(lines.length === 1, `refused wake locks gave ${lines.length} console lines, not one: ${lines.join(' | ')}`);
        continue;
      }
      await waitFor(page, () => window.wakeStub.held === 1, null, 'the screen wake lock to be held');
      await setTabHidden(page, true);
      check(await page.evaluate(() => window.wakeStub.held) === 0, 'the wake lock stayed held while hidden');
      await setTabHidden(page, false);
      await waitFor(page, () => window.wakeStub.held === 1 && window.wakeStub.requests === 2, null,
                    'the wake lock to be taken again once the tab is shown');
      check(lines.length === 0, `a held wake lock logged: ${lines.join(' | ')}`);
    } finally {
      await context.close();
    }
  }
}

async function testStore(browser, base) {
  const context = await newContext(browser, base);
  const page = await context.newPage();
  try {
    for (const phase of ['write', 'read']) {
      await page.goto(`${base}/check/store_check.html?phase=${phase}`);
      await waitFor(page, () => window.storeCheck, null, `the store check (${phase})`);
      const result = await page.evaluate(() => window.storeCheck);
      check(result.failures.length === 0, `store check (${phase}): ${result.failures.join('; ')}`);
    }
  } finally {
    await context.close();
  }
}

async function testNoWebGL2(browser, base) {
  const context = await newContext(browser, base);
  const page = await context.newPage();
  try {
    await page.addInitScript(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
      };
    });
    let programRequested = false;
    page.on('request', (r) => { if (r.url().endsWith('/' + built('stallkeeper.js'))) programRequested = true; });
    await page.goto(base + '/');
    await waitFor(page, () => window.stallkeeperError, null, 'the missing-WebGL2 message');
    const text = await page.locator('#status').innerText();
    check(/WebGL 2/.test(text), `without WebGL2 the page says "${text}"`);
    check(!programRequested, 'the program was loaded although WebGL2 is missing');
  } finally {
    await context.close();
  }
}

// A page that may not touch localStorage (a privacy setting) still plays: it starts on both loads and
// its clock runs.
async function testBlockedStorage(browser, base) {
  const context = await newContext(browser, base);
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  try {
    await page.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The operation is insecure.', 'SecurityError'); }
      });
    });
    for (const load of [() => page.goto(base + '/'), () => page.reload()]) {
      await openGame(page, load);
      await waitFor(page, () => window.stallkeeperStats && window.stallkeeperStats.worldTime > 1, null,
                    'a second of play with localStorage blocked');
    }
    check(pageErrors.length === 0, `with localStorage blocked the page threw: ${pageErrors[0]}`);
  } finally {
    await context.close();
  }
}

// ---- The play-through, driven by the page's test commands ("?test") -----------------------------

// A phone: 390 x 844 CSS pixels at device pixel ratio 3; the canvas draws at the settings' cap (2: a
// 780 x 1688 framebuffer).
const phone = { width: 390, height: 844, ratio: 3 };
const phoneDrawn = Math.min(phone.ratio, maxPixelRatio);
const walkingToStall = 3; // a customer sent to a stall (the game's person modes)
const blankType = 10; // a customer who takes any stall type
const blankDirection = 0;
const resumedLine = 'oğlum kayıtlı level varmış ya la'; // the game's log line for a resumed level
const copyLine = 'this one plays on a copy'; // a second tab's log line: its progress is kept nowhere

// The page's driver: commands and aims run in the page; a refusal becomes a Failure with its reason.
function driverOf(page) {
  const call = async (kind, text) => {
    try {
      return await page.evaluate(([k, t]) => window.stallkeeper[k](t), [kind, text]);
    } catch (e) {
      throw new Failure(`${kind}("${text}") was refused: ${String(e.message).split('\n')[0]}`);
    }
  };
  const game = {
    command: (line) => call('command', line),
    aim: (target) => call('aim', target),
    state: () => call('command', 'state'),
    // Steps the simulated clock until `done(state)` or `limit` seconds have passed; the last state.
    async waitUntil(done, limit, step = 0.25) {
      let s = await game.state();
      for (let t = 0; !done(s) && t < limit; t += step) {
        await game.command(`wait ${step}`);
        s = await game.state();
      }
      return s;
    },
  };
  return game;
}

const playingAndShown = (s) => s && s.phase === 'playing' && s.hud.loading === false && s.hud.game === true;
const statesOf = (list) => list.map((e) => e.state);

// The stall a customer's requirement accepts: open, free, and of its number, direction and type.
function matchingStall(s, customer) {
  return s.stalls.find((t) => t.state === 2 && !t.full &&
                              (customer.number <= 0 || t.number === customer.number) &&
                              (customer.direction === blankDirection || t.direction === customer.direction) &&
                              (customer.type === blankType || t.type === customer.type));
}

// Touches `target` where the driver aims, as a finger on the screen would (a touch start and end at
// that CSS point), then lets a few frames of game time take it.
async function touch(page, game, target) {
  const aim = await game.aim(target);
  check(aim.status === 'aimed', `${target} cannot be touched: ${aim.why}`);
  const downs = (await pointerState(page)).downs;
  await page.touchscreen.tap(aim.css[0], aim.css[1]);
  await game.command('wait 0.05');
  const after = await pointerState(page);
  check(after.downs === downs + 1, `one touch on ${target} gave ${after.downs - downs} presses`);
  // The program reports presses in framebuffer pixels from the bottom left; the aim counts from the top.
  const want = [aim.pixel[0], phone.height * phoneDrawn - aim.pixel[1]];
  check(Math.abs(after.last[0] - want[0]) <= 3 && Math.abs(after.last[1] - want[1]) <= 3,
        `the touch on ${target} arrived at (${after.last.map(Math.round)}), aimed at (${want.map(Math.round)})`);
}

// A customer standing ready is sent by touch to a stall that matches it; its coin lands. The money it
// brought.
async function serveOne(page, game) {
  const ready = (st) => st.spots.some((p) => p.ready &&
                                             st.customers.some((c) => c.spot === p.index && c.stall === null));
  let s = await game.waitUntil(ready, 40);
  check(ready(s), 'no customer came to stand ready on a spot in 40 s of game time');
  const spot = s.spots.find((p) => p.ready && s.customers.some((c) => c.spot === p.index && c.stall === null));
  const customer = s.customers.find((c) => c.spot === spot.index && c.stall === null);
  const stall = matchingStall(s, customer);
  check(stall, `no open free stall matches customer ${JSON.stringify(customer)}`);

  await touch(page, game, `spot ${spot.index}`);
  s = await game.state();
  check(s.selectedSpot === spot.index, `a touch on spot ${spot.index} with a customer ready selected ${s.selectedSpot}`);
  await touch(page, game, `stall ${stall.index}`);
  s = await game.state();
  const sent = s.customers.find((c) => c.id === customer.id);
  check(sent && sent.mode === walkingToStall, `a touch on matching stall ${stall.index} did not send the customer: ` +
        JSON.stringify(sent));
  check(s.stalls[stall.index].full === true, `stall ${stall.index} is not taken by the customer sent to it`);
  check(s.selectedSpot === null, 'the selection stays after the customer was sent');

  const before = s;
  await game.command('wait 35');
  s = await game.state();
  check(s.money === before.money + customer.money,
        `the coin brought ${s.money - before.money}, the customer's record says ${customer.money}`);
  check(s.coinsInFlight === 0, `${s.coinsInFlight} coins still fly 35 s after the customer was sent`);
  check(s.served === before.served + 1, `served went from ${before.served} to ${s.served}`);
  check(s.hud.counter === String(s.money), `the counter shows "${s.hud.counter}" for ${s.money} money`);
  return customer.money;
}

// The cheapest stall on sale for money, or undefined.
const stallForMoney = (st) => st.stalls.filter((t) => t.state === 1 && (t.kind === 1 || t.kind === 3))
  .sort((a, b) => a.price - b.price)[0];

// Customers served by touch until the cheapest stall on sale for money in `s` can be bought; that stall.
async function earnCheapestStall(page, game, s) {
  const offer = stallForMoney(s);
  check(offer, 'no stall is on sale for money at the start of the level');
  let earned = 0;
  for (let round = 0; earned < offer.price; round++) {
    check(round < 6, `six customers brought ${earned}, less than the ${offer.price} of stall ${offer.index}`);
    earned += await serveOne(page, game);
  }
  return offer;
}

// The level snapshot the game keeps in its store, as the driver's prefs show it.
async function storedSnapshot(game) {
  const prefs = await game.command('prefs');
  check(typeof prefs.lastLevel === 'string', `the store holds no level snapshot: ${JSON.stringify(prefs)}`);
  return JSON.parse(prefs.lastLevel);
}

// The same level, area, element states and money, and the game says it resumed a stored level, and
// whether it plays on a copy of the store.
async function expectResumed(game, before, what, onCopy = false) {
  const s = await game.waitUntil(playingAndShown, 5, 0.1);
  check(playingAndShown(s), `after ${what} the level does not play: ${s.phase}`);
  check(s.levelNumber === before.levelNumber, `after ${what} level ${s.levelNumber} plays, not ${before.levelNumber}`);
  check(JSON.stringify(statesOf(s.stalls)) === JSON.stringify(statesOf(before.stalls)),
        `after ${what} the stalls are ${statesOf(s.stalls)}, were ${statesOf(before.stalls)}`);
  check(JSON.stringify(statesOf(s.spots)) === JSON.stringify(statesOf(before.spots)),
        `after ${what} the spots are ${statesOf(s.spots)}, were ${statesOf(before.spots)}`);
  check(s.money === before.money, `after ${what} the money is ${s.money}, was ${before.money}`);
  check(s.hud.counter === String(before.money), `after ${what} the counter shows "${s.hud.counter}"`);
  check(s.camera.area === before.camera.area, `after ${what} the camera is on area ${s.camera.area}`);
  const log = (await game.command('log')).log;
  check(log.filter((l) => l.includes(resumedLine)).length === 1, `after ${what} the game did not resume its stored level`);
  const copies = log.filter((l) => l.includes(copyLine)).length;
  check(copies === (onCopy ? 1 : 0), `after ${what} the game said ${copies} times that it plays on a copy`);
  return s;
}

// The player's records as the game stored them in localStorage (texts kept as JSON strings).
function editStoredRecord(page, key, member, value) {
  return page.evaluate(([k, m, v]) => {
    const raw = localStorage.getItem('stallkeeper:' + k);
    const record = raw === null ? {} : JSON.parse(JSON.parse(raw));
    record[m] = v;
    localStorage.setItem('stallkeeper:' + k, JSON.stringify(JSON.stringify(record)));
  }, [key, member, value]);
}

// The first element on sale that a video buys: ["stall"|"spot", index], or null.
function videoOffer(s) {
  for (const [list, word] of [['stalls', 'stall'], ['spots', 'spot']]) {
    const e = s[list].find((x) => x.state === 1 && (x.kind === 2 || x.kind === 3));
    if (e) return [word, e.index];
  }
  return null;
}

// The share of the page's pixels near the ad overlay's backdrop colour.
const adBackdrop = [26, 31, 56]; // 0.10 0.12 0.22

async function testPlayThrough(browser, base, report) {
  const context = await newContext(browser, base, { viewport: { width: phone.width, height: phone.height },
                                                    deviceScaleFactor: phone.ratio, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  const consoleErrors = watchConsoleErrors(page, base);
  const started = Date.now();
  try {
    const url = base + '/?test&seed=7';
    await openGame(page, () => page.goto(url));
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(maxPixelRatio === 2, `the settings cap the canvas at ratio ${maxPixelRatio}, not 2`);
    check(size[0] === phone.width * phoneDrawn && size[1] === phone.height * phoneDrawn,
          `the canvas backing store is ${size} at device ratio ${phone.ratio}, not twice the CSS size (780 x 1688)`);
    const game = driverOf(page);
    let s = await game.waitUntil(playingAndShown, 5, 0.1);
    check(playingAndShown(s), `the level does not play after 5 s: ${JSON.stringify(s.hud)}`);
    check(s.seed === 7, `the page plays seed ${s.seed}, not the 7 its address asks for`);

    const offer = await earnCheapestStall(page, game, s);

    const before = await game.state();
    await touch(page, game, `stall ${offer.index} price`);
    const bought = await game.state();
    check(bought.stalls[offer.index].state === 2, `a touch on stall ${offer.index}'s price did not buy it`);
    check(bought.money === before.money - offer.price,
          `the purchase took ${before.money - bought.money}, the price is ${offer.price}`);
    check(bought.hud.counter === String(bought.money), `after the purchase the counter shows "${bought.hud.counter}"`);
    const snapshot = await storedSnapshot(game);
    check(JSON.stringify(snapshot.toiletOpenType) === JSON.stringify(statesOf(bought.stalls)) &&
          snapshot.moneyTotal === bought.money,
          `the stored snapshot (${snapshot.toiletOpenType}, ${snapshot.moneyTotal}) is not what the level shows`);

    await openGame(page, () => page.reload());
    await expectResumed(driverOf(page), bought, 'a reload');

    // A rewarded video bought through the overlay by touch: videos on offer from the next start.
    await editStoredRecord(page, 'gameStrAds', 'isRewardedVideo', 1);
    await openGame(page, () => page.reload());
    s = await expectResumed(game, bought, 'a reload with videos on offer');
    const video = videoOffer(s);
    check(video, `seed 7 no longer puts a video offer on sale after the purchase: ${JSON.stringify(s.stalls.map((e) => [e.state, e.kind]))}`);
    const [word, index] = video;
    const list = word + 's';
    s = await game.waitUntil((st) => st.ads.initialised, 3, 0.1);
    check(s.ads.initialised, 'the ad service is not ready 3 s after the start');
    await game.command('wait 1'); // the video loads

    // Closed early by its close button: no reward.
    await touch(page, game, `${word} ${index} video`);
    s = await game.state();
    check(s.ads.showing === 'rewarded', `a touch on ${word} ${index}'s video label shows ${s.ads.showing}`);
    const shot = await analyse(page, await page.screenshot(), [adBackdrop]);
    check(shot.shares[0] > 0.5, `the ad overlay covers ${(shot.shares[0] * 100).toFixed(1)}% of the page`);
    await game.command('wait 2');
    const held = await game.state();
    check(held.time === s.time, `the game ran ${held.time - s.time} s under the ad`);
    await touch(page, game, 'ad close');
    s = await game.state();
    check(s.ads.showing === null, `a touch on the close button left the ${s.ads.showing} ad on screen`);
    check(s[list][index].state === 1, `a video closed early bought ${word} ${index}`);

    // Watched to the end: the countdown runs out and the element opens, for no money.
    await game.command('wait 1');
    await touch(page, game, `${word} ${index} video`);
    s = await game.state();
    check(s.ads.showing === 'rewarded', `a second touch on the video label shows ${s.ads.showing}`);
    const shown = s.ads.shown.rewarded;
    await game.command('wait 16');
    s = await game.state();
    check(s.ads.showing === null, 'the rewarded ad is still on screen after its countdown');
    check(s[list][index].state === 2, `a video watched to the end did not buy ${word} ${index}`);
    check(s.money === bought.money, `the video cost ${bought.money - s.money} money`);
    check(s.ads.shown.rewarded === shown, `${s.ads.shown.rewarded - shown} more rewarded ads started by themselves`);

    await openGame(page, () => page.reload());
    await expectResumed(game, s, 'a reload after the video');

    check(pageErrors.length === 0, `the page threw: ${pageErrors[0]}`);
    check(consoleErrors.length === 0, `the console shows an error: ${consoleErrors[0]}`);
    report.push(`play-through on 390 x 844 at ratio 3: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  } finally {
    await context.close();
  }
}

// The stored level snapshot is the one a level shows: its element states and money.
async function expectStored(page, s, what) {
  const raw = await page.evaluate(() => localStorage.getItem('stallkeeper:lastLevel'));
  check(raw !== null, `${what}: the store holds no level snapshot`);
  const snapshot = JSON.parse(JSON.parse(raw));
  const stored = [snapshot.toiletOpenType, snapshot.waitPointOpenType, snapshot.moneyTotal];
  const shown = [statesOf(s.stalls), statesOf(s.spots), s.money];
  check(JSON.stringify(stored) === JSON.stringify(shown),
        `${what}: the store holds stalls, spots and money ${JSON.stringify(stored)}, not ${JSON.stringify(shown)}`);
}

// Two tabs on one profile: the first holds the store for its whole life; a second, opened while the
// first plays, resumes the first's progress on a copy, says so, and what it earns and buys never
// reaches the store, so a purchase the first tab makes afterwards is not undone. A reload keeps each
// tab's part, and once the first tab has closed the store passes to the next tab that opens.
async function testTwoTabs(browser, base) {
  const context = await newContext(browser, base, { viewport: { width: phone.width, height: phone.height },
                                                    deviceScaleFactor: phone.ratio, hasTouch: true, isMobile: true });
  const pageErrors = [];
  const open = async (url) => {
    const page = await context.newPage();
    page.on('pageerror', (e) => pageErrors.push(String(e)));
    await openGame(page, () => page.goto(url));
    return page;
  };
  try {
    const url = base + '/?test&seed=7';
    const first = await open(url);
    const a = driverOf(first);
    let s = await a.waitUntil(playingAndShown, 5, 0.1);
    check(playingAndShown(s), `the first tab's level does not play after 5 s: ${JSON.stringify(s.hud)}`);
    check(!(await a.command('log')).log.some((l) => l.includes(copyLine)), 'the first tab plays on a copy');
    const offer = await earnCheapestStall(first, a, s);
    const earned = await a.state();

    const second = await open(url);
    const b = driverOf(second);
    await expectResumed(b, earned, 'opening a second tab', true);

    await touch(first, a, `stall ${offer.index} price`);
    const bought = await a.state();
    check(bought.stalls[offer.index].state === 2 && bought.money === earned.money - offer.price,
          `the first tab's touch on stall ${offer.index}'s price did not buy it`);
    await expectStored(first, bought, 'after the first tab\'s purchase');

    // The second tab earns (a write of its snapshot, with the stall still on sale) and buys too (the
    // same stall: it has not seen the first tab's purchase).
    await serveOne(second, b);
    await expectStored(first, bought, 'after the second tab earned');
    await touch(second, b, `stall ${offer.index} price`);
    const spent = await b.state();
    check(spent.stalls[offer.index].state === 2, `the second tab's touch on stall ${offer.index}'s price did not buy it`);
    check(spent.money !== bought.money, 'the second tab ends with the first tab\'s money: the test shows nothing');
    await expectStored(first, bought, 'after the second tab played');

    await openGame(second, () => second.reload());
    await expectResumed(b, bought, 'a reload of the second tab', true);
    await openGame(first, () => first.reload());
    await expectResumed(a, bought, 'a reload of the first tab');
    await expectStored(first, bought, 'after both tabs reloaded');

    // Closed, the first tab lets the store go: the second, reloaded, now keeps its progress.
    await first.close();
    await openGame(second, () => second.reload());
    await expectResumed(b, bought, 'a reload of the second tab once the first has closed');
    await serveOne(second, b);
    s = await b.state();
    await expectStored(second, s, 'after the second tab played alone');

    check(pageErrors.length === 0, `a tab threw: ${pageErrors[0]}`);
  } finally {
    await context.close();
  }
}

// The test commands: refusals say why; a player's page (no "?test") offers none, not even through the
// program's own entry.
async function testDriverCalls(browser, base) {
  const context = await newContext(browser, base);
  const page = await context.newPage();
  try {
    await openGame(page, () => page.goto(base + '/?test'));
    const cases = [
      // [text, what the answer or the refusal must match]
      ['', /^null$/],
      ['# a comment', /^null$/],
      ['wait 0.5', /^null$/],
      ['state', /"phase"/],
      ['bogus', /unknown command/],
      ['tap stall 999', /names nothing/],
      ['quit', /reload the page/],
      ['crash', /reload the page/],
      ['state\nstate', /one command a call/],
      ['x'.repeat(70000), /longer than/],
    ];
    for (const [text, want] of cases) {
      const got = await page.evaluate((t) => {
        try { return JSON.stringify(window.stallkeeper.command(t)); } catch (e) { return 'refused: ' + e.message; }
      }, text);
      check(want.test(got), `command("${text.slice(0, 20)}") gave ${got.slice(0, 120)}`);
    }
    const notText = await page.evaluate(() => { try { window.stallkeeper.command(42); return 'taken'; } catch (e) { return e.name; } });
    check(notText === 'TypeError', `a command that is not a text was ${notText}`);
    const aims = [
      ['stall 0', /"aimed"/],
      ['stall 999', /refused/],
      ['ad close', /"hidden"/],
      ['wobble', /refused/],
    ];
    for (const [text, want] of aims) {
      const got = await page.evaluate((t) => {
        try { return JSON.stringify(window.stallkeeper.aim(t)); } catch (e) { return 'refused: ' + e.message; }
      }, text);
      check(want.test(got), `aim("${text}") gave ${got}`);
    }

    await openGame(page, () => page.goto(base + '/?seed=7'));
    const offered = await page.evaluate(() => [typeof window.stallkeeper, typeof Module.skTestIO]);
    check(offered[0] === 'undefined' && offered[1] === 'undefined', `a player's page offers the test calls: ${offered}`);
    // The program's entry itself does nothing there: a minute of waiting asked through it is not run.
    const ran = await page.evaluate(() => {
      Module.skTestIO = { text: 'wait 60', answer: '', error: 'untouched' };
      Module._sk_page_test_call(0);
      const answer = Module.skTestIO.error;
      delete Module.skTestIO;
      return { answer };
    });
    check(ran.answer === 'untouched', `a player's page ran a test command (${ran.answer})`);
    await page.waitForFunction(() => window.stallkeeperStats && window.stallkeeperStats.frames > 5, null, { timeout: 10000 });
    const time = await page.evaluate(() => window.stallkeeperStats.worldTime);
    check(time < 30, `a player's page ran ${time} s of game time in a moment`);
  } finally {
    await context.close();
  }
}

async function main() {
  check(fs.existsSync(path.join(dist, 'files.json')), 'build/web-dist/files.json is missing (scripts/web --build-only builds it)');
  for (const f of ['index.html', built('stallkeeper.js'), built('stallkeeper.wasm'), built('stallkeeper.data')])
    check(f && fs.existsSync(path.join(dist, f)), `build/web-dist/${f} is missing (scripts/web --build-only builds it)`);
  check(fs.existsSync(path.join(checkBuild, 'store_check.js')), 'the store check program is not built');

  const report = [];
  for (const f of ['stallkeeper.js', 'stallkeeper.wasm', 'stallkeeper.data']) {
    const body = fs.readFileSync(path.join(dist, built(f)));
    report.push(`${f}: ${(zlib.gzipSync(body, { level: 9 }).length / 1024).toFixed(1)} KB gzipped`);
  }

  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
    await testNoWebGL2(browser, base);
    await testGame(browser, base, report);
    await testStore(browser, base);
    await testBlockedStorage(browser, base);
    // These two need the game's start-up (the player record, the screen sleep setting).
    await testPlayerRecord(browser, base);
    await testWakeLock(browser, base);
    await testDriverCalls(browser, base);
    await testPlayThrough(browser, base, report);
    await testTwoTabs(browser, base);
  } finally {
    if (browser) await browser.close();
    server.close();
  }
  for (const line of report) console.log('web: ' + line);
  console.log('web test passed');
}

main().catch((e) => {
  console.log('web test failed: ' + (e instanceof Failure ? e.message : (e && e.stack) || e));
  process.exit(1);
});
