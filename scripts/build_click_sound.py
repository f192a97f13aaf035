#!/usr/bin/env python3
"""Synthesises the buttons' click: a soft wooden tap (a fast-falling sine with a touch of its fifth
and a tiny noise transient), 70 ms of 16-bit mono WAV. Pure arithmetic, so every build writes the
same bytes."""

import math
import sys
import wave
from array import array

RATE = 44100
LENGTH = 0.07


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: build_click_sound.py OUT.wav")
    n = int(LENGTH * RATE)
    out = array("h")
    phase = phase_fifth = 0.0
    noise = 424242
    for i in range(n):
        t = i / RATE
        freq = 1320.0 * (1.0 - 0.25 * min(1.0, t / 0.03))  # drops a little, like a struck block
        phase += 2 * math.pi * freq / RATE
        phase_fifth += 2 * math.pi * freq * 1.5 / RATE
        body = (math.sin(phase) + 0.3 * math.sin(phase_fifth)) * math.exp(-t * 85.0)
        noise = (noise * 1103515245 + 12345) & 0x7FFFFFFF
        transient = (noise / 0x3FFFFFFF - 1.0) * math.exp(-t * 900.0) * 0.35
        attack = min(1.0, t / 0.0015)
        tail = min(1.0, (LENGTH - t) / 0.01)
        v = (0.6 * body + transient) * attack * tail
        out.append(int(max(-1.0, min(1.0, v)) * 0.7 * 32767))
    with wave.open(sys.argv[1], "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(out.tobytes())


if __name__ == "__main__":
    main()
