"""One pixel comparison for the real-window tests, by ImageMagick: how many pixels differ between two
pictures, and the rectangle that holds them."""

import re
import subprocess

from basics import Failure


def magick(a, b, area, *tail):
    """Runs ImageMagick on the black-and-white picture of where a and b differ (within area). Colours
    alone count: weston's pictures carry an alpha channel that varies from one picture to the next where a
    frame's shadow falls on nothing. Pictures of different sizes are a failure."""
    crop = ["-alpha", "off"] + (["-crop", "{2}x{3}+{0}+{1}".format(*area), "+repage"] if area else [])
    done = subprocess.run(["convert", "(", a, *crop, ")", "(", b, *crop, ")", "-format", "%wx%h\\n",
                           "-write", "info:", "-compose", "difference", "-composite", "-colorspace", "gray",
                           "-threshold", "0", *tail], capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise Failure(f"cannot compare {a} and {b}: {done.stderr.strip()}")
    lines = done.stdout.strip().splitlines()
    if len(lines) < 3 or lines[0] != lines[1]:
        raise Failure(f"{a} and {b} are not of one size: {' and '.join(lines[:2])}")
    return lines[2].strip()


def differing(a, b, area=None):
    """How many pixels differ between two pictures (within area, as (x, y, w, h))."""
    return round(float(magick(a, b, area, "-format", "%[fx:mean*w*h]", "info:")))


def changed_area(a, b, area=None):
    """The rectangle (x, y, w, h) holding every pixel that differs between two pictures (within area), or
    None when they are the same there."""
    if differing(a, b, area) == 0:
        return None
    # A black border keeps the trimmed box honest when a corner pixel differs too.
    found = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)",
                     magick(a, b, area, "-bordercolor", "black", "-border", "1", "-format", "%@", "info:"))
    if not found:
        raise Failure(f"cannot compare {a} and {b}")
    w, h, x, y = (int(v) for v in found.groups())
    x, y = x - 1, y - 1
    if area:
        x, y = x + area[0], y + area[1]
    return (x, y, w, h)
