#!/usr/bin/env python3
"""Benchmarks of the game's page in headless Chromium; prints figures, checks nothing.

- Download: every file the page fetched until its main menu was painted (as the browser's network log names
  them), and the whole folder to publish, raw and gzip-compressed (as a static server that compresses sends
  them: level 6, and level 9 for the least).
- Start: from asking for the page to its main menu painted (the menu's blue panel at its place, seen in the
  browser's pictures of a few pixels), median of 9 after one to warm up, against Qt's bare window built the
  same way (its window in the page first drawn: more than one colour in it), as a ratio. Each run in a fresh
  browser profile, so nothing comes from the browser's cache.
- Race tick: the race_tick benchmark's page, its mean tick (timed race by race) against the desktop build's, as
  a ratio.
- Cue onset: on the race screen, Pause and Un Pause pressed 20 times, each playing the hoof beats at once: from
  the click's release (where the button acts) to the cue's first sample recorded from the private PulseAudio's null sink, median and worst.

Usage: bench.py --site FOLDER --layout PRINTER [--bare PAGE.html] [--race-tick PAGE.html
       --desktop-race-tick PROGRAM] [--cues FOLDER] [--runs 9]   (in build-web: site/, bare_window.html and
       race_tick.html; the layout printer is host-tools/layout)
"""

import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from browser import Browser, Failure, Recorder, close, recording as rec  # noqa: E402
import program as layout  # noqa: E402

MIB = 1024 * 1024
BLUE = (0, 0, 255)


def compressed(path, level):
    with open(path, "rb") as data:
        return len(gzip.compress(data.read(), compresslevel=level, mtime=0))


def sizes(site, names):
    raw = sum(os.path.getsize(os.path.join(site, n)) for n in names)
    return raw, sum(compressed(os.path.join(site, n), 6) for n in names), \
        sum(compressed(os.path.join(site, n), 9) for n in names)


def menu_painted(browser):
    """The menu's panel, blue at two inner corners, at the place the layout gives it in this viewport."""
    left, top, width, height = layout.area("menu", "Panel1")
    clip = (left + 4, top + 4, width - 8, height - 8)

    def test():
        frame = browser.grab(clip)
        return close(frame.pixel(0, 0), BLUE) and close(frame.pixel(frame.width - 1, frame.height - 1), BLUE)
    return test


def window_painted(browser):
    """A window of Qt's own in the page, its client area drawn: more than one colour in it (the bare window's
    label on its ground)."""
    import page as pages

    def test():
        shown = [w for w in browser.evaluate(pages.WINDOWS) or [] if w["width"] > 0 and w["height"] > 0]
        if not shown:
            return False
        w = shown[0]
        frame = browser.grab((w["left"], w["top"], w["width"], w["height"]))
        return len({frame.pixel(x, y) for y in range(0, frame.height, 4) for x in range(0, frame.width, 4)}) > 1
    return test


def start_time(site, page, painted, keep):
    """Seconds from asking for the page to painted(browser)() first true, in a fresh browser."""
    with Browser(site, keep=keep) as browser:
        asked = browser.open(page, wait=True)
        test = painted(browser)
        deadline = time.monotonic() + 60
        while not test():
            if time.monotonic() > deadline:
                raise Failure(f"{page} did not paint within 60 s")
        return time.time() - asked


def download(site, page, keep):
    """The files the page fetched from the site until its menu was painted."""
    with Browser(site, keep=keep) as browser:
        browser.call("Network.enable")
        browser.open(page, wait=False)
        test = menu_painted(browser)
        deadline = time.monotonic() + 60
        while not test() and time.monotonic() < deadline:
            pass
        time.sleep(1.0)
        names = set()
        for event in browser.events:
            if event.get("method") == "Network.responseReceived":
                response = event["params"]["response"]
                path = urllib.parse.urlparse(response["url"]).path.lstrip("/")
                if response.get("status") == 200 and path and os.path.isfile(os.path.join(site, path)):
                    names.add(path)
        return sorted(names)


