#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release build, the sanitizer build
# and the browser compile check of the portable code.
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

echo "== browser compile check"
bash scripts/emcc-check.sh
