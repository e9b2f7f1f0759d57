// The dashboard end to end: the real server on a fresh SQLite file takes records posted as the game
// posts them, and the page in headless Chromium draws each chart with the numbers those records give,
// worked out here from what was posted. The summary is refused without the token, and the token never
// shows in an address. Prints one line with the reason on the first failure.
//   node dashboard_records_test.mjs STALLKEEPER_SERVER ROOT
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, Failure, waitFor } from './page_harness.mjs';


const token = 'records-test-token-c41e9b';
const livePath = '/appss/index.php/app/kv_data/add/';

// Players and what they do, in the order posted. The server orders records as they were stored, and a
// purchase's level is the player's latest level start before it, so the order matters.
//   opening: [player, openings so far on the device]; level: [player, status, level] with status
//   0 start, 1 finish, 2 resumed; buy: [player, code] (11, 12 money; 21, 22 video; 41 an ad customer,
//   a rewarded video but no purchase; 3 a plain level event); ad: [player, level]; rate: [player, stars].
const story = [
  ['opening', 'ann', 1], ['opening', 'ann', 2], ['opening', 'bob', 5], ['opening', 'bob', 6],
  ['opening', 'cat', 1], ['opening', 'dan', 3], ['opening', 'fay', 1],
  ['level', 'ann', 0, 1], ['buy', 'ann', 11], ['buy', 'ann', 21], ['level', 'ann', 1, 1],
  // Players play at once: a purchase goes by its own player's latest start, not anyone's.
  ['level', 'bob', 0, 1], ['level', 'ann', 0, 2], ['buy', 'bob', 11], ['level', 'bob', 1, 1],
  ['buy', 'dan', 11], // before any level start of dan's: the purchase's own level field (1) counts
  ['buy', 'ann', 12], ['buy', 'ann', 22], ['ad', 'ann', 2], ['buy', 'ann', 22],
  ['level', 'cat', 0, 1], ['level', 'cat', 2, 1], ['buy', 'cat', 12], ['buy', 'cat', 3],
  ['level', 'bob', 0, 2], ['buy', 'bob', 21], ['ad', 'bob', 2], ['level', 'ann', 1, 2],
  ['level', 'ann', 0, 3], ['buy', 'ann', 41], ['ad', 'ann', 3], ['level', 'dan', 0, 1],
  ['rate', 'ann', -1], ['rate', 'bob', 5], ['rate', 'cat', -2], ['rate', 'ann', 5], ['rate', 'dan', 3],
  ['rate', 'bob', -1],
];

function formOf(step, agreed) {
  const [kind, player] = step;
  const form = new URLSearchParams();
  const field = (name, value) => {
    form.append('names[]', name);
    form.append('values[]', String(value));
  };
  const table = { opening: 'pellinor_app_opening', level: 'pellinor_game_completed', buy: 'pellinor_game_playing',
                  ad: 'pellinor_ads_showing', rate: 'pellinor_rate_us' }[kind];
  form.append('tb', table);
  if (kind === 'level' || kind === 'buy') {
    field('extra_type', step[2]);
    // A level event carries the level; a purchase the level object's own field, always 1.
    field('extra_value', kind === 'level' ? step[3] : 1);
    field('extra_value2', 0);
    field('extra_info', 'GameTime: 12');
  } else if (kind === 'ad') {
    field('level_no', step[2]);
    field('ads_info', 'interstitial');
  } else if (kind === 'rate') {
    field('star_count', step[2]);
  }
  // Every record ends with the standard fields.
  field('vl_platform', 'Android');
  field('vl_user_local_id', player);
  field('vl_versiyon', 1);
  field('vl_user_device_date', '02.01.2027 10:00:00');
  field('vl_versiyon_ilk', 1);
  field('vl_user_other', 'Device Name:test;Device Type:Handheld;Device Model:test;');
  field('vl_acilis_sayisi', kind === 'opening' ? step[2] : 7);
  field('vl_acilis_gun_sayisi', 1);
  field('vl_language', 'English');
  form.append('kv[]', agreed[0]);
  form.append('kv[]', agreed[1]);
  return form.toString();
}

