#!/usr/bin/env python3
"""Builds the song catalogue, the content server's folder and the list of built-in files.

Input: the hand-written song table (assets/tables/songs.txt: the catalogue's columns without the
two URLs, plus `source`, the ABC file's stem), the songs built from the ABC files, and the content
server's address. Output, under OUT (the game's resource root):

  content/data/Configs/songdata_global.txt   the catalogue the content server publishes
  content/data/Songs/<cache name>.mid|.mp3    song files, named as the game's cache names them
  embed.json                                  files built into the game, by cache name

The game reads its built-in catalogue and song files through embed.json, so the same bytes are
what `tiles serve` publishes and what a first start without network uses.
"""

import argparse
import json
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_song import read_directives  # noqa: E402

FIELDS = ["id", "songName", "author", "typeData", "typeValue", "location", "urlMidiFile",
          "urlSongFile", "tickPerTile", "theme"]
CATALOGUE_NAME = "songdata_global.txt"


def song_cache_name(song_id, name, author, ext):
    # The cache key of a song file: id, name and author joined, every non-alphanumeric run removed.
    key = f"{song_id}_{name}_{author}".strip()
    return re.sub(r"[^0-9a-zA-Z]+", "", key) + "." + ext


def read_table(path):
    text = open(path, encoding="utf-8").read()
    lines = text.split("\n")
    header = [c.strip() for c in lines[0].split("\t")]
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        if not line.strip():
            continue
        cells = [c.strip() for c in line.split("\t")]
        if len(cells) != len(header):
            raise SystemExit(f"{path}:{number}: {len(cells)} cells, the header has {len(header)}")
        rows.append((number, dict(zip(header, cells))))
    return rows


def copy_if_changed(src, dst):
    if os.path.exists(dst) and open(src, "rb").read() == open(dst, "rb").read():
        return
    shutil.copyfile(src, dst)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--table", required=True)
    ap.add_argument("--abc-dir", required=True, help="folder of the ABC sources")
    ap.add_argument("--songs", required=True, help="folder of the built NAME.mid / NAME.mp3 files")
    ap.add_argument("--content-url", required=True, help="address of the content server")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    base = args.content_url.rstrip("/")
    configs = os.path.join(args.out, "content", "data", "Configs")
    song_dir = os.path.join(args.out, "content", "data", "Songs")
    os.makedirs(configs, exist_ok=True)
    os.makedirs(song_dir, exist_ok=True)

    errors = []
    seen_ids = set()
    out_rows = []
    embed = [{"fileName": CATALOGUE_NAME, "path": f"content/data/Configs/{CATALOGUE_NAME}"}]
    wanted_files = set()
    for number, row in read_table(args.table):
        where = f"{args.table}:{number}"
        if not re.fullmatch(r"\d+", row["id"]) or row["id"] in seen_ids:
            errors.append(f"{where}: id {row['id']!r} is not a new plain integer")
        seen_ids.add(row["id"])
        if row["typeData"] == "diamond" and int(row["typeValue"] or 0) <= 0:
            errors.append(f"{where}: a diamond song needs a price")
        if " " in row["location"] or not row["location"]:
            errors.append(f"{where}: locations are comma-separated without spaces")
        if not re.fullmatch(r"\d+", row["tickPerTile"]) or int(row["tickPerTile"]) <= 0:
            errors.append(f"{where}: tickPerTile must be a positive integer")
        abc = os.path.join(args.abc_dir, row["source"] + ".abc")
        if not os.path.exists(abc):
            errors.append(f"{where}: no transcription {abc}")
            continue
        _, recording = read_directives(open(abc, encoding="utf-8").read())

        mid_name = song_cache_name(row["id"], row["songName"], row["author"], "mid")
        mp3_name = song_cache_name(row["id"], row["songName"], row["author"], "mp3")
        files = [(row["source"] + ".mid", mid_name)]
        if recording:
            files.append((row["source"] + ".mp3", mp3_name))
        for src_name, dst_name in files:
            src = os.path.join(args.songs, src_name)
            if not os.path.exists(src):
                errors.append(f"{where}: {src} was not built")
                continue
            copy_if_changed(src, os.path.join(song_dir, dst_name))
            embed.append({"fileName": dst_name, "path": f"content/data/Songs/{dst_name}"})
            wanted_files.add(dst_name)

        song = dict(row)
        song["urlMidiFile"] = f"{base}/data/Songs/{mid_name}"
        song["urlSongFile"] = f"{base}/data/Songs/{mp3_name}" if recording else ""
        out_rows.append("\t".join(song[f] for f in FIELDS))

    if errors:
        sys.stderr.write("\n".join(errors) + "\n")
        sys.exit(1)

    # Files of songs that left the table must not linger on the content server.
    for name in os.listdir(song_dir):
        if name not in wanted_files:
            os.remove(os.path.join(song_dir, name))

    table = "\t".join(FIELDS) + "\n" + "\n".join(out_rows) + "\n"
    with open(os.path.join(configs, CATALOGUE_NAME), "w", encoding="utf-8", newline="\n") as f:
        f.write(table)

    manifest = {
        "songTxt": f"content/data/Configs/{CATALOGUE_NAME}",
        "localizationTxt": "content/data/Configs/localization.txt",
        "remoteConfig": "remote_config.json",
        "embedData": embed,
        # Built-in files of the small-file loader. The localization table is deliberately not
        # here: a built-in copy under its cache name would stop the game from ever fetching the
        # published table; the built-in table (localizationTxt) already covers a start offline.
        "embedItems": [],
    }
    with open(os.path.join(args.out, "embed.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(manifest, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
