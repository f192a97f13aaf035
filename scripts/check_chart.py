#!/usr/bin/env python3
"""Checks that built songs make playable charts, the way the game builds them.

For every song of the catalogue: reads its MIDI file, pairs the notes per track, combines the
tracks with 10 or more notes, groups them into rows (sample mode for MIDI-only songs, one row per
note for songs with a recording), and reports rows, long tiles, dual rows and the pace in tiles
per second. Fails when a song has no usable melody track, a broken note pairing, or a pace outside
what a player can follow. Usage: check_chart.py CATALOGUE CONTENT_ROOT [--json]
"""

import json
import os
import re
import sys


class MidiError(Exception):
    pass


def read_var(data, i):
    v = 0
    for _ in range(4):
        if i >= len(data):
            raise MidiError("truncated variable-length number")
        b = data[i]
        i += 1
        v = (v << 7) | (b & 0x7F)
        if b < 0x80:
            return v, i
    raise MidiError("variable-length number too long")


def parse_midi(data):
    if data[:4] != b"MThd":
        raise MidiError("not a MIDI file")
    fmt = int.from_bytes(data[8:10], "big")
    ntracks = int.from_bytes(data[10:12], "big")
    division = int.from_bytes(data[12:14], "big") & 0x7FFF
    pos = 8 + int.from_bytes(data[4:8], "big")
    tracks = []
    tempo = None
    denominator = None
    while pos + 8 <= len(data) and len(tracks) < ntracks:
        if data[pos:pos + 4] != b"MTrk":
            raise MidiError("bad track chunk")
        size = int.from_bytes(data[pos + 4:pos + 8], "big")
        chunk = data[pos + 8:pos + 8 + size]
        pos += 8 + size
        events = []
        name = ""
        i, tick, status = 0, 0, 0
        while i < len(chunk):
            delta, i = read_var(chunk, i)
            tick += delta
            b = chunk[i]
            if b == 0xFF:
                kind = chunk[i + 1]
                n, i = read_var(chunk, i + 2)
                body = chunk[i:i + n]
                i += n
                if kind == 0x51 and tempo is None:
                    tempo = int.from_bytes(body, "big")
                elif kind == 0x58 and denominator is None:
                    denominator = body[1]
                elif kind == 0x03 and not name:
                    name = body.decode("utf-8", "replace")
                continue
            if b in (0xF0, 0xF7):
                n, i = read_var(chunk, i + 1)
                i += n
                continue
            if b & 0x80:
                status = b
                i += 1
            kind = status & 0xF0
            if kind in (0xC0, 0xD0):
                i += 1
                continue
            d1, d2 = chunk[i], chunk[i + 1]
            i += 2
            if kind == 0x90 and d2 > 0:
                events.append((tick, "on", d1, d2))
            elif kind == 0x80 or (kind == 0x90 and d2 == 0):
                events.append((tick, "off", d1, d2))
        tracks.append((name, events))
    return fmt, division, tempo or 500000, 2 if denominator is None else denominator, tracks


def pair_notes(events, tick_duration):
    open_notes = {}
    notes = []
    for tick, kind, pitch, vel in events:
        if kind == "on":
            open_notes.setdefault(pitch, []).append((tick, vel))
        else:
            stack = open_notes.get(pitch)
            if not stack:
                raise MidiError(f"note off without note on (pitch {pitch}, tick {tick})")
            on_tick, on_vel = stack.pop()
            ticks = tick - on_tick
            notes.append({"pitch": pitch, "time": on_tick * tick_duration, "ticks": ticks,
                          "tick": on_tick, "volume": on_vel / 116})
    return notes


