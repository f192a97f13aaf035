// Fills the backend's database with COUNT made-up players (facebook ids "seed-1" ... "seed-COUNT"),
// replacing earlier seeded ones; each has a 20-song profile. Straight into PostgreSQL, in one query.
//   TILES_CLOUD_DATABASE_URI=... node tools/seed.js 100000
'use strict';

const { Client } = require('pg');

async function main() {
  const count = Number(process.argv[2] || 10000);
  if (!Number.isInteger(count) || count < 1 || count > 1000000) throw new Error('COUNT: 1 to 1000000');
  const client = new Client({ connectionString: process.env.TILES_CLOUD_DATABASE_URI });
  await client.connect();
  const started = Date.now();
  try {
    await client.query(`DELETE FROM "Player" WHERE facebook_id LIKE 'seed-%'`);
    await client.query(
      `INSERT INTO "Player" ("objectId", "createdAt", "updatedAt", facebook_id, facebook_name, country,
         "isVip", exp, total_ranking, total_star, total_crown, index_update, device_sync_name, profile_json)
       SELECT 'seed' || g, now(), now(), 'seed-' || g, 'Player ' || g, '', 0, e, e + c * 10000, s, c, 1,
         'seed-device',
         json_build_object('facebook_id', 'seed-' || g, 'facebook_name', 'Player ' || g,
           'profile', json_build_object('facebook_id', 'seed-' || g, 'facebook_name', 'Player ' || g,
             'email', '', 'device_model', '', 'push_id', '', 'device_id', '', 'device_os', ''),
           'device_sync_name', 'seed-device', 'email', '', 'diamond', 10, 'total_tile', 1000, 'exp', e,
           'song_data', (SELECT json_agg(json_build_object('id', k, 'score', 100 * k, 'star', k % 7,
                                                           'total_tile', 50)) FROM generate_series(1, 20) k),
           'song_buy', '[]'::json, 'song_unlock_with_ads', '[]'::json, 'favorite', '[]'::json,
           'index_update', 1, 'total_free_revive', 1, 'total_ranking', e + c * 10000, 'total_star', s,
           'total_crown', c)::text
       FROM (SELECT g, (random() * 100000)::int AS e, (random() * 30)::int AS c, (random() * 60)::int AS s
             FROM generate_series(1, $1::int) g) t`,
      [count],
    );
    await client.query('VACUUM ANALYZE "Player"');
    const { rows } = await client.query('SELECT count(*)::int AS n FROM "Player"');
    console.log(JSON.stringify({ seeded: count, players: rows[0].n, ms: Date.now() - started }));
  } finally {
    await client.end();
  }
}

main().catch((e) => {
  console.error('seed:', e.message);
  process.exit(1);
});
