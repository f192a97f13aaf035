#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Arguments go to `tiles` instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# Without arguments: the play screen with the first built-in song (the tutorial), in a window.
[ $# -gt 0 ] || set -- play --song 0
exec build/release/tiles "$@"
