#!/usr/bin/env python3
"""Started with no session bus and accessibility on, the game leaves no process behind when it ends.

The real program runs in a virtual X display with no D-Bus session address, a runtime folder of its own
that holds no bus, and Qt's accessibility forced on (as a desktop with a screen reader set up would have
it). It is left as a player leaves it (Ctrl+Q on the menu, Close on the thank-you screen). Afterwards no
process that it started may still run: any found is reported, then stopped by its id.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or dbus-launch here).
"""

import os
import shutil
import sys
import tempfile
import time
import uuid

from harness import SIZES, Failure, Player, run_test

MARK = "GALLOPIX_BUS_RUN"


def left_behind(mark):
    """Processes other than this one whose environment carries the mark: pid -> command line."""
    found = {}
    wanted = f"{MARK}={mark}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if wanted not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                found[int(entry)] = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
    return found


class Leaver(Player):
    def __init__(self, display, program, cues):
        self.runtime = tempfile.mkdtemp(prefix="gallopix-nobus-")
        os.chmod(self.runtime, 0o700)
        self.mark = uuid.uuid4().hex
        display.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        display.env.update({"XDG_RUNTIME_DIR": self.runtime, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                            MARK: self.mark})
        super().__init__(display, program, cues, None)

    def play(self):
        try:
            menu_id, _ = self.await_window("main menu", SIZES["menu"])
            time.sleep(1.0)  # time for the accessibility bridge to look for its bus
            self.display.key("ctrl+q")
            self.await_gone(menu_id, "main menu")
            _, intro = self.await_window("thank-you", SIZES["thank-you"])
            self.display.press(intro, "thank-you", "Button2")  # Close
            self.expect_end("after Close on the thank-you screen")
            time.sleep(0.5)
            found = left_behind(self.mark)
            if found:
                for pid in found:
                    try:
                        os.kill(pid, 15)
                    except ProcessLookupError:
                        pass
                raise Failure("processes left behind by the game: " +
                              "; ".join(f"{pid} {command}" for pid, command in found.items()))
            print("ok: no process of the game's is left")
        finally:
            shutil.rmtree(self.runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_test(__doc__, ("Xvfb", "xdotool", "dbus-launch"), numbers=range(190, 200),
                      make_player=lambda display, args, _: Leaver(display, args.program, args.cues)))
