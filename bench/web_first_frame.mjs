// Launch to the first drawn frame in headless Chromium: performance.now() (from the navigation's
// start) at the game's first WebGL draw call, over several fresh loads of build/web-dist.
//   node bench/web_first_frame.mjs [RUNS]     (after scripts/web --build-only)
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const dist = path.join(root, 'build/web-dist');
const runs = Number(process.argv[2] || 7);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };

const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(dist, path.normalize(name));
  if (!file.startsWith(dist + path.sep) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--use-angle=swiftshader',
              '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
const times = [];
try {
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext(); // a fresh profile: nothing cached, no stored record
    const page = await context.newPage();
    await page.addInitScript(() => {
      const wrap = (proto) => {
        for (const name of ['drawArrays', 'drawElements']) {
          const original = proto[name];
          proto[name] = function (...a) {
            if (window.firstDrawAt === undefined) window.firstDrawAt = performance.now();
            return original.apply(this, a);
          };
        }
      };
      if (window.WebGL2RenderingContext) wrap(WebGL2RenderingContext.prototype);
    });
    await page.goto(base);
    await page.waitForFunction(() => window.firstDrawAt !== undefined, null, { timeout: 60000 });
    times.push(await page.evaluate(() => window.firstDrawAt));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
const sorted = [...times].sort((a, b) => a - b);
console.log(`first frame (ms): ${times.map((t) => t.toFixed(0)).join(' ')}; min ${sorted[0].toFixed(0)}, median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)}`);
