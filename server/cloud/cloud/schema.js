// Storage classes of the cloud functions and the indexes Parse's schema cannot express.
'use strict';

const { Client } = require('pg');

// Only the master key (cloud code) reads or writes them; clients call functions.
const MASTER_ONLY = {
  find: {},
  count: {},
  get: {},
  create: {},
  update: {},
  delete: {},
  addField: {},
  protectedFields: {},
};

const definitions = [
  {
    // One row per linked account; `profile_json` is the stored profile in its JSON form, the other
    // columns are copies the rankings sort and show.
    className: 'Player',
    fields: {
      facebook_id: { type: 'String', required: true },
      facebook_name: { type: 'String' },
      country: { type: 'String' },
      isVip: { type: 'Number' },
      exp: { type: 'Number' },
      total_ranking: { type: 'Number' },
      total_star: { type: 'Number' },
      total_crown: { type: 'Number' },
      index_update: { type: 'Number' },
      device_sync_name: { type: 'String' },
      profile_json: { type: 'String' },
    },
    classLevelPermissions: MASTER_ONLY,
  },
  {
    // A player's best score of one song, raised by profile writes and SongScoreUpdate.
    className: 'SongScore',
    fields: {
      song_id: { type: 'Number', required: true },
      facebook_id: { type: 'String', required: true },
      score: { type: 'Number' },
    },
    classLevelPermissions: MASTER_ONLY,
  },
];

// Concurrent first logins of one account would otherwise both insert; the rankings read in index
// order. Safe to run on every start.
const INDEXES = [
  'CREATE UNIQUE INDEX IF NOT EXISTS "Player_facebook_id_unique" ON "Player" ("facebook_id")',
  'CREATE INDEX IF NOT EXISTS "Player_ranking" ON "Player" ("total_ranking" DESC, "facebook_id")',
  'CREATE UNIQUE INDEX IF NOT EXISTS "SongScore_song_player_unique" ON "SongScore" ("song_id", "facebook_id")',
  'CREATE INDEX IF NOT EXISTS "SongScore_ranking" ON "SongScore" ("song_id", "score" DESC, "facebook_id")',
  'CREATE INDEX IF NOT EXISTS "SongScore_player" ON "SongScore" ("facebook_id")',
];

async function ensureUniqueIndexes(databaseURI) {
  const client = new Client({ connectionString: databaseURI });
  await client.connect();
  try {
    for (const sql of INDEXES) await client.query(sql);
  } finally {
    await client.end();
  }
}

module.exports = { definitions, ensureUniqueIndexes };
