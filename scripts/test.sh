#!/usr/bin/env bash
# Installs what is missing, then checks the shape of the tree (layer rules, formatting) and builds
# and runs every test: the release build, the sanitizer build and the browser compile check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

echo "== layers"
python3 scripts/check-layers.py
echo "== format"
git ls-files -- '*.h' '*.hpp' '*.cpp' | xargs clang-format --dry-run -Werror

for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "== browser compile check"
bash scripts/emcc-check.sh
