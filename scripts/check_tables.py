#!/usr/bin/env python3
"""Checks the built tables against the rules the game reads them by.

- localization.txt: the rules of check_localization.py (which the build also runs, with the keys
  the sources ask for).
- remote_config.json: only known keys, values of the right JSON type, the perfect-bonus lists of
  equal length with rising thresholds, active tabs and free-revive locations that exist.
- songdata_global.txt: the catalogue's columns, unique ids, and every song file it names present
  in the content folder and in embed.json.

Usage: check_tables.py ASSETS_DIR
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_catalogue import FIELDS  # noqa: E402
from check_localization import check as check_localization_table  # noqa: E402

CONFIG_TYPES = {
    "songUrl": str, "activeTabs": list, "localizeUrl": str, "bonusDiamondPercent": (int, float),
    "conditionPerfectScore": dict, "tabConfig": dict, "freeReviveItemConfig": dict,
    "maxContinueCount": int, "showFullAdsAtSongStart": int,
}


def check_localization(path, errors):
    check_localization_table(path, None, errors)


def check_remote_config(path, locations, errors):
    cfg = json.load(open(path, encoding="utf-8"))
    for key, value in cfg.items():
        if key not in CONFIG_TYPES:
            errors.append(f"{path}: unknown key {key!r}")
        elif not isinstance(value, CONFIG_TYPES[key]) or isinstance(value, bool):
            errors.append(f"{path}: {key} has the wrong type")
    perfect = cfg.get("conditionPerfectScore", {})
    combo, score = perfect.get("listCombo", []), perfect.get("listScore", [])
    if len(combo) != len(score):
        errors.append(f"{path}: listCombo and listScore differ in length")
    if combo != sorted(combo):
        errors.append(f"{path}: listCombo must rise (the last reached threshold wins)")
    if not 0 <= cfg.get("bonusDiamondPercent", 0) <= 1:
        errors.append(f"{path}: bonusDiamondPercent is a probability")
    for tab in cfg.get("activeTabs", []):
        if tab not in locations:
            errors.append(f"{path}: active tab {tab!r} is no song's location")
    for item in cfg.get("freeReviveItemConfig", {}).get("listFreeReviveItem", []):
        if item.get("location") not in locations:
            errors.append(f"{path}: free-revive location {item.get('location')!r} is no song's location")


def check_catalogue(assets, errors):
    path = os.path.join(assets, "content", "data", "Configs", "songdata_global.txt")
    lines = open(path, encoding="utf-8").read().rstrip("\n").split("\n")
    header = lines[0].split("\t")
    if header != FIELDS:
        errors.append(f"{path}: columns {header}")
    embed = json.load(open(os.path.join(assets, "embed.json"), encoding="utf-8"))
    embedded = {e["fileName"]: e["path"] for e in embed["embedData"]}
    for e in embedded.values():
        if not os.path.exists(os.path.join(assets, e)):
            errors.append(f"embed.json: {e} does not exist")
    ids, locations = set(), []
    for number, line in enumerate(lines[1:], start=2):
        song = dict(zip(header, line.split("\t")))
        if song["id"] in ids:
            errors.append(f"{path}:{number}: id {song['id']} repeats")
        ids.add(song["id"])
        for loc in song["location"].split(","):
            if loc and loc not in locations:
                locations.append(loc)
        for url in (song["urlMidiFile"], song["urlSongFile"]):
            if not url:
                continue
            name = url.rsplit("/", 1)[-1]
            if not os.path.exists(os.path.join(assets, "content", "data", "Songs", name)):
                errors.append(f"{path}:{number}: {name} is not in the content folder")
            if name not in embedded:
                errors.append(f"{path}:{number}: {name} is not a built-in file")
    return locations


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    assets = sys.argv[1]
    errors = []
    locations = check_catalogue(assets, errors)
    check_localization(os.path.join(assets, "content", "data", "Configs", "localization.txt"), errors)
    check_remote_config(os.path.join(assets, "remote_config.json"), locations, errors)
    for e in errors:
        print("FAIL", e)
    if not errors:
        print(f"tables ok: locations {', '.join(locations)}")
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
