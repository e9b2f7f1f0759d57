// The browser build's sound and vibration, in headless Chromium on a phone-sized touch screen (the
// page's record of what it played and vibrated: window.stallkeeperSounds, window.stallkeeperVibrations).
// The audio context is made only after the first drawn frame; nothing is heard before the first touch,
// and that touch's own sound (selecting a customer) is heard once the context runs. A purchase, a
// rewarded video's reward and a refused tap vibrate, and nothing vibrates with the player's vibration
// switch off. Prints one line with the reason on the first failure.
import { check, driverOf, openGame, phone, playingAndShown, runPageTest, touch, waitFor } from './page_harness.mjs';

const heard = (page) => page.evaluate(() => window.stallkeeperSounds.map((s) => s.name));
const felt = (page) => page.evaluate(() => window.stallkeeperVibrations.map((v) => v.what));

function editStoredRecord(page, key, member, value) {
  return page.evaluate(([k, m, v]) => {
    const raw = localStorage.getItem('stallkeeper:' + k);
    const record = raw === null ? {} : JSON.parse(JSON.parse(raw));
    record[m] = v;
    localStorage.setItem('stallkeeper:' + k, JSON.stringify(JSON.stringify(record)));
  }, [key, member, value]);
}

// The first stall on sale that `fits` accepts, or undefined.
const stallOnSale = (s, fits) => s.stalls.find((t) => t.state === 1 && fits(t));

async function testSoundAndVibration(browser, base, report) {
  const context = await browser.newContext({ viewport: { width: phone.width, height: phone.height },
                                             deviceScaleFactor: phone.ratio, hasTouch: true, isMobile: true });
  await context.route((url) => url.origin !== base, (route) => route.abort());
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  try {
    const url = base + '/?test&seed=7';
    await openGame(page, () => page.goto(url));
    const game = driverOf(page);
    check(playingAndShown(await game.waitUntil(playingAndShown, 5, 0.1)), 'the level does not play');
    // Money for one stall, videos on offer and every stall of level 1 on sale, from the next start.
    await editStoredRecord(page, 'lastLevel', 'moneyTotal', 100);
    await editStoredRecord(page, 'lastLevel', 'toiletOpenType', [2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]);
    await editStoredRecord(page, 'gameStrAds', 'isRewardedVideo', 1);
    await openGame(page, () => page.reload());

    let s = await game.waitUntil(playingAndShown, 5, 0.1);
    check(playingAndShown(s), 'the level does not play after the reload');
    check(s.sound.effects && s.sound.music && s.sound.musicPlaying, `the game's sound: ${JSON.stringify(s.sound)}`);
    await waitFor(page, () => window.stallkeeperAudioMade, null, 'the audio context to be made', 5000);
    const made = await page.evaluate(() => window.stallkeeperAudioMade);
    check(made.frames >= 1, `the audio context was made before the first drawn frame (${made.frames} frames)`);
    await page.waitForTimeout(300);
    check((await heard(page)).length === 0, `heard before the first touch: ${await heard(page)}`);
    check(await page.evaluate(() => window.stallkeeperAudio.state()) !== 'running',
          'the audio context runs before the first touch');

    // The first touch selects a customer: its sound is heard once the context runs.
    s = await game.waitUntil((st) => st.spots[0].ready, 40);
    check(s.spots[0].ready, 'no customer came to spot 0');
    await touch(page, game, 'spot 0');
    await waitFor(page, () => window.stallkeeperSounds.some((x) => x.name === 'select'), null,
                  'the select sound after the first touch', 5000);
    const first = await heard(page);
    check(first[0] === 'select' || first[0] === 'music', `the first sounds heard: ${first}`);
    check(first.includes('music'), `the music is not heard after the first touch: ${first}`);
    check(await page.evaluate(() => window.stallkeeperAudio.state()) === 'running', 'the audio context does not run');

    // A price beyond the money: refused.
    s = await game.state();
    const dear = stallOnSale(s, (t) => t.kind !== 2 && t.price > s.money);
    check(dear, 'no stall on sale costs more than the money');
    await touch(page, game, `stall ${dear.index} price`);
    // One within it: bought.
    const cheap = stallOnSale(s, (t) => t.kind !== 2 && t.price <= s.money);
    check(cheap, `no stall on sale costs ${s.money} or less`);
    await touch(page, game, `stall ${cheap.index} price`);
    check((await game.state()).stalls[cheap.index].state === 2, `stall ${cheap.index} was not bought`);
    // A video watched to the end: rewarded.
    const video = stallOnSale(await game.state(), (t) => t.kind === 2);
    check(video, 'no stall on sale for a video only');
    await game.command('wait 1.2');
    await touch(page, game, `stall ${video.index} video`);
    check((await game.state()).ads.showing === 'rewarded', 'the rewarded video does not show');
    await game.command('ad complete');
    await game.command('wait 0.05');
    check((await game.state()).stalls[video.index].state === 2, `stall ${video.index} did not open by its video`);

    const vibrations = await felt(page);
    for (const what of ['error', 'purchase', 'reward'])
      check(vibrations.includes(what), `no "${what}" vibration: ${vibrations}`);
    const sounds = await heard(page);
    for (const name of ['buzz', 'purchase', 'reward'])
      check(sounds.includes(name), `no "${name}" sound: ${sounds}`);

    // The vibration switch off: a refused tap still sounds, nothing vibrates.
    await editStoredRecord(page, 'gameStr', 'isVibration', false);
    await openGame(page, () => page.reload());
    s = await game.waitUntil(playingAndShown, 5, 0.1);
    check(s.sound.effects === true, 'the sound went off with the vibrations');
    await touch(page, game, 'stall 0');
    await waitFor(page, () => window.stallkeeperSounds.some((x) => x.name === 'buzz'), null,
                  'the refused tap\'s sound', 5000);
    check((await felt(page)).length === 0, `vibrations with the switch off: ${await felt(page)}`);

    check(pageErrors.length === 0, `the page threw: ${pageErrors[0]}`);
    report.push(`audio context made after ${made.frames} drawn frame(s) in ${made.ms.toFixed(1)} ms; heard ${sounds.length} sounds, ` +
                `felt ${vibrations.length} vibrations`);
  } finally {
    await context.close();
  }
}

runPageTest('sound', async (browser, base) => {
  const report = [];
  await testSoundAndVibration(browser, base, report);
  for (const line of report) console.log('web sound: ' + line);
});
