#!/usr/bin/env bash
# The cloud backend on this machine: a throw-away PostgreSQL cluster and one Parse Server process
# with the game's cloud functions, both on 127.0.0.1 and free ports.
#
#   scripts/cloud.sh start    install the pinned npm packages, start both, wait for the health check
#   scripts/cloud.sh stop     stop what `start` started (nothing else)
#   scripts/cloud.sh status   print the address; exit 0 when up, 3 when not
#   scripts/cloud.sh reset    stop and throw the database away
#
# State lives in TILES_CLOUD_DIR (default build/cloud): the cluster, the logs, and cloud.env with the
# settings a client needs (TILES_CLOUD_URL, TILES_CLOUD_APP_ID, TILES_CLOUD_CLIENT_KEY) and the
# database address for tools (TILES_CLOUD_DATABASE_URI). Exit code 4: Node.js 20+ or PostgreSQL is
# missing here.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SERVER="$ROOT/server/cloud"
STATE="${TILES_CLOUD_DIR:-$ROOT/build/cloud}"
APP_ID="${TILES_CLOUD_APP_ID:-tiles}"
CLIENT_KEY="${TILES_CLOUD_CLIENT_KEY:-tiles-client-key}"

say() { echo "cloud: $*" >&2; }

pg_bin() {
  if command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1; then
    dirname "$(command -v pg_ctl)"
    return
  fi
  local d
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return; }
  done
  return 1
}

check_tools() {
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    say "Node.js and npm are not installed"
    exit 4
  fi
  local major
  major="$(node -p 'process.versions.node.split(".")[0]')"
  if [ "$major" -lt 20 ]; then
    say "Node.js 20 or later is needed (found $(node --version))"
    exit 4
  fi
  if ! PG="$(pg_bin)"; then
    say "PostgreSQL (initdb, pg_ctl) is not installed"
    exit 4
  fi
}

# PostgreSQL refuses to run as root: then the cluster belongs to the postgres user.
as_db_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# The cluster's folder: in STATE, or (as root, when the postgres user cannot reach STATE) a folder of
# its own under /tmp, remembered in STATE.
pgdata() {
  if [ -f "$STATE/pgdata.path" ]; then cat "$STATE/pgdata.path"; else echo "$STATE/pgdata"; fi
}

choose_pgdata() {
  [ -f "$STATE/pgdata.path" ] && return
  if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$STATE"; then
    mktemp -d /tmp/tiles-cloud-pg-XXXXXX >"$STATE/pgdata.path"
  fi
}

free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});'
}

npm_packages() {
  local stamp="$SERVER/node_modules/.tiles-lock"
  local want
  want="$(sha256sum "$SERVER/package-lock.json" | cut -d' ' -f1)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then return; fi
  say "installing the pinned npm packages"
  (cd "$SERVER" && npm ci --no-audit --no-fund --loglevel=error >&2)
  echo "$want" >"$stamp"
}

