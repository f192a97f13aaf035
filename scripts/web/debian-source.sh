#!/usr/bin/env bash
# Unpacks the source of a Debian package (the release this machine runs) into DEST, for the browser
# build, which compiles with emscripten what the desktop links from Debian's binary packages. apt
# checks the files against the archive's signed index. The source index lives in a private apt state
# under build/, so the machine's own sources and lists are left alone.
#
# usage: debian-source.sh PACKAGE DEST
set -euo pipefail
package=$1 dest=$2
[ -f "$dest/.unpacked" ] && exit 0
cd "$(dirname "$0")/../.."
state=$PWD/build/apt-source
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/get"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main" \
  >"$state/sources.list"
opts=(-o "Dir::Etc::SourceList=$state/sources.list" -o Dir::Etc::SourceParts=/nonexistent
      -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" -o APT::Sandbox::User=root)
[ -n "$(ls "$state/lists" 2>/dev/null | grep Sources)" ] || apt-get "${opts[@]}" update -qq
(cd "$state/get" && rm -f ./* && apt-get "${opts[@]}" source --download-only -qq "$package" >/dev/null)
orig=$(ls "$state/get"/*.orig.tar.* | head -1)
rm -rf "$dest" && mkdir -p "$dest"
tar -xf "$orig" -C "$dest" --strip-components=1
touch "$dest/.unpacked"
echo "web: $package source from $(basename "$orig")"