// What the records must give, from the story alone.
function expectedCharts(bucket) {
  const steps = (kind) => story.filter((s) => s[0] === kind);
  const openers = new Map();
  for (const [, player, count] of steps('opening')) openers.set(player, openers.get(player) || count === 1);
  const isNew = [...openers.values()];
  const players = new Map();
  const latestStart = new Map();
  const bought = new Map();
  for (const step of story) {
    if (step[0] === 'level') {
      const [, player, status, level] = step;
      if (!players.has(level)) players.set(level, new Set());
      players.get(level).add(player);
      if (status === 0 || status === 2) latestStart.set(step[1], level);
    } else if (step[0] === 'buy' && [11, 12, 21, 22].includes(step[2])) {
      const level = latestStart.get(step[1]) ?? 1;
      if (!bought.has(level)) bought.set(level, { money: 0, video: 0 });
      bought.get(level)[step[2] < 20 ? 'money' : 'video']++;
    }
  }
  const levels = [...players.keys()].sort((a, b) => a - b);
  const boughtLevels = [...bought.keys()].sort((a, b) => a - b);
  const stars = new Map();
  for (const [, , n] of steps('rate')) stars.set(n, (stars.get(n) || 0) + 1);
  const outcomes = [...stars.keys()].sort((a, b) => a - b);
  const outcome = (n) => (n === -2 ? 'never' : n === -1 ? 'later' : `like ${n}`);
  const rewarded = steps('buy').filter((s) => [21, 22, 41].includes(s[2])).length;
  return {
    charts: {
      openings: { labels: [bucket],
                  series: { new: [isNew.filter((n) => n).length], returning: [isNew.filter((n) => !n).length] } },
      funnel: { labels: levels, series: { players: levels.map((l) => players.get(l).size) } },
      purchases: { labels: boughtLevels, series: { money: boughtLevels.map((l) => bought.get(l).money),
                                                   video: boughtLevels.map((l) => bought.get(l).video) } },
      // How an interstitial ended, or a rewarded video that was skipped or failed, is never reported:
      // unknown, not none.
      ads: { labels: ['completed', 'skipped', 'failed'],
             series: { interstitial: [null, null, null], rewarded: [rewarded, null, null] } },
      rating: { labels: outcomes.map(outcome), series: { count: outcomes.map((n) => stars.get(n)) } },
    },
    adRequests: steps('ad').length,
  };
}

function startServer(program, db, settings) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ['--port', '0', '--db', db, '--settings', settings], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, STALLKEEPER_DASHBOARD_TOKEN: token },
    });
    let out = '';
    let log = '';
    child.stderr.on('data', (d) => (log += d));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ child, port: Number(m[1]), log: () => log });
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Failure(`the server ended with ${code} before it listened: ${log}`)));
  });
}

const allDrawn = (names) => names.every((n) => {
  const f = document.getElementById('chart-' + n);
  return f && f.getAttribute('data-drawn') === 'true' && f.hasAttribute('data-values');
});

// For each chart, how many pixels of its plot are painted in each series' own colour (the legend
// marker's): axes and grid alone paint a plot too, but not in a series' colour.
async function seriesPixels(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('figure.chart')).map((f) => {
    const c = f.querySelector('canvas');
    const markers = Array.from(f.querySelectorAll('.u-legend .u-series')).slice(1)
      .map((s) => getComputedStyle(s.querySelector('.u-marker')).borderColor);
    if (!c) return [f.id, markers.map(() => 0)];
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return [f.id, markers.map((colour) => {
      const [r, g, b] = colour.match(/\d+/g).map(Number);
      let n = 0;
      for (let i = 0; i < px.length; i += 4)
        if (px[i + 3] > 200 && Math.abs(px[i] - r) + Math.abs(px[i + 1] - g) + Math.abs(px[i + 2] - b) < 40) n++;
      return n;
    })];
  }));
}

// The UTC bucket the server files a record received now under.
function bucketNow(by) {
  const iso = new Date().toISOString();
  return by === 'hour' ? `${iso.slice(0, 10)} ${iso.slice(11, 13)}:00` : iso.slice(0, 10);
}

