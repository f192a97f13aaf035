#!/usr/bin/env bash
# Load figures of the score server with wrk (64 connections, 15 s each): GET /challengelist beside
# nginx serving the same JSON bytes, and POST /addme on SQLite and on PostgreSQL. Run by hand;
# everything listens on 127.0.0.1 and stops at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${SCORE_SERVER:-build/release/server/score/tiles-score-server}"
secs="${SECONDS_PER_RUN:-15}"
work="$(mktemp -d /tmp/score-bench.XXXXXX)"
chmod 755 "$work"  # the database server may run as another user
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  scripts/pg-cluster.sh stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

cat >"$work/post.lua" <<'LUA'
local counter = 0
local thread_id = 0
function setup(thread) thread:set("tid", math.random(1, 1e9)) end
function init(args) thread_id = tid end
function request()
  counter = counter + 1
  local id = string.format("%020d%020d", thread_id, counter)
  local body = "data=" .. string.format('%%7B%%22id%%22%%3A%%22%s%%22%%2C%%22name%%22%%3A%%22Bench%%22%%2C%%22sub%%22%%3A%%22go%%22%%2C%%22score%%22%%3A%d%%7D', id, counter % 5000)
  return wrk.format("POST", "/addme", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA

run_server() {  # db port
  "$bin" --db "$1" --port "$2" --challenge-song 4 --address-posts-per-minute 1e12 --address-burst 1e12 \
    >"$work/server-$2.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$2/health" >/dev/null && return; sleep 0.05; done
  echo "server on $2 did not start" >&2; exit 1
}
report() {  # title wrk-output
  local rps p99
  rps="$(grep 'Requests/sec' <<<"$2" | awk '{print $2}')"
  p99="$(grep -E '^ +99%' <<<"$2" | awk '{print $2}')"
  printf '%-46s %12s req/s   p99 %s\n' "$1" "$rps" "$p99"
}

sqlite_port="$(free_port)"
run_server "$work/scores.sqlite" "$sqlite_port"
# A table of 100 entries to read.
for i in $(seq 100); do
  curl -sf -o /dev/null --data-urlencode "data={\"id\":\"seed$i\",\"name\":\"Player $i\",\"sub\":\"Let's play...\",\"score\":$((i * 37))}" \
    "http://127.0.0.1:$sqlite_port/addme"
done
curl -sf "http://127.0.0.1:$sqlite_port/challengelist" >"$work/challengelist"
echo "table: $(wc -c <"$work/challengelist") bytes"

nginx_port="$(free_port)"
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<NGINX
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  server { listen 127.0.0.1:$nginx_port; root $work; location / { default_type application/json; } }
}
NGINX
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx"
pids+=("$(cat "$work/nginx/nginx.pid")")

report "GET /challengelist (score server, SQLite)" "$(wrk -t4 -c64 -d"${secs}s" --latency "http://127.0.0.1:$sqlite_port/challengelist")"
report "GET same bytes (nginx, 2 workers)" "$(wrk -t4 -c64 -d"${secs}s" --latency "http://127.0.0.1:$nginx_port/challengelist")"
report "POST /addme (SQLite)" "$(wrk -t4 -c64 -d"${secs}s" --latency -s "$work/post.lua" "http://127.0.0.1:$sqlite_port")"

pg_url="$(scripts/pg-cluster.sh start "$work/pg")"
pg_port="$(free_port)"
run_server "$pg_url" "$pg_port"
report "POST /addme (PostgreSQL)" "$(wrk -t4 -c64 -d"${secs}s" --latency -s "$work/post.lua" "http://127.0.0.1:$pg_port")"
report "GET /challengelist (score server, PostgreSQL)" "$(wrk -t4 -c64 -d"${secs}s" --latency "http://127.0.0.1:$pg_port/challengelist")"
