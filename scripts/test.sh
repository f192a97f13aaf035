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

# The cloud backend for the integration tests, stopped again however the run ends. Its tests skip
# only where Node.js or PostgreSQL cannot be had (cloud.sh exit code 4).
export TILES_CLOUD_DIR="$PWD/build/cloud-ci"
trap 'bash scripts/cloud.sh stop >/dev/null 2>&1 || true' EXIT
echo "== cloud backend"
cloud_rc=0
bash scripts/cloud.sh start || cloud_rc=$?
if [ "$cloud_rc" -eq 0 ]; then
  set -a
  . "$TILES_CLOUD_DIR/cloud.env"
  set +a
elif [ "$cloud_rc" -eq 4 ]; then
  echo "cloud: Node.js 20+ or PostgreSQL is missing: the cloud integration tests are skipped"
else
  exit "$cloud_rc"
fi

for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "== browser compile check"
bash scripts/emcc-check.sh