async function post(base, body) {
  const reply = await fetch(base + livePath, {
    method: 'POST', body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
  return { status: reply.status, text: await reply.text() };
}

// Posts the story; false when an hour ended meanwhile, so the records span two buckets.
async function postStory(base, agreed) {
  const hour = bucketNow('hour');
  for (const step of story) {
    const reply = await post(base, formOf(step, agreed));
    check(reply.status === 200, `posting ${JSON.stringify(step)} was answered ${reply.status} ${reply.text}`);
  }
  // Records the server refuses count nowhere: wrong agreed values, and an unknown table.
  const wrong = await post(base, formOf(['rate', 'eve', 4], [agreed[0], '1']));
  check(wrong.status === 403, `a rating with wrong agreed values was answered ${wrong.status}`);
  const unknown = await post(base, formOf(['rate', 'eve', 4], agreed).replace('pellinor_rate_us', 'pellinor_other'));
  check(unknown.status === 400, `a record of an unknown table was answered ${unknown.status}`);
  return bucketNow('hour') === hour;
}

async function summaryStatus(base, address, headers) {
  return (await fetch(base + address, { headers })).status;
}

async function checkPage(browser, base, expected) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 1500 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text());
  });
  const addresses = [];
  page.on('request', (r) => addresses.push(r.url()));
  const asked = [];
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/api/summary') asked.push(r.headers().authorization);
  });

  const opened = await page.goto(base + '/dashboard');
  check(opened.status() === 200, `/dashboard answered ${opened.status()}`);
  await page.fill('#token', token);
  await page.click('button[type=submit]');
  const names = Object.keys(expected.day.charts);
  for (const by of ['day', 'hour']) {
    if (by === 'hour') {
      await page.evaluate(() => document.getElementById('chart-openings').removeAttribute('data-drawn'));
      await page.selectOption('#by', 'hour');
      await waitFor(page, (b) => document.getElementById('status').textContent.startsWith('By ' + b), by,
                    'the summary by hour');
    }
    await waitFor(page, allDrawn, names, `every chart to be drawn by ${by}`);
    const shown = await page.evaluate(() => window.dashboardCharts);
    for (const name of names) {
      const want = JSON.stringify(expected[by].charts[name]);
      check(JSON.stringify(shown[name]) === want, `by ${by} the ${name} chart holds ${JSON.stringify(shown[name])}, not ${want}`);
      const attribute = await page.getAttribute(`#chart-${name}`, 'data-values');
      check(attribute === want, `by ${by} the ${name} chart's data-values are ${attribute}, not ${want}`);
    }
    const requests = await page.getAttribute('#ad-requests', 'data-value');
    check(Number(requests) === expected[by].adRequests, `the page shows ${requests} ad requests, not ${expected[by].adRequests}`);
    // Each series with a count above 0 shows in its colour; one with none or only unknowns does not.
    for (const [id, pixels] of await seriesPixels(page)) {
      const want = expected[by].charts[id.replace('chart-', '')];
      Object.entries(want.series).forEach(([label, values], i) => {
        const shows = values.some((v) => v > 0);
        check(shows ? pixels[i] >= 5 : pixels[i] === 0,
              `by ${by} ${id} paints ${pixels[i]} pixels of ${label}, whose numbers are ${JSON.stringify(values)}`);
      });
    }
  }
  await page.screenshot({ path: path.join(os.tmpdir(), 'sk-dashboard-records-test.png'), fullPage: true });

  check(asked.length >= 2 && asked.every((a) => a === `Bearer ${token}`), `the summary was asked with ${asked}`);
  check(addresses.length > 0 && addresses.every((a) => !a.includes(token)) && !page.url().includes(token),
        'the token shows in a requested address');
  check(problems.length === 0, `the page reported: ${problems[0]}`);
  await context.close();
}

async function attempt(program, root, browser) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'sk-dashboard-records-'));
  const settingsFile = path.join(root, 'config', 'settings.json');
  const agreed = JSON.parse(fs.readFileSync(settingsFile, 'utf8')).formValues;
  const server = await startServer(program, path.join(folder, 'records.db'), settingsFile);
  const base = `http://127.0.0.1:${server.port}`;
  try {
    const day = bucketNow('day');
    const hour = bucketNow('hour');
    if (!(await postStory(base, agreed))) return false;
    check(await summaryStatus(base, '/api/summary', {}) === 401, 'the summary without a token was not refused with 401');
    check(await summaryStatus(base, '/api/summary', { Authorization: 'Bearer nope' }) === 403,
          'the summary with a wrong token was not refused with 403');
    check(await summaryStatus(base, `/api/summary?token=${token}`, {}) === 400,
          'the summary with the token in its address was not refused with 400');
    await checkPage(browser, base, { day: expectedCharts(day), hour: expectedCharts(hour) });
    check(!server.log().includes(token), 'the server logged the token');
    return true;
  } finally {
    server.child.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

async function main() {
  const [program, root] = process.argv.slice(2);
  check(program && fs.existsSync(program), `no server program at ${program}`);
  check(root && fs.existsSync(path.join(root, 'config', 'settings.json')), `no settings under ${root}`);
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  try {
    // Records posted across the turn of an hour fall in two buckets: once more on a fresh file.
    if (!(await attempt(program, root, browser)))
      check(await attempt(program, root, browser), 'the records spanned two hours twice');
  } finally {
    await browser.close();
  }
  console.log('dashboard records test passed');
}

main().catch((e) => {
  console.log('dashboard records test failed: ' + (e instanceof Failure ? e.message : (e && e.stack) || e));
  process.exit(1);
});
