#!/usr/bin/env bash
# Plays a built-in song with its recording in a window under Xvfb, with real sound servers, and
# checks from `tiles play --timing-log` that the music stays on the tiles:
#   after the first second of music the difference (chart time on the hit line minus the heard
#   position) stays within +-2 ms of its mean, and the mean is within 2 ms of zero.
# --limit-ms L: the allowed deviation from the mean (default 2), --share P: of P % of the frames
# (default 100; CI uses 97 %: on a machine of two cores the sound server's main thread, the window
# and the game share them, and a delayed server thread is a real stall the clock then follows
# within a few frames; a drifting or shifted clock still fails it).
# --driver: pulseaudio (the game's own libpulse back end), sdl-pulseaudio (SDL's PulseAudio driver),
# dummy (SDL's silent driver, timed like a card), both (pulseaudio, then dummy).
# Usage: scripts/music-sync-check.sh [--tiles PATH] [--seconds S] [--song ID]
#        [--driver pulseaudio|sdl-pulseaudio|dummy|both]
#        [--out DIR] [--limit-ms L] [--share P]
# Prints the difference at 1, 30, 60, 120 and 180 s of music (those that the run reaches).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
tiles="$here/build/release/tiles"
seconds=180
song=26
driver=both
out=""
limit=2
share=100
while [ $# -gt 0 ]; do
  case "$1" in
    --tiles) tiles="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --song) song="$2"; shift 2 ;;
    --driver) driver="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --limit-ms) limit="$2"; shift 2 ;;
    --share) share="$2"; shift 2 ;;
    *) echo "music-sync-check: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -x "$tiles" ] || { echo "music-sync-check: no tiles program at $tiles" >&2; exit 2; }

work="$(mktemp -d)"
[ -n "$out" ] || out="$work"
mkdir -p "$out"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first free number from 120.
disp=120
while [ -e "/tmp/.X11-unix/X$disp" ] || [ -e "/tmp/.X$disp-lock" ]; do disp=$((disp + 1)); done
Xvfb ":$disp" -screen 0 600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done

# A private sound server with a null sink, on a socket in our own directory. Real-time threads as a
# desktop's sound server has them, and shared memory so the stream is moved by the sink's own thread
# (through a socket the server's main thread moves it, and a busy machine delays that thread).
start_pulse() {
  mkdir -p "$work/pulse" "$work/home"
  HOME="$work/home" XDG_RUNTIME_DIR="$work" PULSE_RUNTIME_PATH="$work/pulse" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=yes --high-priority=yes \
    --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    --load="module-null-sink rate=48000" >"$work/pulse.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -S "$work/pulse/native" ] && return 0; sleep 0.1; done
  echo "music-sync-check: the sound server did not start" >&2
  cat "$work/pulse.log" >&2
  return 1
}

# Prints the figures of one timing log and fails when the music left the tiles.
report() {
  awk -F, -v name="$1" -v limit="$limit" -v share="$share" '
    $1 == "frame" && $6 != "" {
      t = $3 + 0; d = $6 + 0
      if (!started) { started = 1; t0 = t }
      if (t - t0 < 1.0) next
      n++; sum += d; ts[n] = t - t0; ds[n] = d
    }
    END {
      if (n == 0) { printf "%s: no frames with music\n", name; exit 1 }
      mean = sum / n; worst = 0; over = 0
      for (i = 1; i <= n; i++) {
        dev = ds[i] - mean; if (dev < 0) dev = -dev
        if (dev > worst) worst = dev
        if (dev > limit) over++
      }
      within = 100 * (n - over) / n
      printf "%s: %d frames, mean %.3f ms, worst deviation from the mean %.3f ms, %.2f %% within %s ms\n", name, n, mean, worst, within, limit
      split("1 30 60 120 180", marks, " ")
      line = "  difference at"
      for (k = 1; k <= 5; k++) {
        for (i = 1; i <= n; i++) if (ts[i] >= marks[k]) { line = line sprintf("  %ss: %.3f ms", marks[k], ds[i]); break }
      }
      print line
      if (mean > 2 || mean < -2 || within < share) { print "  FAIL: the music left the tiles"; exit 1 }
    }' "$2"
}

run() {
  local drv="$1" log="$out/timing-$1.csv" sdl="$1" pulse=1
  if [ "$drv" = sdl-pulseaudio ]; then sdl=pulseaudio; pulse=0; fi
  DISPLAY=":$disp" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER="$sdl" TILES_AUDIO_PULSE="$pulse" \
    "$tiles" --offline --data-dir "$work/data-$drv" play --song "$song" --demo --seconds "$seconds" \
    --timing-log "$log" >"$out/run-$drv.txt" 2>"$out/run-$drv.err" || {
      echo "music-sync-check: tiles failed with $drv" >&2; cat "$out/run-$drv.err" >&2; return 1; }
  grep -h "sound through" "$out/run-$drv.err" || true
  report "$drv" "$log"
}

rc=0
case "$driver" in pulseaudio|sdl-pulseaudio|dummy|both) ;; *) echo "music-sync-check: unknown driver $driver" >&2; exit 2 ;; esac
if [ "$driver" != dummy ]; then
  start_pulse
  own=pulseaudio
  [ "$driver" = sdl-pulseaudio ] && own=sdl-pulseaudio
  PULSE_SERVER="unix:$work/pulse/native" run "$own" || rc=1
fi
if [ "$driver" = dummy ] || [ "$driver" = both ]; then
  run dummy || rc=1
fi
exit $rc
