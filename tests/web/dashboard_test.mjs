// The maker's dashboard in headless Chromium, served as the server builds it (dashboard_serve) with a
// fixed summary: without a token nothing is fetched; with it, each chart is drawn with exactly the
// summary's numbers, the token goes in the Authorization header only (never the address) and lasts
// for the tab; a refused token draws nothing and says so. Prints one line with the reason on the
// first failure.
//   node dashboard_test.mjs DASHBOARD_SERVE
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, Failure, waitFor } from './page_harness.mjs';


const token = 'dashboard-test-token-7f3a';
const summary = {
  by: 'day',
  openings: [{ t: '2027-01-01', new: 3, returning: 5 }, { t: '2027-01-02', new: 7, returning: 2 },
             { t: '2027-01-03', new: 0, returning: 9 }],
  funnel: [{ level: 1, players: 10 }, { level: 2, players: 8 }, { level: 3, players: 4 }, { level: 4, players: 1 }],
  purchases: [{ level: 1, money: 4, video: 2 }, { level: 2, money: 6, video: 0 }, { level: 3, money: 1, video: 3 }],
  ads: { interstitial: { completed: 12, skipped: 5, failed: 1 }, rewarded: { completed: 9, skipped: 3, failed: 2 } },
  rating: [{ outcome: 'rated', count: 2 }, { outcome: 'later', count: 6 }, { outcome: 'never', count: 1 }],
};

// What each chart must hold: its category labels and each series' numbers, from the summary.
const expected = {
  openings: { labels: summary.openings.map((o) => o.t),
              series: { new: summary.openings.map((o) => o.new), returning: summary.openings.map((o) => o.returning) } },
  funnel: { labels: summary.funnel.map((f) => f.level), series: { players: summary.funnel.map((f) => f.players) } },
  purchases: { labels: summary.purchases.map((p) => p.level),
               series: { money: summary.purchases.map((p) => p.money), video: summary.purchases.map((p) => p.video) } },
  ads: { labels: ['completed', 'skipped', 'failed'],
         series: { interstitial: [12, 5, 1], rewarded: [9, 3, 2] } },
  rating: { labels: summary.rating.map((r) => r.outcome), series: { count: summary.rating.map((r) => r.count) } },
};

function startServer(program, file) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, [file, token], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) resolve({ child, port: Number(m[1]) });
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Failure(`dashboard_serve ended with ${code} before it listened`)));
  });
}

const allDrawn = (names) => names.every((n) => {
  const f = document.getElementById('chart-' + n);
  return f && f.getAttribute('data-drawn') === 'true' && f.hasAttribute('data-values');
});

// The share of each chart's plot canvas that is painted: a chart with its numbers shows something.
async function paintedShares(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('figure.chart')).map((f) => {
    const c = f.querySelector('canvas');
    if (!c) return [f.id, 0];
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let painted = 0;
    for (let i = 3; i < px.length; i += 4) if (px[i] > 0) painted++;
    return [f.id, painted / (px.length / 4)];
  }));
}

async function main() {
  const program = process.argv[2];
  check(program && fs.existsSync(program), `no dashboard_serve program at ${program}`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'sk-dashboard-'));
  const file = path.join(folder, 'summary.json');
  fs.writeFileSync(file, JSON.stringify(summary));
  const { child, port } = await startServer(program, file);
  const base = `http://127.0.0.1:${port}`;
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
    const context = await browser.newContext({ viewport: { width: 1200, height: 1400 } });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    // The refused token's 401 is the one failed load the test asks for.
    page.on('console', (m) => {
      if ((m.type() === 'error' || m.type() === 'warning') && !/status of 401/.test(m.text())) problems.push(m.text());
    });
    const asked = [];
    page.on('request', (r) => {
      if (new URL(r.url()).pathname === '/api/summary') asked.push({ url: r.url(), auth: r.headers().authorization });
    });

    const opened = await page.goto(base + '/dashboard');
    check(opened.status() === 200, `/dashboard answered ${opened.status()}`);
    const policy = opened.headers()['content-security-policy'];
    check(policy === "default-src 'self'", `the page's policy is ${policy}`);
    await page.waitForLoadState('networkidle');
    check(asked.length === 0, `without a token the page asked for the summary ${asked.length} times`);
    check(await page.evaluate(() => document.querySelectorAll('figure.chart[data-values]').length) === 0,
          'without a token a chart shows numbers');

    // A refused token: nothing drawn, said on the page, not kept.
    await page.fill('#token', 'wrong-token');
    await page.click('button[type=submit]');
    await waitFor(page, () => document.getElementById('status').className === 'error', null, 'the refusal');
    check(/refused/.test(await page.textContent('#status')), `a refused token shows "${await page.textContent('#status')}"`);
    check(await page.evaluate(() => sessionStorage.length) === 0, 'a refused token was kept');

    await page.fill('#token', token);
    await page.click('button[type=submit]');
    const names = Object.keys(expected);
    await waitFor(page, allDrawn, names, 'every chart to be drawn');
    const shown = await page.evaluate(() => window.dashboardCharts);
    for (const name of names) {
      const fromAttribute = JSON.parse(await page.getAttribute(`#chart-${name}`, 'data-values'));
      check(JSON.stringify(shown[name]) === JSON.stringify(expected[name]),
            `the ${name} chart holds ${JSON.stringify(shown[name])}, not ${JSON.stringify(expected[name])}`);
      check(JSON.stringify(fromAttribute) === JSON.stringify(expected[name]), `the ${name} chart's data-values differ`);
    }
    for (const [id, share] of await paintedShares(page))
      check(share > 0.01, `${id} paints ${(share * 100).toFixed(2)}% of its plot`);
    await page.screenshot({ path: path.join(folder, '..', 'sk-dashboard-test.png'), fullPage: true });

    const last = asked[asked.length - 1];
    check(last.auth === `Bearer ${token}`, `the summary was asked with Authorization "${last.auth}"`);
    check(asked.every((a) => !a.url.includes(token)) && !page.url().includes(token), 'the token shows in an address');
    check(/[?&]by=day(&|$)/.test(last.url), `the summary was asked as ${last.url}`);

    // The token lasts for the tab: a reload draws again; by hour asks by hour.
    const before = asked.length;
    await page.reload();
    await waitFor(page, allDrawn, names, 'the charts after a reload');
    check(asked.length === before + 1, `a reload asked ${asked.length - before} times`);
    await page.selectOption('#by', 'hour');
    await waitFor(page, (n) => window.performance.getEntriesByType('resource')
      .filter((e) => e.name.includes('by=hour')).length >= 1, before, 'the summary by hour');
    check(/[?&]by=hour(&|$)/.test(asked[asked.length - 1].url), `by hour asked ${asked[asked.length - 1].url}`);

    // Forgotten, it is gone: a reload asks for nothing.
    await page.click('#forget');
    const afterForget = asked.length;
    await page.reload();
    await page.waitForLoadState('networkidle');
    check(asked.length === afterForget, 'after "Forget the token" a reload asked for the summary');

    check(problems.length === 0, `the page reported: ${problems[0]}`);
    await context.close();
  } finally {
    if (browser) await browser.close();
    child.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('dashboard test passed');
}

main().catch((e) => {
  console.log('dashboard test failed: ' + (e instanceof Failure ? e.message : (e && e.stack) || e));
  process.exit(1);
});
