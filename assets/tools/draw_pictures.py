#!/usr/bin/env python3
"""Draws every picture of the game and writes it as XPM: those built into the program into
assets/pictures, the desktop's icon at its other sizes into assets/icons.

    python3 assets/tools/draw_pictures.py [--preview DIR] [NAME...]

The XPM files are committed; run this again only after changing a drawing (the 256 px icon takes a
minute or two). With --preview, each picture is also written enlarged as a PPM file into DIR for a
look by eye."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glyphs  # noqa: E402
import horse  # noqa: E402
import title  # noqa: E402
from raster import grid_rows, write_xpm  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PICTURES = os.path.join(ASSETS, "pictures")
ICONS = os.path.join(ASSETS, "icons")

# The icon theme's sizes besides the program's own 32 px icon; each is drawn afresh at its size.
ICON_SIZES = (16, 48, 64, 128, 256)

MAROON = (128, 0, 0)
BLUE = (0, 0, 255)

BROWN = dict(
    outline=(44, 20, 8),
    coat=[(100, 52, 20), (146, 80, 34), (180, 108, 52), (218, 152, 90)],
    far=[(72, 36, 14), (104, 56, 22), (132, 74, 32)],
    hair=[(12, 12, 12), (40, 40, 44), (84, 84, 92)],
    sock=[(200, 196, 188), (236, 234, 228), (255, 255, 255)],
    hoof=(58, 54, 50),
    eye=(0, 0, 0),
)

GREY = dict(
    outline=(0, 0, 0),
    coat=[(96, 96, 96), (144, 144, 144), (184, 184, 184), (224, 224, 224)],
    far=[(80, 80, 80), (108, 108, 108), (136, 136, 136)],
    hair=[(0, 0, 0), (32, 32, 32), (64, 64, 64)],
    sock=[(96, 96, 96), (144, 144, 144), (184, 184, 184)],
    hoof=(32, 32, 32),
    eye=(0, 0, 0),
)


def horse_pixels(ground, socks):
    palette = dict(BROWN, ground=ground)
    return grid_rows(horse.render(palette, 0.95, 1.2, 2.6, socks=socks))


def icon_pixels(size=32):
    """The program icon, the horse placed in the square as in the 32 px design, drawn at `size`; the
    large sizes get a wider outline and a round eye and nostril."""
    palette = dict(GREY, ground=MAROON)
    k = size / 32
    return grid_rows(horse.render(palette, 0.64 * k, 0.6 * k, 3.4 * k, width=size, height=size, socks=False,
                                  line=max(1, round(size / 80)), dot=0.55 if size >= 64 else 0.0))


def drawings():
    """(folder, name, drawing function, ground colour, most colours allowed)."""
    yield PICTURES, "horse_track", lambda: horse_pixels(MAROON, socks=False), MAROON, None
    yield PICTURES, "horse_blue", lambda: horse_pixels(BLUE, socks=True), BLUE, None
    yield PICTURES, "icon", icon_pixels, MAROON, 16
    pairs = glyphs.all_pairs()
    for name in pairs:
        yield PICTURES, name, lambda name=name: pairs[name], glyphs.OLIVE, 16
    yield PICTURES, "title", title.render, (0, 0, 0), 256
    for size in ICON_SIZES:
        yield ICONS, "icon_%d" % size, lambda size=size: icon_pixels(size), MAROON, 16


def write_ppm(path, pixels, zoom):
    height, width = len(pixels), len(pixels[0])
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width * zoom, height * zoom))
        for row in pixels:
            line = b"".join(bytes(int(v) for v in rgb) * zoom for rgb in row)
            f.write(line * zoom)


def main(argv):
    preview = argv[argv.index("--preview") + 1] if "--preview" in argv else None
    only = [a for a in argv if not a.startswith("--") and a != preview]
    for folder, name, draw, ground, limit in drawings():
        if only and name not in only:
            continue
        pixels = draw()
        os.makedirs(folder, exist_ok=True)
        count = write_xpm(os.path.join(folder, name + ".xpm"), name, pixels, ground)
        if limit is not None and count > limit:
            raise SystemExit("%s has %d colours, more than %d" % (name, count, limit))
        print("%-12s %3d x %-3d %3d colours" % (name, len(pixels[0]), len(pixels), count))
        if preview:
            os.makedirs(preview, exist_ok=True)
            zoom = 8 if len(pixels) < 64 else 4 if len(pixels) < 128 else 1
            write_ppm(os.path.join(preview, name + ".ppm"), pixels, zoom)


if __name__ == "__main__":
    main(sys.argv[1:])
