#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Arguments go to `tiles` instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# Without arguments: the game, in a window.
exec build/release/tiles "$@"
