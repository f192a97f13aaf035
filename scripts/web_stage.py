#!/usr/bin/env python3
"""Stages the browser build's content: the shipped files the first screen needs (packed into
tiles.data) and a copy of the content server's folder beside the page.

usage: web_stage.py ASSETS STAGE SITE
"""
import json
import pathlib
import shutil
import sys


def shrink_opaque_pictures(art: pathlib.Path) -> None:
    """Large pictures without transparency (the backgrounds) go as JPEG: a quarter of the bytes the
    page waits for, no visible change on a phone. Sprites resolve by name with either ending."""
    try:
        from PIL import Image
    except ImportError:
        print("web_stage: python3-pil missing: backgrounds stay PNG", file=sys.stderr)
        return
    for png in sorted(art.rglob("*.png")):
        if png.stat().st_size < 64 * 1024:
            continue
        with Image.open(png) as im:
            if im.mode != "RGB":
                continue
            im.save(png.with_suffix(".jpg"), "JPEG", quality=85, optimize=True)
        png.unlink()


def main() -> int:
    assets, stage, site = (pathlib.Path(a) for a in sys.argv[1:4])
    if not (assets / "embed.json").is_file():
        print(f"web_stage: {assets} has no embed.json (build the release preset's assets first)", file=sys.stderr)
        return 1
    shipped = stage / "assets"
    if shipped.exists():
        shutil.rmtree(shipped)
    shipped.mkdir(parents=True)
    manifest = json.loads((assets / "embed.json").read_text())
    keep = {"embed.json", "fonts.json", manifest.get("remoteConfig", "remote_config.json"),
            manifest["songTxt"], manifest["localizationTxt"]}
    # Recordings are most of the bytes: they come from the server beside the page when a song opens.
    keep.update(e["path"] for e in manifest.get("embedData", []) if not e["path"].endswith(".mp3"))
    for name in sorted(keep):
        src = assets / name
        if src.is_file():
            (shipped / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(src, shipped / name)
    # Art, themes and the short sounds; the piano samples and the menu music stay on the server.
    for folder in ("art", "themes"):
        if (assets / folder).is_dir():
            shutil.copytree(assets / folder, shipped / folder)
    shrink_opaque_pictures(shipped / "art")
    (shipped / "sounds").mkdir(exist_ok=True)
    for f in (assets / "sounds").glob("*.wav"):
        shutil.copy2(f, shipped / "sounds" / f.name)
    # The content server's folder, served beside the page.
    site.mkdir(parents=True, exist_ok=True)
    if (site / "content").exists():
        shutil.rmtree(site / "content")
    shutil.copytree(assets / "content", site / "content")
    # The bold and fallback faces of the font table, fetched after the first frame (src/app/web/WebFonts.h).
    fonts = json.loads((assets / "fonts.json").read_text()) if (assets / "fonts.json").is_file() else {}
    if (site / "fonts").exists():
        shutil.rmtree(site / "fonts")
    (site / "fonts").mkdir()
    for face, style in (("ui", "bold"), ("fallback", "regular"), ("fallback", "bold")):
        late = pathlib.Path(fonts.get(face, {}).get(style, "") or "/nonexistent")
        if late.is_file():
            shutil.copy2(late, site / "fonts" / late.name)
    # The piano notes of songs without a recording: fetched after the first frame, kept in storage.
    if (site / "piano").exists():
        shutil.rmtree(site / "piano")
    if (assets / "Piano").is_dir():
        shutil.copytree(assets / "Piano", site / "piano")
    (stage / ".staged").write_text("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
