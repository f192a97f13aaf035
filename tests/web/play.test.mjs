// The browser build in headless Chromium with a phone's screen: the page boots, a tap unlocks the
// sound, the song is played with real touches on its tiles with no miss, a touch on an empty lane
// is a miss, the late fonts and piano notes arrive, the held-key pitch stage works, a text field
// takes typing through the phone keyboard's hidden input (and ends its editing when the keyboard is
// put away), the cloud backend and the score server answer the page from other origins, and a reload
// keeps what was stored and downloads nothing twice. Prints the figures (bytes before the first
// frame, first frame, frame times, audio underruns, the song clock against the played sound) as one
// JSON line.
//
// The page is served as http://game.test (mapped to the content server's free port), one of the
// origins scripts/test.sh lets call its cloud backend; the settings the page reads (settings.json)
// name that backend ($TILES_CLOUD_URL, ..._APP_ID, ..._CLIENT_KEY, as in cloud.env) and a score
// server of the test's own. Without $TILES_CLOUD_URL the cloud half is skipped.
//
// usage: node play.test.mjs [--site DIR] [--tiles PATH] [--score-server PATH] [--seconds S] [--shots DIR]
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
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

// Every child the test starts, stopped however the test ends: a failure, an exception before the
// browser is up, or a signal.
const children = new Set();
function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  child.on('error', () => { if (!child.pid) children.delete(child); });  // it never started
  return child;
}
async function stopChildren() {
  const running = [...children].filter((child) => child.exitCode === null && child.signalCode === null);
  await Promise.all(running.map((child) => new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 3000).unref();
  })));
}
process.on('exit', () => { for (const child of children) child.kill('SIGKILL'); });
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    for (const child of children) child.kill('SIGTERM');
    process.exit(1);
  });
}

// Resolves with what `ready` makes of the child's output; rejects when the child cannot start or ends
// first, or is not ready within 15 s.
function startChild(name, file, args, ready) {
  return new Promise((resolve, reject) => {
    const child = track(spawn(file, args, { stdio: ['ignore', 'pipe', 'pipe'] }));
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error(`${name} did not start within 15 s: ${err}`)), 15000);
    const settle = (f, v) => { clearTimeout(timer); f(v); };
    child.stderr.on('data', (d) => { err = (err + d).slice(-4000); });
    child.stdout.on('data', (d) => {
      out += d;
      const url = ready(out);
      if (url) settle(resolve, url);
    });
    child.on('error', (e) => settle(reject, new Error(`${name}: ${e.message}`)));
    child.on('exit', (code) => settle(reject, new Error(`${name} ended with ${code}: ${err}`)));
  });
}

// The content server on a free port; its address once it prints it.
const startServer = () => startChild('tiles serve', tilesBin, ['serve', site, '--port', '0', '--json'],
  (out) => out.includes('\n') && JSON.parse(out.split('\n')[0]).url);

// The score server on a free port, with a throw-away database and today's challenge.
const startScoreServer = (dir) => startChild('tiles-score-server', scoreBin, ['--db', path.join(dir, 'scores.sqlite'),
  '--port', '0', '--bind', '127.0.0.1', '--challenge-song', '148', '--allow-origin', PAGE_ORIGIN],
(out) => { const m = /listening on (\d+)/.exec(out); return m && `http://127.0.0.1:${m[1]}`; });

