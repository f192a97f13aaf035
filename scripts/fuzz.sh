#!/usr/bin/env bash
# Builds the fuzz preset (clang, ASan+UBSan) and runs one libFuzzer target for a given time.
# Usage: scripts/fuzz.sh NAME SECONDS   e.g. scripts/fuzz.sh midi 600
# Seeds come from fuzz/corpus/NAME (if present); the growing corpus and any crash files are kept in
# build/fuzz/corpus-NAME and build/fuzz/artifacts-NAME. Inputs grow up to TILES_FUZZ_MAX_LEN bytes
# (default 64 KiB, well past libFuzzer's own 4 KB). TILES_FUZZ_NO_BUILD=1 runs what is built.
set -euo pipefail
cd "$(dirname "$0")/.."

name="${1:?usage: scripts/fuzz.sh NAME SECONDS}"
seconds="${2:?usage: scripts/fuzz.sh NAME SECONDS}"
target="fuzz_${name}"

if [ "${TILES_FUZZ_NO_BUILD:-0}" != 1 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j 8 --target "$target"
fi

corpus="build/fuzz/corpus-${name}"
artifacts="build/fuzz/artifacts-${name}"
mkdir -p "$corpus" "$artifacts"
seeds=()
[ -d "fuzz/corpus/${name}" ] && seeds=("fuzz/corpus/${name}")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "build/fuzz/fuzz/${target}" -max_total_time="$seconds" -max_len="${TILES_FUZZ_MAX_LEN:-65536}" \
  -print_final_stats=1 \
  -artifact_prefix="${artifacts}/" "$corpus" "${seeds[@]}"
