#!/usr/bin/env python3
"""Turns one ABC transcription into the game's MIDI file and, optionally, a rendered MP3.

The ABC file may carry directives in plain comments (abc2midi ignores them):
  % tiles: chart=1,2     voices kept in the game's MIDI (the notes to tap); default: every voice
  % tiles: recording     the song ships an MP3 rendered from the full arrangement

The MIDI the game loads keeps only the chart voices; the MP3 is rendered from every voice with
fluidsynth (reverb and chorus off, one core) and encoded by lame with fixed options, so two builds
give the same bytes.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import wave
from array import array

SAMPLE_RATE = 44100


def read_directives(text):
    chart = None
    recording = False
    for line in text.splitlines():
        m = re.match(r"^%\s*tiles:\s*(.*)$", line)
        if not m:
            continue
        for word in m.group(1).split():
            if word == "recording":
                recording = True
            elif word.startswith("chart="):
                chart = [v for v in word[len("chart="):].split(",") if v]
            else:
                raise SystemExit(f"unknown tiles directive: {word}")
    return chart, recording


def filter_voices(text, keep):
    """Drops the body blocks of voices not in `keep`. A block starts at a `V:` line."""
    if keep is None:
        return text
    out = []
    current = None  # None = header, before the first V: line
    for line in text.splitlines():
        m = re.match(r"^V:\s*(\S+)", line)
        if m:
            current = m.group(1)
        if current is None or current in keep:
            out.append(line)
    return "\n".join(out) + "\n"


def run(cmd, **kw):
    res = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if res.returncode != 0:
        sys.stderr.write(res.stdout + res.stderr)
        raise SystemExit(f"command failed ({res.returncode}): {' '.join(cmd)}")
    return res.stdout + res.stderr


def abc_to_midi(abc2midi, text, out_path, workdir):
    src = os.path.join(workdir, "in.abc")
    with open(src, "w", encoding="utf-8") as f:
        f.write(text)
    log = run([abc2midi, src, "-NCOM", "-quiet", "-o", out_path])
    # abc2midi exits 0 on most errors; its messages are the only sign.
    bad = [l for l in log.splitlines() if l.lower().startswith("error") or "error in line" in l.lower()]
    if bad or not os.path.exists(out_path):
        sys.stderr.write(log)
        raise SystemExit(f"abc2midi reported errors for {out_path}")
    warnings = [l for l in log.splitlines() if "warning" in l.lower()]
    if warnings:
        sys.stderr.write("\n".join(warnings) + "\n")
        raise SystemExit(f"abc2midi warnings for {out_path}: fix the transcription")


def read_vlq(data, i):
    """A MIDI variable-length number at data[i]: (value, index after it)."""
    value = 0
    while True:
        b = data[i]
        i += 1
        value = (value << 7) | (b & 0x7F)
        if b < 0x80:
            return value, i


def midi_length_seconds(path):
    """Seconds to the last event of the file (first tempo only, as the game times it)."""
    data = open(path, "rb").read()
    division = int.from_bytes(data[12:14], "big") & 0x7FFF
    pos = 14
    mpqn = 500000
    tempo_seen = False
    last_tick = 0
    while pos + 8 <= len(data):
        size = int.from_bytes(data[pos + 4:pos + 8], "big")
        chunk = data[pos + 8:pos + 8 + size]
        pos += 8 + size
        i, tick, status = 0, 0, 0
        while i < len(chunk):
            delta, i = read_vlq(chunk, i)
            tick += delta
            b = chunk[i]
            if b == 0xFF:
                kind = chunk[i + 1]
                i += 2
                n, i = read_vlq(chunk, i)
                if kind == 0x51 and not tempo_seen:
                    mpqn = int.from_bytes(chunk[i:i + 3], "big")
                    tempo_seen = True
                i += n
            elif b in (0xF0, 0xF7):
                i += 1
                n, i = read_vlq(chunk, i)
                i += n
            else:
                if b & 0x80:
                    status = b
                    i += 1
                i += 1 if (status & 0xF0) in (0xC0, 0xD0) else 2
        last_tick = max(last_tick, tick)
    return last_tick * mpqn / 1e6 / division


def render_mp3(tools, midi_path, out_path, workdir, tail, loop):
    wav = os.path.join(workdir, "render.wav")
    run([tools.fluidsynth, "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.8",
         "-r", str(SAMPLE_RATE), "-o", "synth.cpu-cores=1", "-o", "synth.polyphony=256",
         "-F", wav, "-T", "wav", "-O", "s16", tools.soundfont, midi_path])
    with wave.open(wav, "rb") as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        frames = w.readframes(w.getnframes())
    if width != 2 or rate != SAMPLE_RATE:
        raise SystemExit("unexpected fluidsynth output format")
    pcm = array("h")
    pcm.frombytes(frames)
    # A clip cut to the exact musical length loops without a gap; a song keeps its release tail.
    wanted = int(round((midi_length_seconds(midi_path) + (0 if loop else tail)) * SAMPLE_RATE))
    wanted_samples = wanted * channels
    if len(pcm) > wanted_samples:
        del pcm[wanted_samples:]
    elif len(pcm) < wanted_samples:
        pcm.extend([0] * (wanted_samples - len(pcm)))
    if not loop:
        fade = int(0.5 * SAMPLE_RATE) * channels
        start = max(0, len(pcm) - fade)
        for k in range(start, len(pcm)):
            pcm[k] = int(pcm[k] * (len(pcm) - k) / fade)
    peak = max(max(pcm), -min(pcm), 1)
    scale = min(4.0, 0.89 * 32767 / peak)  # about -1 dBFS
    with wave.open(wav, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(pcm.tobytes())
    tmp_mp3 = out_path + ".tmp"
    run([tools.lame, "--silent", "--nohist", "-b", "128", "-q", "2", "--noreplaygain",
         "--scale", f"{scale:.4f}", wav, tmp_mp3])
    os.replace(tmp_mp3, out_path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("abc")
    ap.add_argument("--midi", help="write the game's MIDI file (chart voices) here")
    ap.add_argument("--mp3", help="render the full arrangement to this MP3")
    ap.add_argument("--loop", action="store_true", help="cut the MP3 at the music's exact end")
    ap.add_argument("--tail", type=float, default=2.0, help="seconds kept after the last note")
    ap.add_argument("--abc2midi", default="abc2midi")
    ap.add_argument("--fluidsynth", default="fluidsynth")
    ap.add_argument("--lame", default="lame")
    ap.add_argument("--soundfont", default="/usr/share/sounds/sf2/FluidR3_GM.sf2")
    args = ap.parse_args()

    text = open(args.abc, encoding="utf-8").read()
    chart, recording = read_directives(text)
    if args.mp3 and not recording and not args.loop:
        raise SystemExit(f"{args.abc}: --mp3 given but the song has no '% tiles: recording' line")

    with tempfile.TemporaryDirectory() as work:
        if args.midi:
            tmp = args.midi + ".tmp"
            abc_to_midi(args.abc2midi, filter_voices(text, chart), tmp, work)
            os.replace(tmp, args.midi)
        if args.mp3:
            full = os.path.join(work, "full.mid")
            abc_to_midi(args.abc2midi, text, full, work)
            render_mp3(args, full, args.mp3, work, args.tail, args.loop)


if __name__ == "__main__":
    main()
