#!/usr/bin/env bash
# Compiles the portable code (engine core and game layers) with emscripten, so the browser build
# never rots, then links every object with a small program: a function that portable code declares
# but only a desktop back end defines shows as an undefined symbol at once.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/emcc
mkdir -p "$out/include"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
export NODE_PATH=/usr/share/nodejs

dirs=()
for d in src/platform src/gameplay src/session src/content src/online src/ui; do [ -d "$d" ] && dirs+=("$d"); done
mapfile -t sources < <(find "${dirs[@]}" -name '*.cpp' -not -path '*/desktop/*' -not -path '*/web/*' | sort)
sources+=(scripts/web/link_check.cpp)
rm -rf "$out/obj"
# -Wno-deprecated-experimental-coroutine: the shim uses <experimental/coroutine> on purpose.
# -mtail-call: coroutine tasks hand over to each other by symmetric transfer, which needs wasm tail calls.
printf '%s\n' "${sources[@]}" | xargs -P "${JOBS:-$(nproc)}" -I{} sh -c '
  obj="$0/obj/$(echo "{}" | tr / _).o"; mkdir -p "$0/obj"
  em++ -std=c++20 -fexceptions -mtail-call -fno-optimize-sibling-calls -Wall -Wextra -Wno-deprecated-experimental-coroutine -Isrc -I"$0/include" \
    -DTILES_VERSION=\"web\" -DTILES_SOURCE_DIR=\"\" -c "{}" -o "$obj" || { echo "emcc failed: {}" >&2; exit 255; }
' "$out"
echo "emcc: ${#sources[@]} portable sources compiled"
em++ -fexceptions -mtail-call "$out"/obj/*.o -o "$out/link_check.js"
echo "emcc: linked $out/link_check.js"
