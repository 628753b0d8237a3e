#!/usr/bin/env python3
"""The modal loops of the game's shape in Qt for WebAssembly, in a real headless Chromium: modal_probe's page
gets real clicks and keys through DevTools, and each step the program writes to the console must come.

- a dialog's exec() run from a window's show event shows, while an 800 ms timer ticks;
- a click on its button runs a message box's exec(): the box shows, the timer ticks on inside it, and Enter
  closes it, back to the dialog (the input path under asyncify);
- keys typed into the dialog's field after the box closed arrive (the hidden input keeps the keyboard);
- a message box run from a timer's slot shows, and Enter closes it (timers on the suspended stack);
- a click on Done ends the dialog's exec(), and the window's show event returns.

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
Usage: modal_probe.py --page FOLDER/modal_probe.html
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from browser import TOOLS, Browser, Failure, missing_status, websocket_missing  # noqa: E402


class Steps:
    def __init__(self, browser):
        self.browser, self.read = browser, 0

    def lines(self):
        return [text for _, text in self.browser.console]

    def expect(self, pattern, what, timeout=10.0):
        """Waits for a step written after the last one found; gives its match."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.browser.evaluate("1")  # brings in the console's messages
            lines = self.lines()
            for index in range(self.read, len(lines)):
                found = re.search(pattern, lines[index])
                if found:
                    self.read = index + 1
                    return found
            time.sleep(0.1)
        raise Failure(f"{what}: no {pattern!r} within {timeout:.0f} s; the page said: " +
                      " | ".join(self.lines()[-8:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    status = missing_status(TOOLS) or websocket_missing()
    if status is not None:
        return status
    folder, page = os.path.split(os.path.abspath(args.page))
    checks = []
    try:
        with Browser(folder, size=(1024, 768), keep=os.path.join(folder, "modal-probe-output")) as browser:
            browser.open(page, wait=False)
            steps = Steps(browser)
            shown = steps.expect(r"dialog shown, box at (\d+),(\d+), done at (\d+),(\d+)", "the dialog from the show event",
                                 timeout=60)
            box, done = (int(shown[1]), int(shown[2])), (int(shown[3]), int(shown[4]))
            checks.append("a dialog's exec() from a show event")
            browser.click(*box)
            opened = steps.expect(r"box shown, ticks (\d+)", "the box from a click")
            checks.append("a message box's exec() from a click in the dialog")
            time.sleep(2.0)
            browser.key("Enter")
            closed = steps.expect(r"box closed, ticks (\d+)", "Enter on the box")
            if int(closed[1]) < int(opened[1]) + 2:
                raise Failure(f"the timer did not tick inside the box ({opened[1]} ticks as it showed, "
                              f"{closed[1]} as it closed, 2 s later)")
            checks.append("the box closed by Enter, the timer ticking inside it")
            browser.type("ab")
            steps.expect(r"typed ab$", "keys typed after the box closed")
            checks.append("keys typed after the box closed")
            steps.expect(r"timer box shown", "the box from a timer's slot")
            browser.key("Enter")
            steps.expect(r"timer box closed", "Enter on the timer's box")
            checks.append("a message box's exec() from a timer's slot, closed by Enter")
            browser.click(*done)
            steps.expect(r"dialog closed, ticks", "Done on the dialog")
            steps.expect(r"window back", "the show event's return")
            checks.append("the dialog's exec() returned to the window")
    except Failure as failure:
        for check in checks:
            print(f"PASS: {check}")
        print(f"FAIL: {failure}")
        return 1
    for check in checks:
        print(f"PASS: {check}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