def race_tick_of(text):
    """The benchmark's mean tick, timed race by race: the browser's clock steps by 100 us without the page's
    cross-origin isolation, longer than a tick takes, so one tick alone measures 0 there."""
    found = re.search(r"one tick, mean:\s*([\d.]+) us", text)
    return float(found.group(1)) if found else None


def race_tick_in_browser(site, page, keep):
    with Browser(site, keep=keep) as browser:
        browser.open(page, wait=False)
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            text = "\n".join(line for _, line in browser.console)
            if "ratio of the means:" in text:
                return race_tick_of(text), text
            if "Application exit" in (browser.evaluate("(document.querySelector('#qtstatus') || {}).innerHTML || ''")
                                      or ""):
                raise Failure(f"{page} ended without its figures: {text[-600:]}")
            try:
                browser.evaluate("1", timeout=5)  # takes in what the page printed meanwhile
            except Failure:
                pass
            time.sleep(0.5)
        raise Failure(f"{page} printed no race tick within 300 s")


def cue_onsets(site, cues, keep, count=20):
    """Pause and Un Pause on a race screen of one player, each click timed to the hoof beats' first sample."""
    move = rec.read_cue(os.path.join(cues, "move.wav"))
    onsets = []
    with Browser(site, sound=True, keep=keep) as browser:
        browser.open()
        wait_true(menu_painted(browser), "the main menu")
        browser.click(*layout.point("menu", "BTGo"))
        setup = centred("set-up")
        time.sleep(1.5)
        browser.click(*setup.point("RadioGroup1Item1"))
        browser.click(*setup.point("BtGo"))
        time.sleep(1.5)
        bet = centred("betting")
        browser.click(*bet.point("RadioButton1"))
        browser.click(*bet.point("Edit1"))
        browser.key("ctrl+a")
        browser.type("1")
        browser.click(*bet.point("BtGo"))
        time.sleep(1.5)
        race = centred("race")
        recorder = Recorder(browser)
        recorder.started()
        browser.click(*race.point("BTRun"))  # Go: the jingle, and the race runs
        time.sleep(0.3)
        clicks = []
        for _ in range(count):
            browser.click(*race.point("Btpush"), pause=0)
            clicks.append(time.time())  # the button acts as it is let go
            time.sleep(0.45)  # the hoof beats last 0.2 s; twenty presses fit in one race
        time.sleep(0.5)
        samples = recorder.stop()
        rec.write_wav(os.path.join(keep, "cue-onset.wav"), samples)
        for clicked in clicks:
            start = recorder.sample_at(clicked)
            at, score = rec.find_cue(samples, move[rec.samples_of(10):], start, start + rec.samples_of(300),
                                     rec.samples_of(100))
            if score >= 0.6:
                onsets.append((recorder.time_of(at - rec.samples_of(10)) - clicked) * 1000.0)
    return onsets


