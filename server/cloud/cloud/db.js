// Reads the rankings straight from PostgreSQL: the tables are Parse's own ("Player", "SongScore"),
// the indexes those of schema.js. Writes stay with Parse.
'use strict';

const { Pool } = require('pg');

let pool = null;

function db() {
  if (!pool) {
    pool = new Pool({ connectionString: process.env.TILES_CLOUD_DATABASE_URI, max: 8 });
    pool.on('error', () => {}); // a dropped idle connection is replaced on next use
  }
  return pool;
}

const num = (v) => (v === null || v === undefined ? 0 : Number(v));
const str = (v) => (v === null || v === undefined ? '' : String(v));

async function globalRanking(skip, limit, ranking) {
  const [page, place] = await Promise.all([
    limit === 0
      ? { rows: [] }
      : db().query(
          `SELECT exp, total_ranking, total_crown, total_star, facebook_id, facebook_name, country, "isVip"
             FROM "Player" ORDER BY total_ranking DESC, facebook_id ASC OFFSET $1 LIMIT $2`,
          [skip, limit],
        ),
    db().query('SELECT count(*)::int AS above FROM "Player" WHERE total_ranking > $1', [ranking]),
  ]);
  return {
    index_me: place.rows[0].above + 1,
    data: page.rows.map((r) => ({
      exp: num(r.exp),
      total_ranking: num(r.total_ranking),
      total_crown: num(r.total_crown),
      total_star: num(r.total_star),
      facebook_id: str(r.facebook_id),
      facebook_name: str(r.facebook_name),
      country: str(r.country),
      isVip: num(r.isVip),
    })),
  };
}

async function songRanking(songId, limit) {
  const { rows } = await db().query(
    `SELECT p.exp, s.facebook_id, p.facebook_name, s.score, p."isVip"
       FROM "SongScore" s LEFT JOIN "Player" p ON p.facebook_id = s.facebook_id
      WHERE s.song_id = $1 ORDER BY s.score DESC, s.facebook_id ASC LIMIT $2`,
    [songId, limit],
  );
  return rows.map((r) => ({
    exp: num(r.exp),
    facebook_id: str(r.facebook_id),
    facebook_name: str(r.facebook_name),
    score: num(r.score),
    isVip: num(r.isVip),
  }));
}

// Stores an upload unless the stored copy is newer, in one statement, so concurrent uploads cannot
// pass the check together. Answers 'stored', 'behind' (with the stored index) or 'missing'.
async function storeUpload(stored, uploadedIndex) {
  const { rowCount } = await db().query(
    `UPDATE "Player" SET facebook_name = $2, exp = $3, total_ranking = $4, total_star = $5, total_crown = $6,
            index_update = $7, device_sync_name = $8, profile_json = $9, "updatedAt" = now()
      WHERE facebook_id = $1 AND index_update <= $10`,
    [stored.facebook_id, stored.facebook_name, stored.exp, stored.total_ranking, stored.total_star,
     stored.total_crown, stored.index_update, stored.device_sync_name, JSON.stringify(stored), uploadedIndex],
  );
  if (rowCount === 1) return { outcome: 'stored' };
  const { rows } = await db().query('SELECT index_update FROM "Player" WHERE facebook_id = $1', [stored.facebook_id]);
  return rows.length ? { outcome: 'behind', cloudIndex: num(rows[0].index_update) } : { outcome: 'missing' };
}

module.exports = { globalRanking, songRanking, storeUpload };
