#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the content pipeline need.
# Idempotent and quiet when everything is already there; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang lld clang-format python3
  libclang-rt-14-dev
  # libraries
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libmpg123-dev libsoundtouch-dev libfluidsynth-dev libstb-dev libpulse-dev
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev zlib1g-dev ca-certificates
  # score server: its databases, and the load tool of its benchmark
  libsqlite3-dev libpqxx-dev postgresql wrk
  # content pipeline and fonts
  fluid-soundfont-gm fluidsynth abcmidi lame librsvg2-bin vorbis-tools
  fonts-dejavu-core fonts-wqy-microhei
  # browser build (python3-pil makes its JPEG backgrounds), its browser tests (chromium driven by
  # playwright-core) and window tests
  emscripten python3-pil xvfb xauth chromium
  # a sound server for the music-timing checks (a null sink, no sound card needed)
  pulseaudio pulseaudio-utils
  # cloud backend (scripts/cloud.sh; PostgreSQL is listed above): the health check's curl
  curl
  # the settings popup's links open in the desktop's browser through xdg-open
  xdg-utils
  # reads back the login QR codes the tests draw
  zbar-tools
)

# Node.js 20+ with npm runs the cloud backend; a machine that already has one (from any source) keeps
# it, since Debian's npm would pull its own older Node.js in beside it.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
