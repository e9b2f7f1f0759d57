// The installable web app in headless Chromium: the page names a manifest Chromium finds installable
// (name, icons it can fetch, portrait, standalone, theme colour), a healthy start puts no warning on
// the console, the service worker keeps the build that files.json lists (and deletes what an earlier
// build left), and the page reloads offline into a playing level. Prints one line with the reason on
// the first failure.
//   node offline_test.mjs [ROOT]
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] || path.join(here, '..', '..'));
const dist = path.join(root, 'build', 'web-dist');

class Failure extends Error {}
function check(ok, reason) {
  if (!ok) throw new Failure(reason);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.json': 'application/json',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves one folder at a time (`site.folder`), as a server would after a new build was put in place;
// none while `site.down`.
function serve(site) {
  const server = http.createServer((req, res) => {
    // Offline, what still reaches the server (a worker's own update check, which the browser's offline
    // switch lets through) fails as an unreachable one does.
    if (site.down) {
      req.socket.destroy();
      return;
    }
    const { pathname } = new URL(req.url, 'http://127.0.0.1');
    const m = /^\/([\w.-]*)$/.exec(pathname);
    const file = m && !m[1].startsWith('.') ? path.join(site.folder, m[1] || 'index.html') : null;
    fs.readFile(file || '', (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache' };
      res.writeHead(200, headers);
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Offline: the browser's offline switch, and a server that answers nobody (what the switch lets by).
async function setOffline(context, site, offline) {
  site.down = offline;
  await context.setOffline(offline);
}

async function waitFor(page, fn, arg, what, timeout = 30000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    throw new Failure(`timed out waiting for ${what}`);
  }
}

async function openGame(page, load) {
  await load();
  await waitFor(page, () => window.stallkeeperReady || window.stallkeeperError, null, 'the program to start', 90000);
  const error = await page.evaluate(() => window.stallkeeperError);
  check(!error, `the page shows an error: ${error}`);
}

const command = (page, line) => page.evaluate((l) => window.stallkeeper.command(l), line);
const playing = (s) => s && s.phase === 'playing' && s.hud.loading === false && s.hud.game === true;

async function playsALevel(page, what) {
  let s = await command(page, 'state');
  for (let t = 0; !playing(s) && t < 5; t += 0.1) {
    await command(page, 'wait 0.1');
    s = await command(page, 'state');
  }
  check(playing(s), `${what}: the level does not play after 5 s: ${JSON.stringify(s && s.hud)}`);
  const before = s.time;
  await command(page, 'wait 3');
  s = await command(page, 'state');
  check(playing(s) && s.time > before, `${what}: the level stopped playing`);
  return s;
}

// What the worker keeps: its cache names and, for each, the files in it (by name).
function keptCaches(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      out[name] = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    }
    return out;
  });
}

const listing = (folder) => JSON.parse(fs.readFileSync(path.join(folder, 'files.json'), 'utf8'));
const expectedKept = (folder) => Object.values(listing(folder).files)
  .concat(['index.html', 'files.json', 'manifest.webmanifest']).sort();

// `context`: a browser profile of its own (a private one is never installable).
async function testInstallAndOffline(context, site, base, report) {
  // The reports go to the settings' server, which is none of this test's business.
  await context.route((url) => url.origin !== base, (route) => route.abort());
  const page = context.pages()[0] || await context.newPage();
  const warnings = [];
  const pageErrors = [];
  // The browser's own notes on its GL driver ("[.WebGL-...] GL Driver Message") are not the page's.
  page.on('console', (m) => { if (m.type() === 'warning' && !/^\[\.WebGL-/.test(m.text())) warnings.push(m.text()); });
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  try {
    // What an earlier build left, which the worker deletes once active, and another app's cache on
    // the same origin, which it leaves.
    await page.goto(base + '/files.json');
    await page.evaluate(async () => {
      await (await caches.open('stallkeeper-0123456789abcdef')).put('index.html', new Response('an old page'));
      await (await caches.open('another-app')).put('x', new Response('x'));
    });
    await openGame(page, () => page.goto(base + '/?test&seed=7'));
    await playsALevel(page, 'online');
    check(warnings.length === 0, `a healthy start put ${warnings.length} warnings on the console: ${warnings[0]}`);

    // The manifest and its icons, as a browser deciding on an install reads them.
    const manifestUrl = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
    const manifest = await (await page.request.get(manifestUrl)).json();
    check(manifest.name === 'Stallkeeper' && manifest.display === 'standalone' && manifest.orientation === 'portrait' &&
          /^#[0-9a-f]{6}$/i.test(manifest.theme_color), `the manifest reads ${JSON.stringify(manifest)}`);
    for (const size of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
      check(icon, `the manifest has no ${size} px icon`);
      const drawn = await page.evaluate(async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        return [img.naturalWidth, img.naturalHeight];
      }, new URL(icon.src, manifestUrl).href);
      check(drawn[0] === size && drawn[1] === size, `the ${size} px icon is ${drawn}`);
    }

    await waitFor(page, () => navigator.serviceWorker.controller !== null, null, 'the service worker to take the page');
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
          `Chromium finds the page not installable: ${installabilityErrors.map((e) => e.errorId).join(', ')}`);

    const build = listing(site.folder);
    const kept = await keptCaches(page);
    const ours = Object.keys(kept).filter((n) => n.startsWith('stallkeeper-'));
    check(ours.length === 1 && ours[0] !== 'stallkeeper-0123456789abcdef' && 'another-app' in kept,
          `the worker left the caches ${Object.keys(kept)}`);
    check(JSON.stringify(kept[ours[0]]) === JSON.stringify(expectedKept(site.folder)),
          `the worker keeps ${kept[ours[0]]}, not the build's ${expectedKept(site.folder)}`);

    // Offline: the reload comes from the kept build and plays.
    await setOffline(context, site, true);
    const program = [];
    page.on('response', (r) => { if (r.url().endsWith(build.files['stallkeeper.wasm'])) program.push(r.fromServiceWorker()); });
    const started = Date.now();
    await openGame(page, () => page.reload());
    await playsALevel(page, 'offline');
    check(program.length >= 1 && program.every(Boolean), 'offline, the program did not come from the service worker');
    // Kept for a look: the game as it plays offline, at the phone's ratio 3 drawn at 2.
    await page.screenshot({ path: path.join(root, 'build', 'web-offline-screenshot.png') });
    report.push(`offline reload to a playing level: ${((Date.now() - started) / 1000).toFixed(1)} s`);

    check(pageErrors.length === 0, `the page threw: ${pageErrors[0]}`);
  } finally {
    await context.close();
  }
}

async function main() {
  check(fs.existsSync(path.join(dist, 'files.json')), 'build/web-dist/files.json is missing (scripts/web --build-only builds it)');
  const site = { folder: dist, down: false };
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}`;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const report = [];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sk-web-profile-'));
  try {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium', headless: true, args,
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await testInstallAndOffline(context, site, base, report);
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const line of report) console.log('web: ' + line);
  console.log('offline test passed');
}

main().catch((e) => {
  console.log('offline test failed: ' + (e instanceof Failure ? e.message : (e && e.stack) || e));
  process.exit(1);
});
