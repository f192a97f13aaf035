// Who may write an account: with TILES_CLOUD_GRAPH_URL set (the social network's Graph API host),
// every call that links or writes the account of a facebook_id must carry the player's access
// token ("access_token"), and the Graph API must say the token belongs to that id. Without the
// setting nothing is checked (development against a local database only).
'use strict';

const { InputError } = require('./profile');

const GRAPH_URL = (process.env.TILES_CLOUD_GRAPH_URL || '').replace(/\/+$/, '');
const CACHE_MS = 10 * 60 * 1000;
const CACHE_MAX = 10000;
const TIMEOUT_MS = 5000;
const verified = new Map(); // token -> { id, until }

if (!GRAPH_URL)
  console.warn('cloud: TILES_CLOUD_GRAPH_URL is not set: social logins are taken on trust (development only)');

async function graphIdOf(token) {
  const hit = verified.get(token);
  if (hit && hit.until > Date.now()) return hit.id;
  let res;
  try {
    res = await fetch(`${GRAPH_URL}/me?fields=id`, {
      headers: { Authorization: `Bearer ${token}` },
      redirect: 'error',
      signal: AbortSignal.timeout(TIMEOUT_MS),
    });
  } catch (e) {
    throw new InputError('access_token: the social network could not be asked; try again');
  }
  if (!res.ok) throw new InputError('access_token: not a valid login');
  let body;
  try {
    body = await res.json();
  } catch (e) {
    throw new InputError('access_token: not a valid login');
  }
  const id = body && typeof body.id === 'string' ? body.id : '';
  if (!id) throw new InputError('access_token: not a valid login');
  if (verified.size >= CACHE_MAX) verified.clear();
  verified.set(token, { id, until: Date.now() + CACHE_MS });
  return id;
}

// Throws unless the call's token belongs to `facebookId` (when checking is on).
async function requireOwner(params, facebookId) {
  if (!GRAPH_URL) return;
  const token = params.access_token;
  if (typeof token !== 'string' || token === '' || token.length > 4096) throw new InputError('access_token: missing');
  if ((await graphIdOf(token)) !== facebookId) throw new InputError('access_token: belongs to another account');
}

module.exports = { requireOwner };
