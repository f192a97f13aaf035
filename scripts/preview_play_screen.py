#!/usr/bin/env python3
"""Composes a still of the play screen from the built art, one per theme, to judge the look
before (and without) the game's renderer: background, lanes, tiles, hit line and the HUD.

Usage: preview_play_screen.py ASSETS_DIR OUT_DIR   (writes play_normal.png and play_rain.png)
"""

import json
import os
import shutil
import subprocess
import sys

W, H = 1080, 1920
LANE = W // 4
HIT_Y = 1560
TILE_H = 448


def image(href, x, y, w, h, opacity=1.0):
    return f'<image href="{href}" x="{x}" y="{y}" width="{w}" height="{h}" opacity="{opacity}" preserveAspectRatio="none"/>'


def long_tile(theme, x, y, h):
    # Nine-slice by hand: top, stretched middle, bottom keep their pixel heights.
    s = theme["tiles"]["long"]["slice"]
    src = theme["tiles"]["long"]["image"]
    top, bottom = s["top"], s["bottom"]
    mid = h - top - bottom
    parts = [
        f'<svg x="{x}" y="{y}" width="{LANE}" height="{top}" viewBox="0 0 256 {top}" preserveAspectRatio="none">{image(src, 0, 0, 256, TILE_H)}</svg>',
        f'<svg x="{x}" y="{y + top}" width="{LANE}" height="{mid}" viewBox="0 {top} 256 {TILE_H - top - bottom}" preserveAspectRatio="none">{image(src, 0, 0, 256, TILE_H)}</svg>',
        f'<svg x="{x}" y="{y + top + mid}" width="{LANE}" height="{bottom}" viewBox="0 {TILE_H - bottom} 256 {bottom}" preserveAspectRatio="none">{image(src, 0, 0, 256, TILE_H)}</svg>',
    ]
    return "\n".join(parts)


def compose(theme, font):
    t = theme["tiles"]
    el = [image(theme["background"]["image"], 0, 0, W, H)]
    for overlay in theme["background"].get("overlays", []):
        el.append(image(overlay["image"], 0, 0, W, H, overlay.get("opacity", 1.0)))
    for k in range(1, 4):
        el.append(image(theme["laneSeparator"], k * LANE - 2, 0, 4, H))
    # A few rows on their way down: one tapped, one long, a dual row, and the next short tile.
    el.append(image(t["tapped"], 0 * LANE, HIT_Y - 200, LANE, TILE_H, 0.9))
    el.append(image(t["short"], 2 * LANE, HIT_Y - 200 - TILE_H, LANE, TILE_H))
    el.append(long_tile(theme, 1 * LANE, HIT_Y - 200 - TILE_H - 2 * TILE_H, 2 * TILE_H))
    el.append(image(t["short"], 3 * LANE, HIT_Y - 200 - 4 * TILE_H, LANE, TILE_H))
    el.append(image(t["short"], 1 * LANE, HIT_Y - 200 - 4 * TILE_H, LANE, TILE_H))
    el.append(image(theme["hitLine"], 0, HIT_Y - 48, W, 96))
    # HUD: star strip, score, perfect label.
    icons = ["art/icons/star.png", "art/icons/star.png", "art/icons/star_empty.png",
             "art/icons/crown_empty.png", "art/icons/crown_empty.png", "art/icons/crown_empty.png"]
    for k, icon in enumerate(icons):
        el.append(image(icon, 250 + k * 100, 40, 84, 84))
    p = theme["palette"]
    el.append(f'<text x="540" y="260" font-family="{font}" font-size="120" font-weight="bold" fill="{p["text"]}" text-anchor="middle">128</text>')
    el.append(f'<text x="540" y="350" font-family="{font}" font-size="56" font-weight="bold" fill="{p["perfect"]}" text-anchor="middle">PERFECT  X12</text>')
    el.append(image("art/icons/diamond.png", 40, 40, 64, 64))
    el.append(f'<text x="118" y="92" font-family="{font}" font-size="48" fill="{p["text"]}">7</text>')
    body = "\n  ".join(el)
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n  {body}\n</svg>\n'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    font = json.load(open(os.path.join(assets, "fonts.json")))["ui"]["family"]
    for name in ("normal", "rain"):
        theme = json.load(open(os.path.join(assets, "themes", name + ".json")))
        # rsvg only loads images beside or below the SVG file, so the SVG goes into the root.
        svg = os.path.join(assets, f".preview_{name}.svg")
        with open(svg, "w") as f:
            f.write(compose(theme, font))
        png = os.path.join(out, f"play_{name}.png")
        subprocess.run([shutil.which("rsvg-convert") or "rsvg-convert", "-o", png, svg], check=True)
        os.remove(svg)
        print(png)


if __name__ == "__main__":
    main()
