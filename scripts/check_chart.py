#!/usr/bin/env python3
"""Checks that built songs make playable charts, as the game builds them.

For every song of the catalogue: builds its chart with `tiles chart` (sample mode for MIDI-only
songs, one row per note for songs with a recording) and reports rows, long tiles, dual rows and the
pace in tiles per second. Fails when a song has no usable melody track, a broken note pairing, or a
pace outside what a player can follow.
Usage: check_chart.py CATALOGUE CONTENT_ROOT --tiles PATH [--json]
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_catalogue import song_cache_name  # noqa: E402


class ChartError(Exception):
    pass


def build_chart(tiles, path, tick_per_tile, sample_mode):
    mode = "sample" if sample_mode else "recording"
    run = subprocess.run([tiles, "chart", path, "--tick-per-tile", str(tick_per_tile), "--mode", mode, "--json"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise ChartError(run.stderr.strip() or f"tiles chart exited with {run.returncode}")
    stray = [line for line in run.stderr.splitlines() if "Note Off" in line]
    if stray:
        raise ChartError("broken note pairing: " + "; ".join(stray))
    chart = json.loads(run.stdout)
    rows = chart["rows"]
    if sample_mode:
        # A row with an empty note list is the silent partner of the row before it.
        duals = sum(1 for r in rows if not r["notes"])
        rows = [r for r in rows if r["notes"]]
    else:
        times = [r["main"]["timeAppear"] for r in rows]
        duals = sum(1 for a, b in zip(times, times[1:]) if a == b)
    long_tiles = sum(1 for r in rows if r["kind"] == "long")
    length = rows[-1]["main"]["timeAppear"] - rows[0]["main"]["timeAppear"] if rows else 0.0
    # Camera pace: tile lengths per second at the first loop's speed.
    pace = (chart["division"] / tick_per_tile) * (chart["bpm"] / 60)
    taps_per_second = (len(rows) - 1) / length if length > 0 else 0.0
    return {
        "division": chart["division"], "bpm": chart["bpm"], "denominator": chart["denominator"],
        "tracks": [{"name": t["name"], "notes": t["noteCount"]} for t in chart["tracks"]],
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


def main():
    argv = sys.argv[1:]
    as_json = "--json" in argv
    if as_json:
        argv.remove("--json")
    tiles = None
    if "--tiles" in argv and argv.index("--tiles") + 1 < len(argv):
        i = argv.index("--tiles")
        tiles = argv[i + 1]
        del argv[i:i + 2]
    if len(argv) != 2 or not tiles:
        sys.exit(__doc__)
    catalogue, root = argv
    report, failures = [], []
    for song in read_catalogue(catalogue):
        sample_mode = song.get("urlSongFile", "") == ""
        tpt = int(song.get("tickPerTile") or 48)
        path = os.path.join(root, song_cache_name(song["id"], song["songName"], song["author"], "mid"))
        try:
            chart = build_chart(tiles, path, tpt, sample_mode)
        except (OSError, ChartError, ValueError) as e:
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
