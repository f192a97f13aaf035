#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release build, the sanitizer build,
# the thread tests under ThreadSanitizer, short runs of every fuzz target and the browser compile
# check of the portable code. TILES_FUZZ_SECONDS sets each fuzz target's run (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

# Only the tests whose code runs on several threads, and only what they link.
echo "== tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target tiles_thread_tests
echo "== tsan tests"
ctest --preset tsan -L thread -j "$jobs"

# The fuzz targets and what they link, then each for a short run from its seed corpus.
echo "== fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target tiles_fuzz
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="${target##*/fuzz_}"
  log="build/fuzz/run-${name}.log"
  if ! TILES_FUZZ_NO_BUILD=1 bash scripts/fuzz.sh "$name" "${TILES_FUZZ_SECONDS:-20}" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz $name: failed (input kept in build/fuzz/artifacts-${name})"
    exit 1
  fi
  echo "fuzz $name: $(grep -m1 -o 'number_of_executed_units: [0-9]*' "$log" || echo 'ran')"
done

echo "== browser compile check"
bash scripts/emcc-check.sh