// Answers that break a request's bounds, for the page's own transport: endless, silent, stalling
// after a few bytes, or a small gzip that unpacks to 1 MB; /small stays within them. Records each
// request by its address and whether its connection went away before the answer ended.
async function startProbeServer() {
  const seen = new Map();
  const packed = zlib.gzipSync(Buffer.alloc(1 << 20));
  const server = http.createServer((req, res) => {
    const entry = { sent: 0, cut: false };
    seen.set(req.url, entry);
    res.on('close', () => { entry.cut = !res.writableFinished; });
    const head = { 'Access-Control-Allow-Origin': PAGE_ORIGIN, 'Content-Type': 'application/octet-stream' };
    const route = new URL(req.url, 'http://probe').pathname;
    if (route === '/endless') {
      res.writeHead(200, head);
      const piece = Buffer.alloc(64 * 1024, 120);
      const pump = () => {
        while (!res.destroyed) {
          entry.sent += piece.length;
          if (!res.write(piece)) return res.once('drain', pump);
        }
      };
      pump();
    } else if (route === '/stall') {
      res.writeHead(200, { ...head, 'Content-Length': 1 << 20 });
      res.write(Buffer.alloc(1024));
      entry.sent = 1024;
    } else if (route === '/packed') {
      res.writeHead(200, { ...head, 'Content-Encoding': 'gzip', 'Content-Length': packed.length });
      res.end(packed);
    } else if (route === '/small') {
      res.writeHead(200, head);
      res.end(Buffer.alloc(1000));
    } else if (route !== '/silent') {
      res.writeHead(404, head);
      res.end();
    }
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    seen,
    close: () => { server.closeAllConnections(); server.close(); },
  };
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

const scratch = mkdtempSync(path.join(os.tmpdir(), 'tiles-web-'));
const settingsFile = path.join(site, 'settings.json');
const figures = {};
let browser = null;
let probe = null;
try {
  const serverUrl = await startServer();
  const scoreUrl = await startScoreServer(scratch);
  probe = await startProbeServer();
  const cloud = process.env.TILES_CLOUD_URL ? {
    TILES_CLOUD_URL: process.env.TILES_CLOUD_URL,
    TILES_CLOUD_APP_ID: process.env.TILES_CLOUD_APP_ID,
    TILES_CLOUD_CLIENT_KEY: process.env.TILES_CLOUD_CLIENT_KEY,
  } : null;
  if (!cloud) console.log('browser test: no cloud backend ($TILES_CLOUD_URL unset): the cloud call is skipped');
  writeFileSync(settingsFile, JSON.stringify({ ...cloud, TILES_CLOUD_TIMEOUT: 10, TILES_SCORE_SERVER_URL: scoreUrl }));
  const url = PAGE_ORIGIN;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required',
      `--host-resolver-rules=MAP game.test ${new URL(serverUrl).host}`],
  });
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

  // The build's deployment settings reach the page's code as they reach the desktop build's.
  const desktop = Object.fromEntries(readFileSync(path.join(path.dirname(tilesBin), 'CMakeCache.txt'), 'utf8')
    .split('\n').map((l) => /^(TILES_\w+):\w+=(.*)$/.exec(l)).filter(Boolean).map((m) => [m[1], m[2]]));
  const built = await page.evaluate((u) => JSON.parse(UTF8ToString(
    Module.ccall('tiles_test_build_settings', 'number', ['string'], [u]))), desktop.TILES_CONTENT_URL + '/data/x.mid');
  const want = {
    graphUrl: desktop.TILES_GRAPH_URL.replace(/\/+$/, ''),
    graphAppId: desktop.TILES_GRAPH_APP_ID,
    testPanelTaps: Number(desktop.TILES_TEST_PANEL_TAPS),
    houseAdsPath: desktop.TILES_HOUSE_ADS_PATH.replace(/^(?!\/)/, '/'),
    geoIpUrl: desktop.TILES_GEOIP_URL,
    contentUrl: `${PAGE_ORIGIN}/content/data/x.mid`,  // the build's content server, moved beside the page
    cipherPassphraseSet: desktop.TILES_CIPHER_PASSPHRASE !== '',
  };
  for (const [key, value] of Object.entries(want))
    if (built[key] !== value) fail(`build setting ${key}: the page has ${JSON.stringify(built[key])}, the desktop ${JSON.stringify(value)}`);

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
  // The song clock against what OpenAL says it has played (the context's latency taken off both),
  // every frame of the song; and how far the mixer runs ahead of it, which the clock must not follow.
  const clock = played.audioClock;
  const ms = (v) => +v.toFixed(2);
  figures.songClockMinusPlayedMs = {
    mean: ms(clock.songMinusPlayed.meanMs), sd: ms(clock.songMinusPlayed.sdMs),
    min: ms(clock.songMinusPlayed.minMs), max: ms(clock.songMinusPlayed.maxMs),
    frames: clock.songMinusPlayed.frames,
  };
  figures.mixedAheadOfPlayedMs = { mean: ms(clock.mixedAhead.meanMs), sd: ms(clock.mixedAhead.sdMs) };
  figures.audioContextLatencyMs = ms(clock.contextLatencyMs);
  if (clock.songMinusPlayed.frames < seconds * 20) fail(`the song clock was compared on ${clock.songMinusPlayed.frames} frames only`);
  for (const edge of ['minMs', 'maxMs'])
    if (Math.abs(clock.songMinusPlayed[edge]) > 20)
      fail(`the song clock is ${clock.songMinusPlayed[edge].toFixed(1)} ms off what OpenAL has played`);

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

  // Each request keeps its bounds in the browser too: an endless answer stops at its cap, a silent or
  // stalling one after its stall time, a small gzip that unpacks past the cap fails as well, and a
  // request the game aborts stops. Every one of those transfers is really ended: its connection closes.
  const LIMIT = 'The answer is larger than the limit of';
  const STALLED = 'No data for 0.5 s: the transfer stalled';
  const bounded = [
    { route: '/endless', max: 1 << 20, stall: 0, error: `${LIMIT} 1048576 bytes` },
    { route: '/silent', max: 0, stall: 0.5, error: STALLED },
    { route: '/stall', max: 0, stall: 0.5, error: STALLED },
    { route: '/packed', max: 100000, stall: 0, error: `${LIMIT} 100000 bytes` },
    { route: '/endless', max: 0, stall: 0, abort: true, error: 'Request aborted' },
    { route: '/small', max: 1000, stall: 0.5, error: '' },
  ];
  const boundsStart = Date.now();
  const addressOf = (c, id) => `/${c.route.slice(1)}?case=${id}`;
  for (const [id, c] of bounded.entries()) {
    await page.evaluate(([i, u, max, stall]) => Module.ccall('tiles_test_fetch', null,
      ['number', 'string', 'number', 'number'], [i, u, max, stall]), [id, probe.url + addressOf(c, id), c.max, c.stall]);
  }
  await page.waitForTimeout(200);
  for (const [id, c] of bounded.entries()) if (c.abort) await page.evaluate((i) => Module._tiles_test_fetch_abort(i), id);
  const fetches = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._tiles_test_fetches())));
  await page.waitForFunction(() => Object.values(JSON.parse(UTF8ToString(Module._tiles_test_fetches()))).every((f) => f.done),
    null, { timeout: 5000 }).catch(async () => fail(`bounded requests: ${JSON.stringify(await fetches())}`));
  figures.boundedRequestsMs = Date.now() - boundsStart;
  const ended = await fetches();
  await page.waitForTimeout(300);  // the browser closes the connections it gave up
  for (const [id, c] of bounded.entries()) {
    const f = ended[id];
    const seen = probe.seen.get(addressOf(c, id));
    if (f.error !== c.error) fail(`${c.route} (case ${id}) ended with "${f.error}", want "${c.error}"`);
    if (!c.error && (f.status !== 200 || f.bytes !== 1000)) fail(`${c.route}: ${JSON.stringify(f)}`);
    if (c.route !== '/packed' && c.error && !(seen && seen.cut)) fail(`${c.route} (case ${id}): the transfer went on`);
  }
  figures.endlessBytesSent = probe.seen.get(addressOf(bounded[0], 0)).sent;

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
  if (browser) await browser.close();
  await stopChildren();
  if (probe) probe.close();
  rmSync(settingsFile, { force: true });
  rmSync(scratch, { recursive: true, force: true });
}
