#!/usr/bin/env python3
"""Every program file and library of the game's Windows folder is built to be loaded at a random place
(ASLR, with high entropy for a 64-bit one) and never runs what it holds as data (DEP): read from each file's
own PE header, the optional header's DllCharacteristics, as Windows reads them.

Usage: pe_flags.py FOLDER   (the game's folder as the installer stages it)
Exit status: 0 passed, 1 failed.
"""

import os
import struct
import sys

HIGH_ENTROPY_VA = 0x0020
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
WANTED = {"ASLR": DYNAMIC_BASE, "high-entropy ASLR": HIGH_ENTROPY_VA, "DEP": NX_COMPAT}
PE32_PLUS = 0x20B


def characteristics(path):
    """The file's DllCharacteristics and whether it is a 64-bit (PE32+) image."""
    with open(path, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    (flags,) = struct.unpack_from("<H", data, optional + 70)  # the same offset in PE32 and PE32+
    return flags, magic == PE32_PLUS


def main():
    folder = sys.argv[1]
    files = sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder)
                   for n in names if n.lower().endswith((".exe", ".dll")))
    failures = []
    for name in files:
        try:
            flags, wide = characteristics(os.path.join(folder, name))
        except ValueError as error:
            failures.append(f"{name}: {error}")
            continue
        missing = [what for what, bit in WANTED.items()
                   if not flags & bit and (wide or bit != HIGH_ENTROPY_VA)]
        print(f"{name}: DllCharacteristics 0x{flags:04x}{'' if not missing else ', without ' + ', '.join(missing)}")
        if missing:
            failures.append(f"{name} lacks {', '.join(missing)}")
    if not files:
        failures.append(f"no .exe or .dll in {folder}")
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{len(files)} files, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
