#!/usr/bin/env python3
"""The web tests' harness against a page of its own (probe_page/): what the game's tests stand on, proved.

- The page's blue button stands where its style puts it, read by pixel probes of the browser's picture at a
  1024 x 768 viewport, and at twice the pixels with a device pixel ratio of 2.
- A click on it plays happy.wav through Web Audio into the private PulseAudio: the recording of its null
  sink's monitor holds the jingle whole, after the click, at the time the page says it started it.
- Enter, Tab, F1, Alt+B and Ctrl+Q reach the page as the keys they are, and typed text reaches a field.
- The browser's languages are those asked for (navigator.languages).
- Chromium's accessibility tree holds the button by its text and the field by its label.

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import (SOUND_TOOLS, TOOLS, Browser, Failure, Recorder, close, missing_status, named_nodes,  # noqa: E402
                     outcome, recording as rec, websocket_missing)

BLUE, BLACK = (0, 0, 255), (0, 0, 0)
BUTTON = (100, 50, 120, 40)


def stands(frame, scale):
    """The button's corners are blue and the pixels just beyond them black, at the device's pixels."""
    left, top, width, height = (v * scale for v in BUTTON)
    right, bottom = left + width - 1, top + height - 1
    for point in ((left, top), (right, top), (left, bottom), (right, bottom)):
        if not close(frame.pixel(*point), BLUE):
            raise Failure(f"at a device pixel ratio of {scale} the button's corner {point} is {frame.pixel(*point)}")
    for point in ((left - 1, top), (right + 1, top), (left, top - 1), (left, bottom + 1)):
        if not close(frame.pixel(*point), BLACK):
            raise Failure(f"at a device pixel ratio of {scale} just beside the button, {point} is "
                          f"{frame.pixel(*point)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cues", required=True, help="folder holding happy.wav")
    parser.add_argument("--keep", required=True, help="folder for the pictures and the recording")
    args = parser.parse_args()
    status = missing_status(TOOLS + SOUND_TOOLS) or websocket_missing()
    if status is not None:
        return status
    os.makedirs(args.keep, exist_ok=True)
    site = tempfile.mkdtemp(prefix="gallopix-web-probe-")
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "probe_page", "index.html"), site)
    shutil.copy(os.path.join(args.cues, "happy.wav"), site)

    def checks():
        with Browser(site, size=(1024, 768), sound=True, keep=args.keep) as browser:
            browser.open()
            frame = browser.grab()
            if (frame.width, frame.height) != (1024, 768):
                raise Failure(f"the picture is {frame.width}x{frame.height}, not the viewport's 1024x768")
            stands(frame, 1)
            browser.picture(os.path.join(args.keep, "probe.png"))
            print("ok: the button stands where the page puts it, at 1024x768")

            recorder = Recorder(browser)
            if not recorder.started():
                raise Failure("the recorder got nothing from the null sink's monitor")
            time.sleep(0.5)
            clicked = time.time()
            browser.click(*(BUTTON[0] + BUTTON[2] // 2, BUTTON[1] + BUTTON[3] // 2))
            deadline = time.monotonic() + 10
            while not browser.evaluate("played.length") and time.monotonic() < deadline:
                time.sleep(0.05)
            started = browser.evaluate("played[0] || 0") / 1000.0
            time.sleep(2.5)
            samples = recorder.stop()
            rec.write_wav(os.path.join(args.keep, "probe.wav"), samples)
            if not started:
                raise Failure("the click did not start the jingle")
            cue = rec.read_cue(os.path.join(args.cues, "happy.wav"))
            at, score = rec.find_cue(samples, cue, recorder.sample_at(clicked), len(samples), rec.samples_of(150))
            if score < 0.6:
                raise Failure(f"the recording holds no jingle after the click (best match {score:.2f})")
            heard = recorder.time_of(at)
            sounded = rec.sounded_length(samples, cue, at, rec.audible_length(cue))
            if sounded < rec.audible_length(cue) * 9 // 10:
                raise Failure(f"the jingle sounds {rec.ms_of(sounded):.0f} ms of {rec.ms_of(len(cue)):.0f} ms")
            if heard < clicked or heard - started > 0.5:
                raise Failure(f"the jingle was heard {1000 * (heard - clicked):.0f} ms after the click and "
                              f"{1000 * (heard - started):.0f} ms after the page started it")
            print(f"ok: the jingle heard whole (match {score:.3f}), {1000 * (heard - clicked):.0f} ms after the click, "
                  f"{1000 * (heard - started):.0f} ms after the page started it")

            browser.key("Return", "Tab", "F1", "alt+b", "ctrl+q")
            browser.click(160, 130)
            browser.type("Ann")
            keys, text = browser.evaluate("keys"), browser.evaluate("document.getElementById('name').value")
            want = ["Enter", "Tab", "F1", "alt+Alt", "alt+b", "ctrl+Control", "ctrl+q", "A", "n", "n"]
            if keys != want or text != "Ann":
                raise Failure(f"the page received the keys {keys} and the field holds {text!r}; "
                              f"sent {want} and 'Ann'")
            print(f"ok: the keys {', '.join(keys)} reached the page, and the field holds {text!r}")

            tree = named_nodes(browser.accessibility_tree())
            for node in (("button", "Play the jingle"), ("textbox", "Name")):
                if node not in tree:
                    raise Failure(f"the accessibility tree holds no {node}: {tree}")
            print("ok: the accessibility tree holds the button and the field by their names")

        with Browser(site, size=(1024, 768), scale=2, languages=("de-DE", "de"), keep=args.keep) as browser:
            browser.open()
            frame = browser.grab()
            if (frame.width, frame.height) != (2048, 1536):
                raise Failure(f"at a device pixel ratio of 2 the picture is {frame.width}x{frame.height}")
            stands(frame, 2)
            languages = browser.evaluate("navigator.languages")
            if languages != ["de-DE", "de"]:
                raise Failure(f"navigator.languages is {languages}, not the German asked for")
            print(f"ok: at a device pixel ratio of 2 the button stands at twice its place; languages {languages}")
    try:
        return outcome(checks, f"; pictures and recording in {args.keep}")
    finally:
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
