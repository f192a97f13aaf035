#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Arguments go to `tiles` instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# Without arguments: the game, in a window, offline with the built-in songs.
if [ $# -eq 0 ]; then exec build/release/tiles --offline; fi
exec build/release/tiles "$@"