def build_chart(path, tick_per_tile, sample_mode):
    fmt, division, mpqn, denominator, tracks = parse_midi(open(path, "rb").read())
    tick_duration = (mpqn / 1e6) / division
    bpm = round(60000000 / mpqn * 2 ** denominator * 0.25)
    per_track = [(name, pair_notes(ev, tick_duration)) for name, ev in tracks]
    combined = sorted((n for _, ns in per_track if len(ns) >= 10 for n in ns), key=lambda n: n["time"])
    rows = []
    if sample_mode:
        brk = tick_duration * tick_per_tile * 0.8
        rest = combined
        while rest:
            t = rest[0]["time"]
            group = [n for n in rest if abs(n["time"] - t) <= brk]
            rest = [n for n in rest if abs(n["time"] - t) > brk]
            rows.append({"time": min(n["time"] for n in group), "notes": group, "ticks": tick_per_tile})
        for a, b in zip(rows, rows[1:]):
            a["ticks"] = round((b["time"] - a["time"]) / tick_duration)
        duals = sum(1 for r in rows[:-1] if any(n["ticks"] <= tick_per_tile // 2 for n in r["notes"]))
    else:
        rows = [{"time": n["time"], "notes": [n], "ticks": n["ticks"]} for n in combined]
        duals = sum(1 for a, b in zip(rows, rows[1:]) if a["time"] == b["time"])
    long_tiles = sum(1 for r in rows if r["ticks"] > 1.125 * tick_per_tile)
    length = rows[-1]["time"] - rows[0]["time"] if rows else 0.0
    # Camera pace: tile lengths per second at the first loop's speed.
    pace = (division / tick_per_tile) * (bpm / 60)
    taps_per_second = (len(rows) - 1) / length if length > 0 else 0.0
    return {
        "division": division, "bpm": bpm, "denominator": denominator, "format": fmt,
        "tracks": [{"name": name, "notes": len(ns)} for name, ns in per_track],
        "rows": len(rows), "long_tiles": long_tiles, "dual_rows": duals,
        "seconds": round(length, 2), "tiles_per_second": round(pace, 2),
        "taps_per_second": round(taps_per_second, 2),
    }


def read_catalogue(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    header = [c.strip() for c in lines[0].split("\t") if c.strip()]
    songs = []
    for line in lines[1:]:
        if not line.strip():
            continue
        cells = [c.strip() for c in line.split("\t")]
        songs.append(dict(zip(header, cells)))
    return songs


def cache_name(song, ext):
    key = f"{song['id']}_{song['songName']}_{song['author']}".strip()
    return re.sub(r"[^0-9a-zA-Z]+", "", key) + "." + ext


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    as_json = "--json" in sys.argv
    if len(args) != 2:
        sys.exit(__doc__)
    catalogue, root = args
    report, failures = [], []
    for song in read_catalogue(catalogue):
        sample_mode = song.get("urlSongFile", "") == ""
        tpt = int(song.get("tickPerTile") or 48)
        path = os.path.join(root, cache_name(song, "mid"))
        try:
            chart = build_chart(path, tpt, sample_mode)
        except (OSError, MidiError, IndexError) as e:
            failures.append(f"{song['songName']}: {e}")
            continue
        chart.update({"id": int(song["id"]), "songName": song["songName"],
                      "mode": "sample" if sample_mode else "recording", "tickPerTile": tpt})
        report.append(chart)
        name = song["songName"]
        counts = [t["notes"] for t in chart["tracks"]]
        if max(counts, default=0) < 10:
            failures.append(f"{name}: no track with 10 or more notes")
        if chart["denominator"] != 2:
            failures.append(f"{name}: time signature denominator is not a quarter (camera drifts)")
        if not 1.2 <= chart["tiles_per_second"] <= 4.5:
            failures.append(f"{name}: pace {chart['tiles_per_second']} tiles/s is out of 1.2..4.5")
        if chart["taps_per_second"] > 5.0:
            failures.append(f"{name}: {chart['taps_per_second']} taps/s is too dense")
        if not sample_mode and sum(1 for c in counts if c >= 10) != 1:
            failures.append(f"{name}: a song with a recording must chart one track only")
    if as_json:
        print(json.dumps({"songs": report, "failures": failures}, indent=1))
    else:
        for c in report:
            tracks = ", ".join(f"{t['name'] or '-'}:{t['notes']}" for t in c["tracks"])
            print(f"{c['id']:>4} {c['songName'][:24]:<24} {c['mode']:<9} tpt {c['tickPerTile']:>3} "
                  f"bpm {c['bpm']:>3} rows {c['rows']:>3} long {c['long_tiles']:>3} dual {c['dual_rows']:>3} "
                  f"{c['seconds']:>6}s {c['tiles_per_second']:>4} tiles/s {c['taps_per_second']:>4} taps/s "
                  f"[{tracks}]")
        for f in failures:
            print("FAIL", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
