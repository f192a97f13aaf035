// The profile's JSON form as the game sends it, checked member by member. A profile that passes is
// rebuilt with exactly the game's members, in the game's order, so nothing else is ever stored.
'use strict';

const MAX_RAW_BYTES = 512 * 1024;
const MAX_TEXT = 256;
const MAX_LIST = 10000;

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;

class InputError extends Error {}

function fail(path, what) {
  throw new InputError(`${path}: expected ${what}`);
}

function text(v, path, max = MAX_TEXT) {
  if (v === null || v === undefined) return '';
  if (typeof v !== 'string') fail(path, 'a string');
  if (v.length > max) fail(path, `at most ${max} characters`);
  return v;
}

function int32(v, path) {
  if (!Number.isInteger(v) || v < INT32_MIN || v > INT32_MAX) fail(path, 'a 32-bit whole number');
  return v;
}

function int64(v, path) {
  if (!Number.isSafeInteger(v)) fail(path, 'a whole number below 2^53');
  return v;
}

function intList(v, path) {
  if (v === null || v === undefined) return [];
  if (!Array.isArray(v)) fail(path, 'an array');
  if (v.length > MAX_LIST) fail(path, `at most ${MAX_LIST} entries`);
  return v.map((x, i) => int32(x, `${path}[${i}]`));
}

function object(v, path) {
  if (v === null || typeof v !== 'object' || Array.isArray(v)) fail(path, 'an object');
  return v;
}

function required(o, key, path) {
  if (!(key in o)) throw new InputError(`${path}.${key}: missing`);
  return o[key];
}

const PROFILE_KEYS = ['facebook_id', 'facebook_name', 'email', 'device_model', 'push_id', 'device_id', 'device_os'];

function userProfile(v, path) {
  if (v === null || v === undefined) v = {};
  object(v, path);
  const out = {};
  for (const key of PROFILE_KEYS) out[key] = text(v[key], `${path}.${key}`);
  return out;
}

function songData(v, path) {
  if (v === null || v === undefined) return [];
  if (!Array.isArray(v)) fail(path, 'an array');
  if (v.length > MAX_LIST) fail(path, `at most ${MAX_LIST} entries`);
  const seen = new Set();
  return v.map((song, i) => {
    const p = `${path}[${i}]`;
    object(song, p);
    const entry = {
      id: int32(required(song, 'id', p), `${p}.id`),
      score: int32(required(song, 'score', p), `${p}.score`),
      star: int32(required(song, 'star', p), `${p}.star`),
      total_tile: int32(required(song, 'total_tile', p), `${p}.total_tile`),
    };
    if (entry.star < 0 || entry.star > 6) fail(`${p}.star`, 'a star value from 0 to 6');
    if (seen.has(entry.id)) throw new InputError(`${p}.id: song ${entry.id} is listed twice`);
    seen.add(entry.id);
    return entry;
  });
}

// Parses and checks the text of "user_data_raw"; throws InputError with the place of the fault.
function parseProfile(raw) {
  if (typeof raw !== 'string') throw new InputError('user_data_raw: expected the profile as JSON text');
  if (Buffer.byteLength(raw, 'utf8') > MAX_RAW_BYTES)
    throw new InputError(`user_data_raw: larger than ${MAX_RAW_BYTES} bytes`);
  let doc;
  try {
    doc = JSON.parse(raw);
  } catch (e) {
    throw new InputError('user_data_raw: not JSON text');
  }
  const p = '$';
  object(doc, p);
  const profile = {
    facebook_id: text(required(doc, 'facebook_id', p), '$.facebook_id', 64),
    facebook_name: text(required(doc, 'facebook_name', p), '$.facebook_name'),
    profile: userProfile(required(doc, 'profile', p), '$.profile'),
    device_sync_name: text(required(doc, 'device_sync_name', p), '$.device_sync_name'),
    email: text(required(doc, 'email', p), '$.email'),
    diamond: int32(required(doc, 'diamond', p), '$.diamond'),
    total_tile: int32(required(doc, 'total_tile', p), '$.total_tile'),
    exp: int64(required(doc, 'exp', p), '$.exp'),
    song_data: songData(required(doc, 'song_data', p), '$.song_data'),
    song_buy: intList(required(doc, 'song_buy', p), '$.song_buy'),
    song_unlock_with_ads: intList(required(doc, 'song_unlock_with_ads', p), '$.song_unlock_with_ads'),
    favorite: intList(required(doc, 'favorite', p), '$.favorite'),
    index_update: int32(required(doc, 'index_update', p), '$.index_update'),
    total_free_revive: int32(required(doc, 'total_free_revive', p), '$.total_free_revive'),
    total_ranking: int64(required(doc, 'total_ranking', p), '$.total_ranking'),
    total_star: int32(required(doc, 'total_star', p), '$.total_star'),
    total_crown: int32(required(doc, 'total_crown', p), '$.total_crown'),
  };
  if (profile.facebook_id === '') throw new InputError('$.facebook_id: empty; link an account first');
  return profile;
}

// The totals the backend keeps: stars up to three per song, crowns above them, and the ranking
// value (experience plus 10000 a crown).
function withTotals(profile) {
  let stars = 0;
  let crowns = 0;
  for (const song of profile.song_data) {
    stars += Math.min(song.star, 3);
    crowns += Math.max(song.star - 3, 0);
  }
  const ranking = profile.exp + crowns * 10000;
  if (!Number.isSafeInteger(ranking)) throw new InputError('$.exp: too large for a ranking value');
  return { ...profile, total_star: stars, total_crown: crowns, total_ranking: ranking };
}

module.exports = { InputError, parseProfile, withTotals, int32, int64, text };
