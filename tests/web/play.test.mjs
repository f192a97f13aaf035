// The browser build in headless Chromium with a phone's screen: the page boots, a tap unlocks the
// sound, the song is played with real touches on its tiles with no miss, a touch on an empty lane
// is a miss, the late fonts and piano notes arrive, the held-key pitch stage works, a text field
// takes typing through the phone keyboard's hidden input (and ends its editing when the keyboard is
// put away), the cloud backend and the score server answer the page from other origins, and a reload
// keeps what was stored and downloads nothing twice. Prints the figures (bytes before the first
// frame, first frame, frame times, audio underruns) as one JSON line.
//
// The page is served as http://game.test (mapped to the content server's free port), one of the
// origins scripts/test.sh lets call its cloud backend; the settings the page reads (settings.json)
// name that backend ($TILES_CLOUD_URL, ..._APP_ID, ..._CLIENT_KEY, as in cloud.env) and a score
// server of the test's own. Without $TILES_CLOUD_URL the cloud half is skipped.
//
// usage: node play.test.mjs [--site DIR] [--tiles PATH] [--score-server PATH] [--seconds S] [--shots DIR]
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const site = arg('--site', path.join(repo, 'build/web/site'));
const tilesBin = arg('--tiles', path.join(repo, 'build/release/tiles'));
const scoreBin = arg('--score-server', path.join(repo, 'build/release/server/score/tiles-score-server'));
const PAGE_ORIGIN = 'http://game.test';
const seconds = Number(arg('--seconds', '20'));
const shots = arg('--shots', path.join(repo, 'build/web/shots'));
const SONG_PATH = '/content/data/Songs/148OdetoJoyBeethoven.mp3';
// CSS px of the play button on the song list's second row (Hot tab): a song with its recording.
const SONG_PLAY = { x: 328, y: 455 };
const LATE_PATHS = ['/fonts/wqy-microhei.ttc', '/fonts/DejaVuSans-Bold.ttf', '/piano/60.ogg'];
mkdirSync(shots, { recursive: true });

function fail(message) {
  throw new Error(message);
}

// The content server on a free port; resolves with its address once it prints it.
function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(tilesBin, ['serve', site, '--port', '0', '--json'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const line = out.split('\n')[0];
      if (out.includes('\n')) resolve({ child, url: JSON.parse(line).url });
    });
    child.on('exit', (code) => reject(new Error(`tiles serve ended with ${code}`)));
  });
}

// The score server on a free port, with a throw-away database and today's challenge.
function startScoreServer(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(scoreBin, ['--db', path.join(dir, 'scores.sqlite'), '--port', '0', '--bind', '127.0.0.1',
      '--challenge-song', '148', '--allow-origin', PAGE_ORIGIN], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stderr.on('data', (d) => { err += d; });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (\d+)/.exec(out);
      if (m) resolve({ child, url: `http://127.0.0.1:${m[1]}` });
    });
    child.on('exit', (code) => reject(new Error(`tiles-score-server ended with ${code}: ${err}`)));
  });
}

const state = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._tiles_test_state())));
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

async function until(page, what, predicate, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await state(page).catch(() => null);
    if (s && predicate(s)) return s;
    if (Date.now() > end) fail(`timed out waiting for ${what}: ${JSON.stringify(s)}`);
    await page.waitForTimeout(20);
  }
}

// Touches every tile as it comes down: the lowest untapped one first, inside its own rectangle.
async function playFor(page, ms, height) {
  const lastTap = [0, 0, 0, 0];
  const end = Date.now() + ms;
  let taps = 0;
  while (Date.now() < end) {
    const s = await state(page);
    if (s.misses > 0) fail(`missed a tile after ${taps} taps: ${JSON.stringify(s)}`);
    const due = s.tiles.filter((t) => t.bottom > height * 0.45).sort((a, b) => b.bottom - a.bottom);
    for (const t of due) {
      if (Date.now() - lastTap[t.lane] < 80) continue;  // the last touch there is still on its way
      const y = Math.max(Math.max(t.top, 0) + 4, Math.min(t.bottom - 12, height - 4));
      await page.touchscreen.tap(t.x, y);
      lastTap[t.lane] = Date.now();
      ++taps;
    }
    await page.waitForTimeout(8);
  }
  return taps;
}