server_pid() {
  local pid
  [ -f "$STATE/server.pid" ] || return 1
  pid="$(cat "$STATE/server.pid")"
  # Only our own process: the pid file may be stale and the number reused.
  [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "$SERVER/index.js" || return 1
  echo "$pid"
}

db_running() {
  [ -f "$(pgdata)/postmaster.pid" ] && as_db_user "$PG/pg_ctl" status -D "$(pgdata)" >/dev/null 2>&1
}

healthy() {
  [ -f "$STATE/cloud.env" ] || return 1
  # shellcheck disable=SC1091
  . "$STATE/cloud.env"
  curl -fsS --max-time 2 -H "X-Parse-Application-Id: $TILES_CLOUD_APP_ID" "$TILES_CLOUD_URL/health" 2>/dev/null |
    grep -q '"ok"'
}

start_db() {
  mkdir -p "$STATE"
  chmod 755 "$STATE"
  choose_pgdata
  local data
  data="$(pgdata)"
  if [ ! -f "$data/PG_VERSION" ]; then
    rm -rf "$data" "$STATE/db.password"
    mkdir -p "$data"
    chmod 700 "$data"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$data"
    (umask 077 && node -e 'console.log(require("crypto").randomBytes(18).toString("hex"))' >"$STATE/db.password")
    local pwfile
    pwfile="$(dirname "$data")/$(basename "$data").pw"
    (umask 077 && cp "$STATE/db.password" "$pwfile")
    [ "$(id -u)" -eq 0 ] && chown postgres: "$pwfile"
    as_db_user "$PG/initdb" -D "$data" -U tiles --pwfile="$pwfile" --auth=scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 >"$STATE/initdb.log" 2>&1 || { say "initdb failed:"; cat "$STATE/initdb.log" >&2; exit 1; }
    rm -f "$pwfile"
  fi
  if db_running; then return; fi
  local try port
  for try in 1 2 3; do
    port="$(free_port)"
    if as_db_user "$PG/pg_ctl" start -D "$data" -w -t 30 -l "$data/postgres.log" \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories= -c fsync=off" >/dev/null 2>&1; then
      echo "$port" >"$STATE/db.port"
      break
    fi
    [ "$try" -eq 3 ] && { say "PostgreSQL did not start:"; tail -5 "$data/postgres.log" >&2; exit 1; }
  done
  local uri="postgres://tiles:$(cat "$STATE/db.password")@127.0.0.1:$(cat "$STATE/db.port")"
  PGPASSWORD="$(cat "$STATE/db.password")" psql -q -h 127.0.0.1 -p "$(cat "$STATE/db.port")" -U tiles -d postgres \
    -tAc "SELECT 1 FROM pg_database WHERE datname='tiles'" | grep -q 1 ||
    PGPASSWORD="$(cat "$STATE/db.password")" psql -q -h 127.0.0.1 -p "$(cat "$STATE/db.port")" -U tiles -d postgres \
      -c "CREATE DATABASE tiles" >/dev/null
  echo "$uri/tiles" >"$STATE/db.uri"
}

start_server() {
  if server_pid >/dev/null && healthy; then return; fi
  [ -f "$STATE/master.key" ] || (umask 077 && node -e 'console.log(require("crypto").randomBytes(24).toString("hex"))' >"$STATE/master.key")
  : >"$STATE/server.log"
  TILES_CLOUD_DATABASE_URI="$(cat "$STATE/db.uri")" TILES_CLOUD_MASTER_KEY="$(cat "$STATE/master.key")" \
    TILES_CLOUD_APP_ID="$APP_ID" TILES_CLOUD_CLIENT_KEY="$CLIENT_KEY" TILES_CLOUD_HOST=127.0.0.1 TILES_CLOUD_PORT=0 \
    setsid node "$SERVER/index.js" >>"$STATE/server.log" 2>&1 </dev/null &
  local pid=$!
  echo "$pid" >"$STATE/server.pid"
  local url="" i
  for i in $(seq 1 300); do
    url="$(sed -n 's/^cloud: listening on //p' "$STATE/server.log" | head -1)"
    [ -n "$url" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$url" ]; then
    say "Parse Server did not start:"
    tail -20 "$STATE/server.log" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  (umask 077 && cat >"$STATE/cloud.env" <<EOF
TILES_CLOUD_URL=$url
TILES_CLOUD_APP_ID=$APP_ID
TILES_CLOUD_CLIENT_KEY=$CLIENT_KEY
TILES_CLOUD_DATABASE_URI=$(cat "$STATE/db.uri")
EOF
  )
  for i in $(seq 1 300); do
    healthy && return
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  say "Parse Server is not healthy:"
  tail -20 "$STATE/server.log" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

stop_all() {
  local pid
  if pid="$(server_pid)"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$STATE/server.pid"
  if [ -n "${PG:-}" ] && db_running; then
    as_db_user "$PG/pg_ctl" stop -D "$(pgdata)" -m fast -w >/dev/null 2>&1 || true
  fi
}

cmd="${1:-}"
case "$cmd" in
  start)
    check_tools
    npm_packages
    start_db
    start_server
    . "$STATE/cloud.env"
    say "up at $TILES_CLOUD_URL (settings in $STATE/cloud.env)"
    ;;
  stop)
    PG="$(pg_bin || true)"
    stop_all
    say "stopped"
    ;;
  status)
    PG="$(pg_bin || true)"
    if server_pid >/dev/null && healthy; then
      . "$STATE/cloud.env"
      echo "cloud: up at $TILES_CLOUD_URL"
    else
      echo "cloud: not running"
      exit 3
    fi
    ;;
  reset)
    PG="$(pg_bin || true)"
    stop_all
    if [ -f "$STATE/pgdata.path" ]; then rm -rf "$(cat "$STATE/pgdata.path")"; fi
    rm -rf "$STATE"
    say "reset: database removed"
    ;;
  *)
    echo "usage: scripts/cloud.sh start|stop|status|reset" >&2
    exit 2
    ;;
esac
