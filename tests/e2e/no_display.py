#!/usr/bin/env python3
"""Without a display the program says so in one clear line and ends with status 1: no crash, no core dump.

Two cases: no display named at all, and a display named where no server answers.
"""

import argparse
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    cases = {
        "no display named": base,
        "a display with no server": dict(base, DISPLAY=":1999"),
    }
    failed = 0
    for name, env in cases.items():
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([os.path.abspath(args.program)], cwd=folder, env=env, capture_output=True,
                                  text=True, timeout=30)
            cores = [f for f in os.listdir(folder) if f.startswith("core")]
        said = [line for line in done.stderr.splitlines() if line.startswith("gallopix:")]
        if done.returncode != 1 or len(said) != 1 or "display" not in said[0] or cores:
            failed += 1
            print(f"FAILED: {name}: status {done.returncode}, stderr {done.stderr!r}, cores {cores}")
        else:
            print(f"ok: {name}: status 1, {said[0]!r}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
