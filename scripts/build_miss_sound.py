#!/usr/bin/env python3
"""Synthesises the sound of a missed tile: a short low thud under a falling, slightly detuned
buzz, written as 16-bit mono WAV. Pure arithmetic, so every build writes the same bytes."""

import math
import sys
import wave
from array import array

RATE = 44100
LENGTH = 0.42


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: build_miss_sound.py OUT.wav")
    n = int(LENGTH * RATE)
    out = array("h")
    phase_a = phase_b = phase_thud = 0.0
    noise = 12345
    low = 0.0
    for i in range(n):
        t = i / RATE
        bend = 1.0 - 0.35 * min(1.0, t / LENGTH)  # falls by about a fourth
        phase_a += 2 * math.pi * 196.0 * bend / RATE
        phase_b += 2 * math.pi * 207.6 * bend / RATE  # a semitone above: the "wrong" clash
        phase_thud += 2 * math.pi * (90.0 - 50.0 * min(1.0, t / 0.08)) / RATE
        buzz = math.tanh(2.2 * (math.sin(phase_a) + 0.8 * math.sin(phase_b))) * 0.5
        buzz *= math.exp(-t * 7.0) * min(1.0, t / 0.004)
        thud = math.sin(phase_thud) * math.exp(-t * 28.0)
        noise = (noise * 1103515245 + 12345) & 0x7FFFFFFF
        low += 0.08 * ((noise / 0x3FFFFFFF - 1.0) - low)
        click = low * math.exp(-t * 90.0) * 2.5
        tail = min(1.0, (LENGTH - t) / 0.03)
        v = (0.55 * buzz + 0.5 * thud + click) * tail
        out.append(int(max(-1.0, min(1.0, v)) * 0.85 * 32767))
    with wave.open(sys.argv[1], "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(out.tobytes())


if __name__ == "__main__":
    main()
