#!/usr/bin/env python3
"""The Windows program file carries the game's icon at every size the assets draw, each the assets' own
picture, and a version resource that names the product, its version, a description and the copyright.

Usage: program_file.py --program Gallopix.exe --windres WINDRES --icons DIR --version X.Y.Z
(DIR holds <size>/gallopix.png, the icon as the build draws it for the desktop)."""
import argparse
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path


def resources(windres, program, kind):
    """The program's resources as windres gives them: kind "rc" (text) or "res" (binary)."""
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / f"out.{kind}"
        subprocess.run([windres, "-i", str(program), "-O", kind, "-o", str(out)], check=True)
        return out.read_bytes()


def icon_images(res):
    """Every RT_ICON resource's data in a .res file, by its id."""
    images, at = {}, 0
    while at + 8 <= len(res):
        data_size, header_size = struct.unpack_from("<II", res, at)
        header = res[at + 8:at + header_size]
        kind = struct.unpack_from("<HH", header, 0)
        name = struct.unpack_from("<HH", header, 4)
        if kind[0] == 0xFFFF and kind[1] == 3 and name[0] == 0xFFFF:
            images[name[1]] = res[at + header_size:at + header_size + data_size]
        at += header_size + data_size
        at += (-at) % 4
    return images


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--windres", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    failures = []

    rc = resources(args.windres, args.program, "rc").decode("latin-1")
    wanted = {
        "ProductName": "Gallopix",
        "FileVersion": args.version,
        "ProductVersion": args.version,
        "OriginalFilename": "Gallopix.exe",
    }
    for key, value in wanted.items():
        if not re.search(r'VALUE "%s", "%s"' % (key, re.escape(value)), rc):
            failures.append(f"the version resource lacks {key} = {value}")
    for key in ("FileDescription", "LegalCopyright"):
        if not re.search(r'VALUE "%s", "[^"]{8,}"' % key, rc):
            failures.append(f"the version resource has no {key}")
    numbers = ",".join(args.version.split(".")) + ",0"
    if not re.search(r"FILEVERSION\s+" + numbers.replace(",", r",\s*"), rc):
        failures.append(f"FILEVERSION is not {numbers}")

    # Each icon image is a PNG: the same pixels as the build's picture of that size.
    images = icon_images(resources(args.windres, args.program, "res"))
    sizes = sorted(int(p.parent.name) for p in Path(args.icons).glob("*/gallopix.png"))
    if not sizes:
        failures.append(f"no icon pictures in {args.icons}")
    by_size = {}
    for data in images.values():
        if data[:8] == b"\x89PNG\r\n\x1a\n":
            width, height = struct.unpack(">II", data[16:24])
            by_size[width] = data
    for size in sizes:
        if size not in by_size:
            failures.append(f"the program file has no {size} px icon (it has {sorted(by_size)})")
            continue
        with tempfile.TemporaryDirectory() as folder:
            carried = Path(folder) / "carried.png"
            carried.write_bytes(by_size[size])
            compared = subprocess.run(["compare", "-metric", "AE", str(carried), str(Path(args.icons) / str(size) / "gallopix.png"),
                                       "null:"], capture_output=True, text=True)
            differing = compared.stderr.strip().split()[0] if compared.stderr.strip() else "?"
            if compared.returncode != 0 or differing not in ("0", "0.0"):
                failures.append(f"the {size} px icon differs from the game's picture in {differing} pixels")

    for failure in failures:
        print("FAIL:", failure)
    print(f"icon sizes carried: {sorted(by_size)}; version {args.version}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
