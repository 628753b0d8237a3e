#!/usr/bin/env python3
"""Without a display the program says so in one clear line and ends with status 1: no crash, no core dump.

Cases: no display named at all; a display named where no server answers; and a Wayland display named
while Qt's Wayland platform plugin is not installed (the plugin hidden in a private mount namespace: run
as root where unshare works, else that case is skipped), where the line names the missing package.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    program = os.path.abspath(args.program)
    cases = {
        "no display named": (base, [program], "display"),
        "a display with no server": (dict(base, DISPLAY=":1999"), [program], "display"),
    }
    plugins = glob.glob("/usr/lib/*/qt6/plugins/platforms")
    without_wayland = tempfile.mkdtemp(prefix="gallopix-platforms-")
    if plugins and shutil.which("unshare") and subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0:
        for plugin in glob.glob(os.path.join(plugins[0], "*.so")):
            if "wayland" not in os.path.basename(plugin):
                shutil.copy(plugin, without_wayland)
        hide = f"mount --bind {without_wayland} {plugins[0]} && exec {program}"
        cases["a Wayland display, and no Wayland plugin"] = (
            dict(base, WAYLAND_DISPLAY="wayland-0"), ["unshare", "-m", "sh", "-c", hide], "qt6-wayland")
    else:
        print("skipped: a Wayland display, and no Wayland plugin (no private mount namespace here)")
    failed = 0
    for name, (env, command, named) in cases.items():
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run(command, cwd=folder, env=env, capture_output=True, text=True, timeout=30)
            cores = [f for f in os.listdir(folder) if f.startswith("core")]
        said = [line for line in done.stderr.splitlines() if line.startswith("gallopix:")]
        if done.returncode != 1 or len(said) != 1 or named not in said[0] or cores:
            failed += 1
            print(f"FAILED: {name}: status {done.returncode}, stderr {done.stderr!r}, cores {cores}")
        else:
            print(f"ok: {name}: status 1, {said[0]!r}")
    shutil.rmtree(without_wayland, ignore_errors=True)
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
