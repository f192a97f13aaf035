// The cloud backend answers browser pages of the configured origins only. Runs against the backend
// that scripts/test.sh starts with TILES_CLOUD_ALLOW_ORIGIN=http://game.test,http://127.0.0.1:8080
// (TILES_CLOUD_URL, TILES_CLOUD_APP_ID and TILES_CLOUD_CLIENT_KEY from its cloud.env).
import assert from 'node:assert/strict';
import test from 'node:test';

const base = process.env.TILES_CLOUD_URL;
const keys = {
  'X-Parse-Application-Id': process.env.TILES_CLOUD_APP_ID,
  'X-Parse-Client-Key': process.env.TILES_CLOUD_CLIENT_KEY,
};

const call = (method, origin, headers = {}) =>
  fetch(`${base}/functions/GetTimeServer`, {
    method,
    headers: { Origin: origin, ...headers },
    body: method === 'POST' ? '{}' : undefined,
  });

test('a preflight from a listed page allows the Parse headers', { skip: !base }, async () => {
  const r = await call('OPTIONS', 'http://game.test', {
    'Access-Control-Request-Method': 'POST',
    'Access-Control-Request-Headers': 'x-parse-application-id,x-parse-client-key,content-type',
  });
  assert.equal(r.status, 200);
  assert.equal(r.headers.get('access-control-allow-origin'), 'http://game.test');
  const allowed = r.headers.get('access-control-allow-headers').toLowerCase();
  for (const h of ['x-parse-application-id', 'x-parse-client-key', 'content-type']) assert.ok(allowed.includes(h), h);
  assert.match(r.headers.get('vary') || '', /origin/i);
});

test('each listed page gets its own origin back on a call', { skip: !base }, async () => {
  for (const origin of ['http://game.test', 'http://127.0.0.1:8080']) {
    const r = await call('POST', origin, { ...keys, 'Content-Type': 'application/json' });
    assert.equal(r.status, 200, origin);
    assert.equal(r.headers.get('access-control-allow-origin'), origin);
    assert.ok('result' in (await r.json()));
  }
});

test('a page of another origin is not allowed to read the answer', { skip: !base }, async () => {
  for (const origin of ['http://evil.test', 'http://game.test.evil.test', 'null']) {
    const r = await call('POST', origin, { ...keys, 'Content-Type': 'application/json' });
    assert.notEqual(r.headers.get('access-control-allow-origin'), origin);
    assert.notEqual(r.headers.get('access-control-allow-origin'), '*');
  }
});