def wait_true(test, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not test():
        if time.monotonic() > deadline:
            raise Failure(f"no {what} within {timeout} s")
        time.sleep(0.05)


class centred:
    """A screen centred in the 1024 x 768 viewport, its controls' points by the layout."""

    def __init__(self, name):
        self.name = name
        width, height = layout.SIZES[name]
        self.left, self.top = (1024 - width) // 2, (768 - height) // 2

    def point(self, control):
        x, y = layout.point(self.name, control)
        return self.left + x, self.top + y


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the folder to publish")
    parser.add_argument("--layout", required=True, help="the program that prints where each screen's controls stand")
    parser.add_argument("--page", default="index.html")
    parser.add_argument("--bare", help="Qt's bare window's page, built the same way (its .html, beside its .js and .wasm)")
    parser.add_argument("--race-tick", help="the race_tick benchmark's page (its .html)")
    parser.add_argument("--desktop-race-tick", help="the desktop build's race_tick program")
    parser.add_argument("--cues", help="folder of the cues, for the onset's recording (the site's own by default)")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--keep", default=None, help="folder for the browsers' output")
    args = parser.parse_args()
    layout.read_layout(os.path.abspath(args.layout))
    keep = args.keep or os.path.join(os.getcwd(), "web-bench")
    os.makedirs(keep, exist_ok=True)

    fetched = download(args.site, args.page, keep)
    raw, six, nine = sizes(args.site, fetched)
    print(f"download, the {len(fetched)} files the page fetched until its menu was painted:")
    for name in fetched:
        print(f"  {name:32s} {os.path.getsize(os.path.join(args.site, name)) / MIB:8.2f} MiB raw, "
              f"{compressed(os.path.join(args.site, name), 9) / MIB:6.2f} MiB gzip -9")
    print(f"  in all: {raw / MIB:.2f} MiB raw, {six / MIB:.2f} MiB gzip -6, {nine / MIB:.2f} MiB gzip -9 (goal 8 MiB)")
    cues = [n for n in ("happy.wav", "move.wav", "victory.wav") if os.path.isfile(os.path.join(args.site, n))]
    german = [os.path.relpath(os.path.join(d, f), args.site) for d, _, files in os.walk(args.site) for f in files
              if f == "gallopix_de.qm"]
    raw, six, nine = sizes(args.site, sorted(set(fetched) | set(cues) | set(german)))
    print(f"  with the three cues a race fetches and a translation: {raw / MIB:.2f} MiB raw, {six / MIB:.2f} MiB "
          f"gzip -6, {nine / MIB:.2f} MiB gzip -9")
    every = sorted(os.path.relpath(os.path.join(d, f), args.site) for d, _, files in os.walk(args.site) for f in files)
    raw, six, nine = sizes(args.site, every)
    print(f"  the whole folder, {len(every)} files: {raw / MIB:.2f} MiB raw, {six / MIB:.2f} MiB gzip -6, "
          f"{nine / MIB:.2f} MiB gzip -9")

    game = [start_time(args.site, args.page, menu_painted, keep) for _ in range(args.runs + 1)][1:]
    print(f"start, asking for the page to the main menu painted, {args.runs} runs: median {statistics.median(game):.2f} s "
          f"(fastest {min(game):.2f}, slowest {max(game):.2f})")
    if args.bare:
        folder, page = os.path.split(os.path.abspath(args.bare))
        bare = [start_time(folder, page, window_painted, keep) for _ in range(args.runs + 1)][1:]
        print(f"  Qt's bare window: median {statistics.median(bare):.2f} s (fastest {min(bare):.2f}, slowest "
              f"{max(bare):.2f}); ratio {statistics.median(game) / statistics.median(bare):.2f}")

    if args.race_tick:
        tick, _ = race_tick_in_browser(*os.path.split(os.path.abspath(args.race_tick)), keep)
        line = f"race tick in the browser: {tick:.1f} us" if tick else "race tick in the browser: not printed"
        if args.desktop_race_tick:
            desktop = race_tick_of(subprocess.run([args.desktop_race_tick], capture_output=True, text=True,
                                                  env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                                                  timeout=600).stdout)
            if tick and desktop:
                line += f", desktop build (offscreen) {desktop:.1f} us, ratio {tick / desktop:.2f}"
        print(line)

    onsets = cue_onsets(args.site, args.cues or args.site, keep)
    if onsets:
        print(f"cue onset, from the click on Pause or Un Pause (its button let go) to the hoof beats' first recorded sample, "
              f"{len(onsets)} of 20 found: median {statistics.median(onsets):.0f} ms, worst {max(onsets):.0f} ms")
    else:
        print("cue onset: no hoof beats found in the recording")
    return 0


if __name__ == "__main__":
    sys.exit(main())
