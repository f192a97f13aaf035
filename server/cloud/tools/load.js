// Latency and rate of one backend process, run by hand against seeded players (tools/seed.js):
// "Login" of an existing account and "GetGlobalRanking" (limit 100), one call at a time for the
// median and p99, then CONCURRENCY callers for SECONDS for the rate. Bounded in count and time;
// loopback only.
//   TILES_CLOUD_URL=... TILES_CLOUD_APP_ID=... TILES_CLOUD_CLIENT_KEY=... node tools/load.js SEEDED [CALLS] [SECONDS] [CONCURRENCY]
'use strict';

const http = require('http');

const base = new URL(process.env.TILES_CLOUD_URL);
if (!['127.0.0.1', 'localhost', '[::1]'].includes(base.hostname)) throw new Error('load tests run against loopback only');
const agent = new http.Agent({ keepAlive: true, maxSockets: 64 });
const headers = {
  'Content-Type': 'application/json',
  'X-Parse-Application-Id': process.env.TILES_CLOUD_APP_ID,
  'X-Parse-Client-Key': process.env.TILES_CLOUD_CLIENT_KEY,
};

const seeded = Number(process.argv[2] || 10000);
const calls = Math.min(Number(process.argv[3] || 1000), 20000);
const seconds = Math.min(Number(process.argv[4] || 10), 60);
const concurrency = Math.min(Number(process.argv[5] || 16), 64);

function call(name, params) {
  const body = JSON.stringify(params);
  return new Promise((resolve, reject) => {
    const req = http.request(
      { hostname: base.hostname, port: base.port, path: `${base.pathname}/functions/${name}`, method: 'POST', headers: { ...headers, 'Content-Length': Buffer.byteLength(body) }, agent, timeout: 10000 },
      (res) => {
        let text = '';
        res.on('data', (c) => (text += c));
        res.on('end', () => (res.statusCode === 200 ? resolve(text) : reject(new Error(`${name}: ${res.statusCode} ${text}`))));
      },
    );
    req.on('timeout', () => req.destroy(new Error('timed out')));
    req.on('error', reject);
    req.end(body);
  });
}

const pick = () => 1 + Math.floor(Math.random() * seeded);
function loginParams() {
  const id = `seed-${pick()}`;
  const profile = {
    facebook_id: id, facebook_name: '', profile: {}, device_sync_name: 'load', email: '', diamond: 10, total_tile: 0, exp: 0,
    song_data: [], song_buy: [], song_unlock_with_ads: [], favorite: [], index_update: 0, total_free_revive: 1,
    total_ranking: 0, total_star: 0, total_crown: 0,
  };
  return { user_data_raw: JSON.stringify(profile) };
}
const rankingParams = () => ({ skip_index: 0, limit: 100, total_ranking: Math.floor(Math.random() * 400000) });

async function latency(name, params) {
  const ms = [];
  for (let i = 0; i < 20; i++) await call(name, params()); // warm up
  for (let i = 0; i < calls; i++) {
    const t = process.hrtime.bigint();
    await call(name, params());
    ms.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  ms.sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  return { calls, median_ms: +at(0.5).toFixed(2), p99_ms: +at(0.99).toFixed(2) };
}

async function rate() {
  const end = Date.now() + seconds * 1000;
  let done = 0;
  let failed = 0;
  const worker = async (i) => {
    while (Date.now() < end) {
      try {
        if ((done + i) % 2) await call('Login', loginParams());
        else await call('GetGlobalRanking', rankingParams());
        done++;
      } catch (e) {
        failed++;
      }
    }
  };
  await Promise.all(Array.from({ length: concurrency }, (_, i) => worker(i)));
  return { seconds, concurrency, calls: done, failed, per_second: Math.round(done / seconds) };
}

(async () => {
  const result = {
    players: seeded,
    Login: await latency('Login', loginParams),
    GetGlobalRanking: await latency('GetGlobalRanking', rankingParams),
    mixed_rate: await rate(),
  };
  console.log(JSON.stringify(result));
  agent.destroy();
})().catch((e) => {
  console.error('load:', e.message);
  process.exit(1);
});
