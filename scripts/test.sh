#!/usr/bin/env bash
# Installs what is missing, then checks the shape of the tree (layer rules, formatting) and builds
# and runs every test: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer, the
# release build with the timing test that needs optimised code, the thread tests under
# ThreadSanitizer, short runs of every fuzz target, and the browser build with its test.
# TILES_FUZZ_SECONDS sets each fuzz target's run (default 10). TILES_CI_FULL_RELEASE=1 also builds and
# runs the whole suite in the release build (as `ctest --preset release` does by hand).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

# Each stage's wall time, and the CPU time of everything so far, so CI's cost shows where it goes.
stage_start=$SECONDS
times_file=$(mktemp)
stage() {
  local cpu
  times >"$times_file"  # in this shell: a command substitution would count its own children only
  cpu=$(tail -n 1 "$times_file" | awk '{ split($1, u, "m"); split($2, s, "m"); printf "%.0f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
  [ -n "${stage_name:-}" ] && echo "-- $stage_name: $((SECONDS - stage_start)) s wall, ${cpu} CPU-s in all so far"
  stage_name="$1"
  stage_start=$SECONDS
  echo "== $1"
}

stage layers
python3 scripts/check-layers.py
stage format
git ls-files -- '*.h' '*.hpp' '*.cpp' | xargs clang-format --dry-run -Werror

# The cloud backend for the integration tests, stopped again however the run ends. Its tests skip
# only where Node.js or PostgreSQL cannot be had (cloud.sh exit code 4).
export TILES_CLOUD_DIR="$PWD/build/cloud-ci"
trap 'bash scripts/cloud.sh stop >/dev/null 2>&1 || true' EXIT
stage "cloud backend"
cloud_rc=0
# Two browser origins for the CORS test (tests/server/cloud_cors.test.mjs); the browser test serves
# its page as the first.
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
# build (enough for its reports) cut the compile time by about two fifths, and unity builds of the
# game's libraries some more. Use the debug preset to step through code.
lean_flags=(
  "-DTILES_UNITY=ON"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1" "-DCMAKE_C_FLAGS_DEBUG=-g1"
)
# The suite runs once, under the sanitizers (every test but the windowed timing one, which needs
# optimised code and runs in the release build below).
stage "asan build"
cmake --preset asan "${lean_flags[@]}" >/dev/null
cmake --build --preset asan -j "$jobs"
stage "asan tests"
# The longest tests start first, so that the cores finish together rather than one waiting on a
# booted game that started last: each test's time from an earlier run (tests/ctest-cost-data.txt,
# refresh it from a build's own copy once ctest keeps one there).
cost_data=build/asan/Testing/Temporary/CTestCostData.txt
[ -f "$cost_data" ] || { mkdir -p "${cost_data%/*}" && cp tests/ctest-cost-data.txt "$cost_data"; }
# Twice as many tests as cores: a share of them waits on servers and time-outs in real time (on two
# cores the suite took 221 s at -j2 and 173-192 s at -j4, every run passing).
ctest --preset asan -j "$((jobs * 2))"

stage "release build"
cmake --preset release "${lean_flags[@]}" >/dev/null
if [ "${TILES_CI_FULL_RELEASE:-0}" = 1 ]; then
  cmake --build --preset release -j "$jobs"
  stage "release tests"
  ctest --preset release -j "$jobs"
else
  # The score server too: the browser test below runs one for the page to post to.
  cmake --build --preset release -j "$jobs" --target tiles tiles-score-server tiles_bench tiles_assets
  stage "release timing test"
  ctest --preset release -R '^MusicSyncWindowed$' --no-tests=error
fi

# Only the tests whose code runs on several threads, and only what they link (and the built content
# they read).
stage "tsan build"
cmake --preset tsan "${lean_flags[@]}" >/dev/null
cmake --build --preset tsan -j "$jobs" --target tiles_thread_tests
stage "tsan tests"
ctest --preset tsan -L thread -j "$jobs"

# The fuzz targets and what they link, then each for a short run from its seed corpus, as many at a
# time as there are cores (each runs on one).
stage "fuzz build"
cmake --preset fuzz "${lean_flags[@]}" >/dev/null
cmake --build --preset fuzz -j "$jobs" --target tiles_fuzz
stage "fuzz runs"
fuzz_names=()
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] && fuzz_names+=("${target##*/fuzz_}")
done
fuzz_failed=0
for ((i = 0; i < ${#fuzz_names[@]}; i += jobs)); do
  batch=("${fuzz_names[@]:i:jobs}")
  pids=()
  for name in "${batch[@]}"; do
    TILES_FUZZ_NO_BUILD=1 bash scripts/fuzz.sh "$name" "${TILES_FUZZ_SECONDS:-10}" \
      >"build/fuzz/run-${name}.log" 2>&1 &
    pids+=($!)
  done
  for k in "${!batch[@]}"; do
    name="${batch[$k]}"
    log="build/fuzz/run-${name}.log"
    if wait "${pids[$k]}"; then
      echo "fuzz $name: $(grep -m1 -o 'number_of_executed_units: [0-9]*' "$log" || echo 'ran')"
    else
      tail -n 80 "$log"
      echo "fuzz $name: failed (input kept in build/fuzz/artifacts-${name})"
      fuzz_failed=1
    fi
  done
done
[ "$fuzz_failed" = 0 ] || exit 1

# The browser build compiles and links every portable source (a missing back end fails the link),
# so it stands in for scripts/emcc-check.sh here.
stage "browser build and test"
TILES_UNITY=ON bash scripts/web.sh
(cd tests/web && npm ci --no-audit --no-fund --silent && node play.test.mjs)
stage done
