#!/usr/bin/env python3
"""Renders the piano samples the game plays for MIDI-only songs: one Ogg Vorbis file per MIDI
pitch (OUT/21.ogg ... OUT/108.ogg), from the General MIDI soundfont's grand piano.

All 88 notes go into one MIDI file, one note every few seconds, rendered by fluidsynth in one
pass (reverb and chorus off, so the samples are dry and identical between builds), then cut into
one file per pitch. The soundfont's high notes are far quieter than its middle (about 18 dB at
pitch 96), which buries a melody under its bass: every sample is levelled to the same loudness
over its first half second, and a short peak limiter keeps the hammer click of the top notes
from clipping.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import wave
from array import array

LOW, HIGH = 21, 108
DIVISION = 480
MPQN = 500000  # 120 quarters a minute: one quarter is 0.5 s, 960 ticks a second
SLOT = 3.0  # seconds between note starts
HOLD = 1.8  # seconds the key is held
LENGTH = 2.6  # seconds kept per sample
FADE = 0.25  # fade at the end of the kept part
RATE = 44100
BODY = 0.5  # seconds over which a note's loudness is measured
TARGET_RMS = 10 ** (-18 / 20)  # loudness of every note over BODY
MAX_GAIN = 10 ** (30 / 20)
CEILING = 10 ** (-1 / 20)  # peak of any sample
ATTACK = int(0.002 * RATE)  # limiter: frames to reach its gain before a peak
RELEASE = int(0.060 * RATE)  # and to let go after it


def var(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def piano_midi():
    ticks_per_second = DIVISION * 1e6 / MPQN
    ev = bytearray()
    ev += b"\x00\xff\x51\x03" + MPQN.to_bytes(3, "big")
    ev += b"\x00\xc0\x00"  # acoustic grand piano
    last = 0
    for k, pitch in enumerate(range(LOW, HIGH + 1)):
        on = int(round(k * SLOT * ticks_per_second))
        off = int(round((k * SLOT + HOLD) * ticks_per_second))
        ev += var(on - last) + bytes([0x90, pitch, 100])
        ev += var(off - on) + bytes([0x80, pitch, 0])
        last = off
    end = int(round((HIGH - LOW + 1) * SLOT * ticks_per_second))
    ev += var(end - last) + b"\xff\x2f\x00"
    header = b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + (1).to_bytes(2, "big") + DIVISION.to_bytes(2, "big")
    return header + b"MTrk" + len(ev).to_bytes(4, "big") + bytes(ev)


def level(part):
    """The note (mono floats) at TARGET_RMS over BODY, its peaks held under CEILING."""
    body = part[:int(BODY * RATE)]
    rms = (sum(v * v for v in body) / max(1, len(body))) ** 0.5
    gain = min(MAX_GAIN, TARGET_RMS / rms) if rms > 0 else 1.0
    part = [v * gain for v in part]
    if max(map(abs, part), default=0) <= CEILING:
        return part
    # Gain per frame no higher than the ceiling allows, reached in ATTACK frames before a peak and
    # left in RELEASE frames after it: never above the ceiling, and no click of its own.
    env = [1.0] * len(part)
    for i, v in enumerate(part):
        if abs(v) <= CEILING:
            continue
        g = CEILING / abs(v)
        for j in range(max(0, i - ATTACK), min(len(part), i + RELEASE)):
            ramp = g + (i - j) / ATTACK if j < i else g + (j - i) / RELEASE
            if ramp >= 1.0 and j > i:
                break
            if ramp < env[j]:
                env[j] = ramp
    return [v * e for v, e in zip(part, env)]


def run(cmd):
    res = subprocess.run(cmd, capture_output=True, text=True)
    if res.returncode != 0:
        sys.stderr.write(res.stdout + res.stderr)
        raise SystemExit(f"command failed: {' '.join(cmd)}")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True)
    ap.add_argument("--stamp", help="file touched when every sample is written")
    ap.add_argument("--fluidsynth", default="fluidsynth")
    ap.add_argument("--oggenc", default="oggenc")
    ap.add_argument("--soundfont", default="/usr/share/sounds/sf2/FluidR3_GM.sf2")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    with tempfile.TemporaryDirectory() as work:
        mid = os.path.join(work, "piano.mid")
        wav = os.path.join(work, "piano.wav")
        with open(mid, "wb") as f:
            f.write(piano_midi())
        run([args.fluidsynth, "-ni", "-q", "-R", "0", "-C", "0", "-g", "1.0", "-r", str(RATE),
             "-o", "synth.cpu-cores=1", "-F", wav, "-T", "wav", "-O", "s16", args.soundfont, mid])
        with wave.open(wav, "rb") as w:
            channels = w.getnchannels()
            pcm = array("h")
            pcm.frombytes(w.readframes(w.getnframes()))
        keep = int(LENGTH * RATE)
        fade = int(FADE * RATE)
        for k, pitch in enumerate(range(LOW, HIGH + 1)):
            start = int(round(k * SLOT * RATE)) * channels
            end = start + keep * channels
            # Mono, as the game plays it: measured after the channels are mixed, since the
            # soundfont pans the high notes and the mix then loses some of them.
            k = 1 / (channels * 32768)
            if channels == 2:
                part = [(left + right) * k for left, right in zip(pcm[start:end:2], pcm[start + 1:end:2])]
            else:
                part = [sum(f) * k for f in zip(*(pcm[start + c:end:channels] for c in range(channels)))]
            part.extend([0.0] * (keep - len(part)))
            part = level(part)
            for frame in range(keep - fade, keep):
                part[frame] *= (keep - frame) / fade
            one = os.path.join(work, f"{pitch}.wav")
            with wave.open(one, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                # level() keeps every value under CEILING, so none overflows.
                w.writeframes(array("h", [int(v * 32767.0) for v in part]).tobytes())
            out = os.path.join(args.out, f"{pitch}.ogg")
            # A fixed stream serial number keeps the bytes the same from build to build.
            run([args.oggenc, "-Q", "-q", "3", "-s", str(pitch), "-o", out + ".tmp", one])
            os.replace(out + ".tmp", out)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(f"{HIGH - LOW + 1} samples\n")


if __name__ == "__main__":
    main()
