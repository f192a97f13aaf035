#!/usr/bin/env python3
"""Renders the piano samples the game plays for MIDI-only songs: one Ogg Vorbis file per MIDI
pitch (OUT/21.ogg ... OUT/108.ogg), from the General MIDI soundfont's grand piano.

All 88 notes go into one MIDI file, one note every few seconds, rendered by fluidsynth in one
pass (reverb and chorus off, so the samples are dry and identical between builds), then cut into
one file per pitch. Every sample gets the same gain, so the piano keeps its natural balance.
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
        peak = max(max(pcm), -min(pcm), 1)
        scale = 0.89 * 32767 / peak

        keep = int(LENGTH * RATE)
        fade = int(FADE * RATE)
        for k, pitch in enumerate(range(LOW, HIGH + 1)):
            start = int(round(k * SLOT * RATE)) * channels
            part = pcm[start:start + keep * channels]
            part.extend([0] * (keep * channels - len(part)))
            for frame in range(keep - fade, keep):
                g = (keep - frame) / fade
                for c in range(channels):
                    part[frame * channels + c] = int(part[frame * channels + c] * g)
            one = os.path.join(work, f"{pitch}.wav")
            with wave.open(one, "wb") as w:
                w.setnchannels(channels)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(part.tobytes())
            out = os.path.join(args.out, f"{pitch}.ogg")
            # A fixed stream serial number keeps the bytes the same from build to build.
            run([args.oggenc, "-Q", "-q", "3", "--downmix", "--scale", f"{scale:.4f}",
                 "-s", str(pitch), "-o", out + ".tmp", one])
            os.replace(out + ".tmp", out)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(f"{HIGH - LOW + 1} samples\n")


if __name__ == "__main__":
    main()
