// The game's cloud backend: Parse Server with the game's cloud functions, over PostgreSQL.
// Stateless: run as many of these processes as needed behind a load balancer, all on one database.
//
// Settings (environment):
//   TILES_CLOUD_DATABASE_URI  postgres://user@host:port/db (required)
//   TILES_CLOUD_APP_ID        application id (default "tiles")
//   TILES_CLOUD_CLIENT_KEY    the key clients send (default "tiles-client-key")
//   TILES_CLOUD_MASTER_KEY    server-side key, never given to clients (required)
//   TILES_CLOUD_HOST          address to listen on (default 127.0.0.1)
//   TILES_CLOUD_PORT          port (default 1337; 0 picks a free one, printed on stdout)
//   TILES_CLOUD_PUBLIC_URL    the address clients reach this process by (default http://HOST:PORT/parse)
//   TILES_CLOUD_ALLOW_ORIGIN  the browser pages that may call it: origins separated by commas
//                             (scheme://host[:port]), or * for any (the default)
//   TILES_CLOUD_GRAPH_URL     the social network's Graph API host: links and uploads must carry a
//                             token it confirms for the account (unset: taken on trust, development)
'use strict';

const http = require('http');
const path = require('path');
const express = require('express');
// Parse's logger would write files into ./logs as soon as it loads; the log goes to standard output
// instead, which cloud.sh keeps in its folder.
process.env.PARSE_SERVER_LOGS_FOLDER = 'null';
const { ParseServer } = require('parse-server');
const schema = require('./cloud/schema');

function setting(name, fallback) {
  const value = process.env[name];
  if (value !== undefined && value !== '') return value;
  if (fallback === undefined) {
    console.error(`cloud: ${name} is not set`);
    process.exit(2);
  }
  return fallback;
}

// "*" (any page) or a list of exact origins.
function allowedOrigins(value) {
  const origins = value.split(',').map((o) => o.trim()).filter((o) => o !== '');
  if (origins.length === 0 || origins.includes('*')) return '*';
  for (const o of origins) {
    if (!/^https?:\/\/[^/\s]+$/.test(o)) {
      console.error(`cloud: TILES_CLOUD_ALLOW_ORIGIN: "${o}" is not an origin (scheme://host[:port])`);
      process.exit(2);
    }
  }
  return origins;
}

async function main() {
  const databaseURI = setting('TILES_CLOUD_DATABASE_URI');
  const appId = setting('TILES_CLOUD_APP_ID', 'tiles');
  const clientKey = setting('TILES_CLOUD_CLIENT_KEY', 'tiles-client-key');
  const masterKey = setting('TILES_CLOUD_MASTER_KEY');
  const host = setting('TILES_CLOUD_HOST', '127.0.0.1');
  const port = Number(setting('TILES_CLOUD_PORT', '1337'));
  const allowOrigin = allowedOrigins(setting('TILES_CLOUD_ALLOW_ORIGIN', '*'));

  // Listen first so the real port is known (port 0), then mount Parse on it.
  const app = express();
  // Parse answers a listed origin with that origin and any other with the first listed one (which
  // the browser then refuses); caches must keep the answers apart.
  if (allowOrigin !== '*') {
    app.use('/parse', (req, res, next) => {
      res.vary('Origin');
      next();
    });
  }
  const httpServer = http.createServer(app);
  await new Promise((resolve, reject) => {
    httpServer.once('error', reject);
    httpServer.listen(port, host, resolve);
  });
  const actualPort = httpServer.address().port;
  const serverURL = `http://${host}:${actualPort}/parse`;

  const api = new ParseServer({
    databaseURI,
    appId,
    clientKey, // with only a client key set, it is the one clients must send
    masterKey,
    serverURL,
    publicServerURL: setting('TILES_CLOUD_PUBLIC_URL', serverURL),
    cloud: path.join(__dirname, 'cloud', 'main.js'),
    // Clients reach the cloud functions and the health check only, never the data classes.
    routeAllowList: ['functions/.*', 'health'],
    allowOrigin,
    // The game sends its key as X-Parse-Client-Key, which Parse's preflight answer leaves out.
    allowHeaders: ['X-Parse-Client-Key'],
    allowClientClassCreation: false,
    enableAnonymousUsers: false,
    mountGraphQL: false,
    fileUpload: { enableForPublic: false, enableForAnonymousUser: false, enableForAuthenticatedUser: false, allowedFileUrlDomains: [] },
    // A failed call's own log line carries its whole input (profiles, emails): keep it below the
    // printed level; the error itself is still logged without the input.
    logLevel: 'warn',
    logsFolder: null,
    logLevels: { cloudFunctionError: 'info', cloudFunctionSuccess: 'silly' },
    verbose: false,
    schema: {
      definitions: schema.definitions,
      lockSchemas: true,
      keepUnknownIndexes: true, // the unique indexes of schema.js
      strict: true,
    },
  });
  await api.start();
  await schema.ensureUniqueIndexes(databaseURI);
  app.use('/parse', api.app);

  console.log(`cloud: listening on ${serverURL}`);
  const stop = () => {
    httpServer.close(() => process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch((e) => {
  console.error('cloud: could not start:', e && e.message ? e.message : e);
  process.exit(1);
});
