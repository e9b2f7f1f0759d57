// Drives the browser build (build/web-dist) in headless Chromium: it starts on WebGL2, draws the
// preview scene ("?preview"), takes touches and clicks at the right framebuffer pixels, pauses while
// hidden, has its icon, and the page explains itself when WebGL2 is missing; the game keeps its player
// record across reloads (its opening counter rises by one), still plays with storage blocked, and
// holds a screen wake lock, taken again after the tab was hidden. Prints one line with the reason on
// the first failure.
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
                '.data': 'application/octet-stream', '.svg': 'image/svg+xml' };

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
  const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, hasTouch: true });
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
  const context = await browser.newContext();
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
    const context = await browser.newContext();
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
  const context = await browser.newContext();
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
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await page.addInitScript(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
      };
    });
    let programRequested = false;
    page.on('request', (r) => { if (r.url().endsWith('/stallkeeper.js')) programRequested = true; });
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
  const context = await browser.newContext();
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

async function main() {
  for (const f of ['index.html', 'stallkeeper.js', 'stallkeeper.wasm', 'stallkeeper.data'])
    check(fs.existsSync(path.join(dist, f)), `build/web-dist/${f} is missing (scripts/web --build-only builds it)`);
  check(fs.existsSync(path.join(checkBuild, 'store_check.js')), 'the store check program is not built');

  const report = [];
  for (const f of ['stallkeeper.js', 'stallkeeper.wasm', 'stallkeeper.data']) {
    const body = fs.readFileSync(path.join(dist, f));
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
