#!/usr/bin/env python3
"""Runs one test program built for WebAssembly in headless Chromium: a Qt test (or any program) whose page
Qt's build made beside it (<name>.html, .js, .wasm), served from its folder by a web server of its own.

What the program prints reaches the page's console, and is printed here as it comes; the run ends when the
page says the program exited ("Application exit", Qt's page's status line) or its exit is seen on the
console, or (a program that returns from main leaves its page running) when Qt Test said it finished and
nothing more came for a few seconds. Exit status: the program's own (its code, else 1 when Qt Test's totals counted a failure), 1 when
it did not end within the time allowed, 77 when a tool is missing (a failure when CI is set).

Usage: qtest_page.py --page FOLDER/NAME.html [--size WxH] [--timeout SECONDS]
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import TOOLS, Browser, Failure, missing_status, websocket_missing  # noqa: E402

# Qt's page writes the program's end into its status element; emscripten's runtime may also say it on the
# console.
STATUS = "(document.querySelector('#qtstatus') || {}).innerHTML || ''"
EXITED = re.compile(r"Application exit(?: with code (-?\d+))?")
TOTALS = re.compile(r"Totals: (\d+) passed, (\d+) failed")
STARTED, FINISHED = re.compile(r"\*+ Start testing of "), re.compile(r"\*+ Finished testing of ")
QUIET = 5.0  # seconds without output after Qt Test's last line that end the run


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the test program's page")
    parser.add_argument("--size", default="1024x768", help="the viewport, WxH")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--keep", help="folder for the browser's output (the page's folder by default)")
    args = parser.parse_args()
    status = missing_status(TOOLS) or websocket_missing()
    if status is not None:
        return status
    folder, page = os.path.split(os.path.abspath(args.page))
    size = tuple(int(v) for v in args.size.split("x"))
    keep = args.keep or os.path.join(folder, "page-output", os.path.splitext(page)[0])
    try:
        with Browser(folder, size=size, keep=keep) as browser:
            browser.open(page, wait=False)
            shown, code, failed, finished, quiet_since = 0, None, 0, False, time.monotonic()
            deadline = time.monotonic() + args.timeout
            while time.monotonic() < deadline:
                browser.pump(1.0)
                try:
                    said = EXITED.search(browser.evaluate(STATUS, timeout=5) or "")
                except Failure:  # a test that waits holds the page's thread: its console still comes
                    said = None
                for level, line in browser.console[shown:]:
                    print(line if level in ("log", "info") else f"[{level}] {line}", flush=True)
                    totals = TOTALS.search(line)
                    failed += int(totals.group(2)) if totals else 0
                    finished = bool(FINISHED.search(line)) or (finished and not STARTED.search(line))
                    said = said or EXITED.search(line)
                    quiet_since = time.monotonic()
                shown = len(browser.console)
                if said:
                    code = int(said.group(1)) if said.group(1) is not None else 0
                    break
                # A program that returns from main leaves the page running: Qt Test's last line, and nothing
                # after it for a while, is its end.
                if finished and time.monotonic() - quiet_since > QUIET:
                    code = 1 if failed else 0
                    break
            if code is None:
                print(f"FAILED: {page} did not end within {args.timeout:.0f} s")
                return 1
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    if code == 0 and failed:
        code = 1
    print(f"{page}: exit code {code}")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