const { child: server, url: serverUrl } = await startServer();
const scratch = mkdtempSync(path.join(os.tmpdir(), 'tiles-web-'));
const { child: scoreServer, url: scoreUrl } = await startScoreServer(scratch);
const cloud = process.env.TILES_CLOUD_URL ? {
  TILES_CLOUD_URL: process.env.TILES_CLOUD_URL,
  TILES_CLOUD_APP_ID: process.env.TILES_CLOUD_APP_ID,
  TILES_CLOUD_CLIENT_KEY: process.env.TILES_CLOUD_CLIENT_KEY,
} : null;
if (!cloud) console.log('browser test: no cloud backend ($TILES_CLOUD_URL unset): the cloud call is skipped');
const settingsFile = path.join(site, 'settings.json');
writeFileSync(settingsFile, JSON.stringify({ ...cloud, TILES_CLOUD_TIMEOUT: 10, TILES_SCORE_SERVER_URL: scoreUrl }));
const url = PAGE_ORIGIN;
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required',
    `--host-resolver-rules=MAP game.test ${new URL(serverUrl).host}`],
});
const figures = {};
try {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  const logLines = [];
  page.on('console', (m) => { logLines.push(m.text().slice(0, 300)); if (logLines.length > 200) logLines.shift(); });
  page.on('pageerror', (e) => errors.push(String(e)));
  if (process.env.TILES_WEB_LOG) page.on('console', (m) => console.log('page:', m.text().slice(0, 200)));
  page.on('console', (m) => { if (m.type() === 'error' && !m.text().startsWith('Failed to load')) errors.push(m.text()); });
  page.on('response', (r) => { if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) errors.push(`${r.status()} ${r.url()}`); });

  // The first screen: the tutorial's song on a first start, the song list afterwards.
  const boot = async () => {
    const navStart = Date.now();
    await page.waitForFunction(() => window.Module && Module.firstFrameMs > 0, null, { timeout: 30000 });
    const s = await until(page, 'the first screen', (q) => q.ready, 5000);
    return { state: s, ms: Math.round(await page.evaluate(() => Module.firstFrameMs)), wallMs: Date.now() - navStart };
  };
  await page.goto(url + '/');
  const first = await boot();
  figures.firstStartScreen = first.state.screen;
  figures.firstScreenMs = first.ms;
  // What the page waited for: every response that ended before the first frame (transfer sizes are
  // the bytes on the wire, gzipped where the server gzips).
  const waited = await page.evaluate(() => {
    const all = [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')];
    return all.filter((e) => e && e.responseEnd <= Module.firstFrameAt)
      .map((e) => ({ name: new URL(e.name).pathname, wire: e.transferSize, raw: e.decodedBodySize }));
  });
  const kb = (n) => Math.round(n / 1024);
  figures.beforeFirstFrameKB = {
    wire: kb(waited.reduce((a, e) => a + e.wire, 0)),
    raw: kb(waited.reduce((a, e) => a + e.raw, 0)),
    files: Object.fromEntries(waited.map((e) => [e.name, [kb(e.raw), kb(e.wire)]])),
  };
  if (figures.beforeFirstFrameKB.wire > 3 * 1024) fail(`${figures.beforeFirstFrameKB.wire} KB before the first frame`);
  const booted = first.state;
  if (booted.screen !== 'GamePlay') fail(`a first start opens ${booted.screen}, not the tutorial's song`);
  if (booted.pixelRatio !== 2) fail(`pixel ratio ${booted.pixelRatio}, want 2 (3 capped)`);
  if (booted.width !== 780 || booted.height !== 1688) fail(`canvas ${booted.width}x${booted.height}`);
  await page.screenshot({ path: path.join(shots, '1-tap-to-start.png') });

  // The overlay's tap unlocks the sound and leaves the play screen with its start tile.
  await page.touchscreen.tap(195, 422);
  await page.waitForFunction(() => document.getElementById('overlay').classList.contains('gone'));
  const ready = await until(page, 'the start tile', (s) => s.start, 10000);
  await page.screenshot({ path: path.join(shots, '2-start-tile.png') });
  await page.touchscreen.tap(ready.start.x, ready.start.y);
  await until(page, 'the song to start', (s) => s.state === 'Playing' || s.state === 'Ready', 5000);
  await page.evaluate(() => UTF8ToString(Module._tiles_test_frame_times()));  // forget the boot

  const taps = await playFor(page, seconds * 1000, 844);
  const played = await state(page);
  figures.drawCalls = played.drawCalls;
  figures.quads = played.quads;
  figures.overdraw = +played.overdraw.toFixed(2);
  await page.screenshot({ path: path.join(shots, '3-playing.png') });
  if (played.misses !== 0) fail(`misses: ${played.misses}`);
  if (played.state !== 'Playing') fail(`state after ${seconds} s: ${played.state}`);
  if (played.tapped < seconds) fail(`only ${played.tapped} tiles tapped in ${seconds} s`);
  const frames = JSON.parse(await page.evaluate(() => UTF8ToString(Module._tiles_test_frame_times())));
  frames.sort((a, b) => a - b);
  Object.assign(figures, {
    tapsSent: taps,
    tilesTapped: played.tapped,
    frames: frames.length,
    fps: +(frames.length / seconds).toFixed(1),
    frameMsMedian: +percentile(frames, 0.5).toFixed(2),
    frameMsP99: +percentile(frames, 0.99).toFixed(2),
    audioUnderruns: played.underruns,
    audioBuffers: played.audioBuffers,
    audioSeconds: +played.audioSeconds.toFixed(1),
  });

  // A touch on an empty lane is a wrong tap: the game counts a miss, stops the song and moves on
  // to the continue screen where there is one, else to the result.
  const now = await state(page);
  const y = 844 * 0.7;
  const lane = [0, 1, 2, 3].find((l) => !now.tiles.some((t) => t.lane === l && t.top - 40 <= y && t.bottom + 40 >= y));
  await page.touchscreen.tap((lane + 0.5) * (390 / 4), y);
  const wrong = await until(page, 'the wrong tap to count', (s) => s.misses === 1, 3000);
  await page.screenshot({ path: path.join(shots, '4-wrong-tap.png') });
  if (wrong.state === 'Playing') fail('the song goes on after a wrong tap');
  // The continue screen comes up a second later; once its countdown has run out a tap beside its
  // buttons gives up, and the result follows.
  await page.waitForTimeout(2500);
  await page.screenshot({ path: path.join(shots, '5-continue.png') });
  for (let i = 0; i < 20 && (await state(page)).screen !== 'Result'; ++i) {
    await page.waitForTimeout(1000);
    if ((await state(page)).screen === 'GamePlay') await page.touchscreen.tap(195, 60);
  }
  await until(page, 'the result', (s) => s.screen === 'Result' && !s.loading, 15000);
  await page.waitForTimeout(400);  // the transition settles
  await page.screenshot({ path: path.join(shots, '6-result.png') });

  // What came after the first frame: the bold and CJK faces, the 88 piano notes.
  const late = await until(page, 'the late fonts and piano', (s) => s.lateFonts !== 'fetching' && s.piano.ready, 30000);
  if (late.lateFonts !== 'ready') fail(`late fonts: ${late.lateFonts}`);
  if (late.piano.fetched !== 88 || late.piano.failed !== 0) fail(`piano: ${JSON.stringify(late.piano)}`);

  // The held-key speed-up keeps the key: a 440 Hz tone comes out at the asked ratio.
  figures.pitchHz = {};
  for (const ratio of [1, 0.8, 0.6]) {
    const hz = await page.evaluate((r) => Module._tiles_test_pitch(r), ratio);
    figures.pitchHz[ratio] = +hz.toFixed(1);
    if (Math.abs(hz - 440 * ratio) > 3) fail(`pitch stage at ${ratio}: ${hz.toFixed(1)} Hz`);
  }

  // The cloud backend and the score server answer the page across origins, through the game's own
  // clients: the leaderboard's global ranking, and a challenge score posted and read back.
  const online = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._tiles_test_online())));
  const waitOnline = async (what, ask, predicate, timeoutMs) => {
    const end = Date.now() + timeoutMs;
    for (;;) {
      if (ask) await page.evaluate(ask);
      const o = await online();
      if (predicate(o)) return o;
      if (Date.now() > end) {
        fail(`timed out waiting for ${what}: ${JSON.stringify(o)}\n` +
          logLines.filter((l) => /cloud|challenge|HTTP|error/i.test(l)).slice(-10).join('\n'));
      }
      await page.waitForTimeout(100);
    }
  };
  const before = await online();
  if (before.scoreServer !== scoreUrl + '/') fail(`the page's score server is ${before.scoreServer}, not ${scoreUrl}/`);
  if (!before.cloudClient) fail('no cloud client in the page');
  if (new URL(scoreUrl).origin === PAGE_ORIGIN) fail('the score server shares the page\'s origin');
  const onlineStart = Date.now();
  if (cloud) {
    await page.evaluate(() => Module._tiles_test_ask_ranking());
    const ranked = await waitOnline('the cloud ranking', null, (o) => o.ranking, 10000);
    figures.cloudRanking = { ...ranked.ranking, ms: Date.now() - onlineStart };
  }
  await page.evaluate(() => Module._tiles_test_post_score(4321));
  const posted = await waitOnline('the posted score in the challenge table', () => Module._tiles_test_ask_challenge(),
    (o) => o.challenge && JSON.parse(o.challenge).data.some((e) => e.id === o.device && e.score === 4321), 10000);
  const table = JSON.parse(posted.challenge);
  figures.challenge = { song: table.song, entries: table.data.length, ms: Date.now() - onlineStart };

  // A tap on a text field opens the keyboard (the hidden input takes focus); what is typed there,
  // IME text and deletions included, shows in the field; Enter ends editing and closes it.
  const field = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._tiles_test_text_field())));
  await field();
  await page.waitForTimeout(100);
  await page.touchscreen.tap(195, 422);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'tiles-text-input',
    null, { timeout: 3000 });
  if (!(await field()).focused) fail('the field is not being edited after a tap');
  await page.keyboard.type('Ann');
  await page.keyboard.insertText(' 東京');  // as an IME hands over a word
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._tiles_test_text_field())).text === 'Ann 東',
    null, { timeout: 3000 }).catch(async () => fail(`field text: ${JSON.stringify(await field())}`));
  await page.waitForTimeout(300);  // the CJK face is drawn on the next frame
  await page.screenshot({ path: path.join(shots, '5-text-field.png') });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement === null || document.activeElement.id !== 'tiles-text-input',
    null, { timeout: 3000 });
  const typed = await field();
  if (typed.focused || typed.text !== 'Ann 東') fail(`after Enter: ${JSON.stringify(typed)}`);
  // Putting the keyboard away without Enter (the hidden input loses its focus) ends editing too,
  // keeping what was typed; later keys no longer reach the field.
  await page.touchscreen.tap(195, 422);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'tiles-text-input',
    null, { timeout: 3000 });
  await page.keyboard.type('a');
  await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._tiles_test_text_field())).text === 'Ann 東a',
    null, { timeout: 3000 }).catch(async () => fail(`field text: ${JSON.stringify(await field())}`));
  await page.evaluate(() => document.getElementById('tiles-text-input').blur());
  await page.waitForFunction(() => !JSON.parse(UTF8ToString(Module._tiles_test_text_field())).focused,
    null, { timeout: 3000 }).catch(async () => fail(`after the keyboard went away: ${JSON.stringify(await field())}`));
  await page.keyboard.type('b');
  await page.waitForTimeout(100);
  const dismissed = await field();
  if (dismissed.text !== 'Ann 東a') fail(`after the keyboard went away: ${JSON.stringify(dismissed)}`);

  // Stored preferences and the downloaded song outlive a reload.
  const syncs = await page.evaluate(() => Module._tiles_storage_syncs());
  await page.evaluate(() => Module.ccall('tiles_test_set_pref', null, ['string', 'string'], ['WEB_TEST', 'kept']));
  await page.waitForFunction((n) => Module._tiles_storage_syncs() > n, syncs, { timeout: 5000 });
  await page.reload();
  const second = await boot();
  // The profile remembers the tutorial: the song list comes first now.
  if (second.state.screen !== 'Songlist') fail(`after a reload the game opens ${second.state.screen}`);
  figures.navToSongListMs = second.ms;
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(shots, '7-songlist.png') });
  const pref = await page.evaluate(() => Module.ccall('tiles_test_get_pref', 'string', ['string'], ['WEB_TEST']));
  if (pref !== 'kept') fail(`stored preference after reload: "${pref}"`);
  const again = await until(page, 'the stored piano', (s) => s.ready && s.piano.ready && s.lateFonts !== 'fetching', 10000);
  if (again.piano.fetched !== 0 || again.lateFonts !== 'ready') fail(`after reload: ${JSON.stringify(again)}`);
  const log = await (await fetch(serverUrl + '/_control/requests')).json();
  for (const p of LATE_PATHS) {
    const n = log.filter((q) => q === p).length;
    if (n !== 1) fail(`${p} was downloaded ${n} times`);
  }
  // A tap on the second row's play button plays its song.
  await page.touchscreen.tap(195, 422);  // the overlay first
  await page.waitForFunction(() => document.getElementById('overlay').classList.contains('gone'));
  await page.touchscreen.tap(SONG_PLAY.x, SONG_PLAY.y);
  const listed = await until(page, 'a song from the list', (s) => s.screen === 'GamePlay' && s.start, 20000);
  await page.touchscreen.tap(listed.start.x, listed.start.y);
  await until(page, 'the listed song to start', (s) => s.state === 'Playing' || s.state === 'Ready', 5000);
  await playFor(page, 3000, 844);
  if (errors.length) fail('page errors: ' + errors.join('\n'));
  console.log(JSON.stringify(figures));
  console.log('browser test: ok');
} finally {
  await browser.close();
  server.kill('SIGTERM');
  scoreServer.kill('SIGTERM');
  rmSync(settingsFile, { force: true });
  rmSync(scratch, { recursive: true, force: true });
}
