#!/usr/bin/env bash
# Installs what is missing, then checks the shape of the tree (layer rules, formatting) and builds
# and runs every test: the release build, the sanitizer build, the thread tests under
# ThreadSanitizer, short runs of every fuzz target, and the browser build with its test.
# TILES_FUZZ_SECONDS sets each fuzz target's run (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

echo "== layers"
python3 scripts/check-layers.py
echo "== format"
git ls-files -- '*.h' '*.hpp' '*.cpp' | xargs clang-format --dry-run -Werror

# The cloud backend for the integration tests, stopped again however the run ends. Its tests skip
# only where Node.js or PostgreSQL cannot be had (cloud.sh exit code 4).
export TILES_CLOUD_DIR="$PWD/build/cloud-ci"
trap 'bash scripts/cloud.sh stop >/dev/null 2>&1 || true' EXIT
echo "== cloud backend"
cloud_rc=0
# Two browser origins for the CORS test (tests/server/cloud_cors.test.mjs).
TILES_CLOUD_ALLOW_ORIGIN="http://game.test,http://127.0.0.1:8080" bash scripts/cloud.sh start || cloud_rc=$?
if [ "$cloud_rc" -eq 0 ]; then
  set -a
  . "$TILES_CLOUD_DIR/cloud.env"
  set +a
  node --test tests/server/cloud_cors.test.mjs
elif [ "$cloud_rc" -eq 4 ]; then
  echo "cloud: Node.js 20+ or PostgreSQL is missing: the cloud integration tests are skipped"
else
  exit "$cloud_rc"
fi

# Lean builds: no debug information in the release build and line tables only in the sanitizer
# build (enough for its reports) cut the compile time by about two fifths. Use the debug preset
# to step through code.
lean_flags=(
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1" "-DCMAKE_C_FLAGS_DEBUG=-g1"
)
for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" "${lean_flags[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

# Only the tests whose code runs on several threads, and only what they link.
echo "== tsan build"
cmake --preset tsan "${lean_flags[@]}" >/dev/null
cmake --build --preset tsan -j "$jobs" --target tiles_thread_tests
echo "== tsan tests"
ctest --preset tsan -L thread -j "$jobs"

# The fuzz targets and what they link, then each for a short run from its seed corpus.
echo "== fuzz build"
cmake --preset fuzz "${lean_flags[@]}" >/dev/null
cmake --build --preset fuzz -j "$jobs" --target tiles_fuzz
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="${target##*/fuzz_}"
  log="build/fuzz/run-${name}.log"
  if ! TILES_FUZZ_NO_BUILD=1 bash scripts/fuzz.sh "$name" "${TILES_FUZZ_SECONDS:-15}" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz $name: failed (input kept in build/fuzz/artifacts-${name})"
    exit 1
  fi
  echo "fuzz $name: $(grep -m1 -o 'number_of_executed_units: [0-9]*' "$log" || echo 'ran')"
done

# The browser build compiles and links every portable source (a missing back end fails the link),
# so it stands in for scripts/emcc-check.sh here.
echo "== browser build and test"
bash scripts/web.sh
(cd tests/web && npm ci --no-audit --no-fund --silent && node play.test.mjs)
