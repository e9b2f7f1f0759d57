// What the page tests share: the built files served from build/web-dist, headless Chromium started
// as this machine allows, the page's test commands ("?test") with refusals as failures, a finger where
// the driver aims, and one line with the reason on the first failure.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(process.argv[2] || path.join(here, '..', '..'));
export const dist = path.join(root, 'build', 'web-dist');
export const phone = { width: 390, height: 844, ratio: 3 };

export class Failure extends Error {}
export function check(ok, reason) {
  if (!ok) throw new Failure(reason);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png' };

// The build's folder, uncached, on a free port; nothing outside it and no dotfiles.
function serve() {
  const server = http.createServer((req, res) => {
    const { pathname } = new URL(req.url, 'http://127.0.0.1');
    const m = /^\/([\w.-]*)$/.exec(pathname);
    const file = m && !m[1].startsWith('.') ? path.join(dist, m[1] || 'index.html') : '';
    fs.readFile(file, (err, body) => {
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

export async function waitFor(page, fn, arg, what, timeout = 30000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    throw new Failure(`timed out waiting for ${what}`);
  }
}

export async function openGame(page, load) {
  await load();
  await waitFor(page, () => window.stallkeeperReady || window.stallkeeperError, null, 'the program to start', 90000);
  const error = await page.evaluate(() => window.stallkeeperError);
  check(!error, `the page shows an error: ${error}`);
}

// The page's test commands; a refusal becomes a Failure with its reason.
export function driverOf(page) {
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

// window.stallkeeperLabels as the next drawn frames publish it (test pages only).
export async function publishedLabels(page, what = 'labels') {
  const frames = await page.evaluate(() => window.stallkeeperStats.frames);
  await waitFor(page, (f) => window.stallkeeperStats.frames >= f + 3, frames, `frames to publish the ${what}`);
  return page.evaluate(() => window.stallkeeperLabels);
}

export const playingAndShown = (s) => s && s.phase === 'playing' && s.hud.loading === false && s.hud.game === true;

// A finger on `target` where the driver aims, then a few frames of game time to take it.
export async function touch(page, game, target) {
  const aim = await game.aim(target);
  check(aim.status === 'aimed', `${target} cannot be touched: ${aim.why}`);
  await page.touchscreen.tap(aim.css[0], aim.css[1]);
  await game.command('wait 0.05');
}

// Runs `body(browser, base)` against the served build and prints "web NAME test passed" or why it
// failed (exit 1). The program's files carry their hashes in their names; files.json maps them.
export function runPageTest(name, body) {
  const main = async () => {
    const listed = path.join(dist, 'files.json');
    check(fs.existsSync(listed), 'build/web-dist/files.json is missing (scripts/web --build-only builds it)');
    const files = JSON.parse(fs.readFileSync(listed, 'utf8')).files;
    for (const f of ['index.html', files['stallkeeper.js'], files['stallkeeper.wasm'], files['stallkeeper.data']])
      check(f && fs.existsSync(path.join(dist, f)), `build/web-dist/${f} is missing (scripts/web --build-only builds it)`);
    const server = await serve();
    const base = `http://127.0.0.1:${server.address().port}`;
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    let browser;
    try {
      browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
      await body(browser, base);
    } finally {
      if (browser) await browser.close();
      server.close();
    }
    console.log(`web ${name} test passed`);
  };
  main().catch((e) => {
    console.log(`web ${name} test failed: ` + (e instanceof Failure ? e.message : (e && e.stack) || e));
    process.exit(1);
  });
}
