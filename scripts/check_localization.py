#!/usr/bin/env python3
"""Fails the content build when the localization table would show a player an untranslated text.

- The header is a key column and the game's languages; every row one key, used once, with a cell
  for every language, none of them empty (the game finds a text by its row position, so a short row
  or a repeated key shifts every text after it), each keeping the English text's {0} placeholders.
- Every key the code asks for is in the table: Localization::Get("key", "default") and
  LocalizedText::Attach(label, "key") in the sources given with --src.

Each problem is one line naming the key; a missing key comes with the row to add.

Usage: check_localization.py TABLE [--src DIR] [--stamp FILE]
"""

import argparse
import os
import re
import sys

LANGUAGES = ["English", "Vietnamese", "French"]
# Keys the code builds at run time rather than spelling out, with the placeholders they need.
CODE_KEYS = {"17": "{0}", "19": "{0}", "24": None, "25": None, "26": "{0}"}
GET = re.compile(r'Localization::Get\(\s*"((?:[^"\\]|\\.)+)"\s*,\s*(?:"((?:[^"\\]|\\.)*)")?')
ATTACH = re.compile(r'LocalizedText::Attach\((?:\s*Label\([^,]*,\s*"((?:[^"\\]|\\.)*)")?[^;]*?,\s*"((?:[^"\\]|\\.)+)"\s*\)')


def read_table(path, errors):
    """The keys of the table (key -> line number), with every row problem added to errors."""
    lines = open(path, encoding="utf-8").read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        errors.append(f"{path}: empty table")
        return {}
    header = lines[0].split("\t")
    if header[1:] != LANGUAGES:
        errors.append(f"{path}: languages {header[1:]}, expected {LANGUAGES}")
    keys = {}
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        key = cells[0]
        if len(cells) != len(header):
            errors.append(f"{path}:{number}: {key!r} has {len(cells)} cells, the header has {len(header)}")
            continue
        if any(c != c.strip() for c in cells):
            errors.append(f"{path}:{number}: a cell of {key!r} starts or ends with white space (it is trimmed)")
        if key in keys:
            errors.append(f"{path}:{number}: key {key!r} repeats line {keys[key]}")
        keys[key] = number
        for lang, text in zip(header[1:], cells[1:]):
            if not text:
                errors.append(f"{path}:{number}: {key!r} has no {lang} text")
            for placeholder in re.findall(r"\{\d[^}]*\}", cells[1]):
                if placeholder not in text:
                    errors.append(f"{path}:{number}: the {lang} text of {key!r} lacks {placeholder}")
    for key in CODE_KEYS:
        if key not in keys:
            errors.append(f"{path}: key {key!r} used by the code is missing")
    return keys


def code_keys(src):
    """Keys the sources ask for: key -> (default text or None, first place)."""
    found = {}
    for base, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, name)
            text = open(path, encoding="utf-8").read()
            for m in GET.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                found.setdefault(m.group(1), (m.group(2), f"{path}:{line}"))
            for m in ATTACH.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                found.setdefault(m.group(2), (m.group(1), f"{path}:{line}"))
    return found


def check(table, src, errors):
    keys = read_table(table, errors)
    if src:
        for key, (default, where) in sorted(code_keys(src).items()):
            if key in keys:
                continue
            english = default.replace("\\n", "<br>") if default else "ENGLISH"
            row = "\t".join([key, english] + ["..."] * (len(LANGUAGES) - 1))
            errors.append(f"{where}: key {key!r} is not in {table}; add the row: {row}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("table")
    parser.add_argument("--src", help="source folder whose Localization::Get keys must be in the table")
    parser.add_argument("--stamp", help="file written when the table passes")
    args = parser.parse_args()
    errors = []
    check(args.table, args.src, errors)
    for e in errors:
        print("FAIL", e)
    if errors:
        sys.exit(1)
    if args.stamp:
        open(args.stamp, "w").write("ok\n")


if __name__ == "__main__":
    main()
