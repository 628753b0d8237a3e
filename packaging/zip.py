#!/usr/bin/env python3
"""The portable zip of the game's folder, the same bytes from the same files wherever and whenever it is made:
the files in the order of a list (sorted, installer-files.cmake's zip.txt), each dated SOURCE_DATE_EPOCH as
the zip's times are (in UTC), with the mode 755 or 644 as its owner may run it or not, and no other field.

Usage: zip.py --folder DIR --list FILE --out ZIP --epoch SECONDS   (the list's names are relative to DIR)
"""

import argparse
import os
import stat
import time
import zipfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--list", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--epoch", type=int, required=True)
    args = parser.parse_args()
    # A zip's times start in 1980.
    when = time.gmtime(max(args.epoch, 315532800))[:6]
    with open(args.list, encoding="utf-8") as f:
        names = [line.rstrip("\n") for line in f if line.strip()]
    partial = args.out + ".partial"
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as out:
        for name in names:
            path = os.path.join(args.folder, name)
            entry = zipfile.ZipInfo(name, date_time=when)
            entry.create_system = 3  # Unix, for the mode below
            mode = 0o755 if os.stat(path).st_mode & stat.S_IXUSR else 0o644
            entry.external_attr = (stat.S_IFREG | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                out.writestr(entry, f.read(), compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(partial, args.out)


if __name__ == "__main__":
    main()
