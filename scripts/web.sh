#!/usr/bin/env bash
# Builds the browser build into build/web/site: tiles.html, .js, .wasm, .data and the content
# folder. The content is made by the desktop build's asset pipeline (release preset) first.
# Then `build/release/tiles serve build/web/site` and open http://127.0.0.1:8080/ in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs  # emscripten's JS optimizer needs Debian's acorn
jobs=${JOBS:-$(nproc)}
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target tiles tiles_assets
# SoundTouch for the pitch stage, from Debian's source package (the desktop links its binary one).
bash scripts/web/debian-source.sh soundtouch build/third_party/soundtouch
# TILES_UNITY=ON builds the portable code as unity files (CI does; one file's change then rebuilds
# its dozen neighbours too).
[ -f build/web/build.ninja ] || cmake --preset web -DTILES_UNITY="${TILES_UNITY:-OFF}" >/dev/null
cmake --build --preset web -j "$jobs"
site=build/web/site
for f in tiles.wasm tiles.js tiles.data; do
  printf 'web: %-10s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9c "$site/$f" | wc -c)"
done
