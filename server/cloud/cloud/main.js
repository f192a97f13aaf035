// The game's cloud functions. Every answer carries the common members result_code, extra, is_new
// and server_time; a bad input or a refused write is a cloud error (code 141) with a clear message.
'use strict';

const db = require('./db');
const { InputError, parseProfile, withTotals, int32, int64, text } = require('./profile');
const { requireOwner } = require('./social');

const MASTER = { useMasterKey: true };
const RESULT_HAS_ACCOUNT = 2;
const MAX_LIMIT = 100;
const MAX_SKIP = 10000;

function answer(members) {
  return { result_code: 0, extra: '', is_new: false, server_time: Date.now(), ...members };
}

// Input faults become cloud errors with their message; anything else keeps Parse's own handling.
function define(name, handler) {
  Parse.Cloud.define(name, async (request) => {
    try {
      return await handler(request.params || {});
    } catch (e) {
      if (e instanceof InputError) throw new Parse.Error(Parse.Error.SCRIPT_FAILED, `${name}: ${e.message}`);
      throw e;
    }
  });
}

function param(params, key, check, fallback) {
  if (!(key in params) || params[key] === null) {
    if (fallback === undefined) throw new InputError(`${key}: missing`);
    return fallback;
  }
  return check(params[key], key);
}

function findPlayer(facebookId) {
  return new Parse.Query('Player').equalTo('facebook_id', facebookId).first(MASTER);
}

function fillPlayer(player, stored) {
  player.set('facebook_id', stored.facebook_id);
  player.set('facebook_name', stored.facebook_name);
  player.set('exp', stored.exp);
  player.set('total_ranking', stored.total_ranking);
  player.set('total_star', stored.total_star);
  player.set('total_crown', stored.total_crown);
  player.set('index_update', stored.index_update);
  player.set('device_sync_name', stored.device_sync_name);
  player.set('profile_json', JSON.stringify(stored));
  if (player.get('country') === undefined) player.set('country', '');
  if (player.get('isVip') === undefined) player.set('isVip', 0);
  return player;
}

// The copy the backend keeps of an upload: its totals recomputed, and index_update one above the
// uploader's, so a device is in step with the cloud exactly when the cloud is one ahead of it.
function storedCopy(profile) {
  return { ...withTotals(profile), index_update: profile.index_update + 1 };
}

// Raises the player's per-song bests from the profile's song list; only rows that change are written.
async function raiseSongScores(facebookId, songs) {
  if (songs.length === 0) return;
  const rows = await new Parse.Query('SongScore').equalTo('facebook_id', facebookId).limit(songs.length + 1000).find(MASTER);
  const bySong = new Map(rows.map((r) => [r.get('song_id'), r]));
  const writes = [];
  for (const song of songs) {
    const row = bySong.get(song.id);
    if (row && row.get('score') >= song.score) continue;
    const target = row || new Parse.Object('SongScore', { song_id: song.id, facebook_id: facebookId });
    target.set('score', song.score);
    writes.push(
      target.save(null, MASTER).catch((e) => {
        // A concurrent write of the same account made the row first; its next upload raises it.
        if (e.code !== Parse.Error.DUPLICATE_VALUE) throw e;
      }),
    );
  }
  await Promise.all(writes);
}

define('Login', async (params) => {
  const profile = parseProfile(params.user_data_raw);
  await requireOwner(params, profile.facebook_id);
  const existing = await findPlayer(profile.facebook_id);
  if (existing) return answer({ result_code: RESULT_HAS_ACCOUNT, data: JSON.parse(existing.get('profile_json')) });

  const stored = storedCopy(profile);
  try {
    await fillPlayer(new Parse.Object('Player'), stored).save(null, MASTER);
  } catch (e) {
    if (e.code !== Parse.Error.DUPLICATE_VALUE) throw e;
    // Another first login of the same account won the race: answer as for an existing account.
    const winner = await findPlayer(profile.facebook_id);
    if (!winner) throw e;
    return answer({ result_code: RESULT_HAS_ACCOUNT, data: JSON.parse(winner.get('profile_json')) });
  }
  await raiseSongScores(profile.facebook_id, profile.song_data);
  return answer({ is_new: true });
});

define('UpdateUserData', async (params) => {
  const profile = parseProfile(params.user_data_raw);
  await requireOwner(params, profile.facebook_id);
  // An older device must not overwrite progress written since by a newer one.
  const { outcome, cloudIndex } = await db.storeUpload(storedCopy(profile), profile.index_update);
  if (outcome === 'missing') throw new InputError('no account for this facebook_id; log in first');
  if (outcome === 'behind')
    throw new InputError(`index_update ${profile.index_update} is behind the cloud copy (${cloudIndex}); log in again to take it`);
  await raiseSongScores(profile.facebook_id, profile.song_data);
  return answer({});
});

define('GetGlobalRanking', async (params) => {
  const skip = Math.min(Math.max(param(params, 'skip_index', int32, 0), 0), MAX_SKIP);
  const limit = Math.min(Math.max(param(params, 'limit', int32, MAX_LIMIT), 0), MAX_LIMIT);
  const ranking = param(params, 'total_ranking', int64, 0);
  return answer(await db.globalRanking(skip, limit, ranking));
});

define('GetEachSongRanking', async (params) => {
  const songId = param(params, 'song_id', int32);
  return answer({ data: await db.songRanking(songId, MAX_LIMIT) });
});

define('SongScoreUpdate', async (params) => {
  const songId = param(params, 'song_id', int32);
  const raw = param(params, 'profile', (v, k) => text(v, k, 4096));
  let row;
  try {
    row = JSON.parse(raw);
  } catch (e) {
    throw new InputError('profile: not JSON text');
  }
  if (row === null || typeof row !== 'object' || Array.isArray(row)) throw new InputError('profile: expected an object');
  const facebookId = text(row.facebook_id, 'profile.facebook_id', 64);
  const score = int32(row.score, 'profile.score');
  if (facebookId === '') throw new InputError('profile.facebook_id: empty; link an account first');
  if (score <= 0) throw new InputError('profile.score: expected a score above 0');
  await requireOwner(params, facebookId);
  if (!(await findPlayer(facebookId))) throw new InputError('no account for this facebook_id; log in first');
  await raiseSongScores(facebookId, [{ id: songId, score }]);
  return answer({});
});

define('GetTimeServer', async () => answer({}));
