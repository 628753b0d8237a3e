#!/usr/bin/env python3
"""Benchmark of the Windows build under Wine; prints figures, checks nothing.

- Cue onset: the real sound device (cue_onset.exe) opens and plays move.wav 20 times into a private PulseAudio
  with a null sink; the time from Play (and from Open) to the cue's first sample recorded from the monitor,
  median and worst.
- Start-up: in one session (one prefix, one display), the game's start (`wine explorer /desktop=...`, the prefix's
  server ended after each run) to its menu painted against
  a bare Qt window's (bare_window.exe), 9 runs each alternating after a round to warm up, seen as a pixel
  change on the display; medians and their ratio.

Usage: bench.py --build BUILD-WINDOWS-FOLDER (run where Wine, Xvfb and PulseAudio are installed).
"""

import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import recording as rec  # noqa: E402
from winegame import DESKTOP_H, DESKTOP_W, SoundServer, WineGame  # noqa: E402


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def cue_onset(build, count=20):
    folder = tempfile.mkdtemp(prefix="gallopix-bench-")
    sound = SoundServer(folder)
    env = dict(os.environ, WINEPREFIX=os.path.join(folder, "prefix"), WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree=d;mshtml=d")
    env.pop("DISPLAY", None)
    try:
        sound.start(env)
        env.update(sound.base)
        subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=120)
        recorder = rec.Recorder(sound.base)
        recorder.started()
        time.sleep(0.5)
        done = subprocess.run([ "wine", os.path.join(build, "cue_onset.exe"), windows_path(os.path.join(build, "cues")),
                               "move.wav", str(count), "700"], env=env, capture_output=True, text=True, timeout=120)
        time.sleep(1.0)
        samples = recorder.stop()
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=30)
    finally:
        sound.close()
        subprocess.run(["rm", "-rf", folder])
    plays = [tuple(float(v) for v in line.split()[1::2]) for line in done.stdout.splitlines() if line.startswith("open")]
    if len(plays) != count:
        print(f"cue onset: the player printed {len(plays)} plays: {done.stderr.strip()[-300:]}")
        return
    from_play, from_open = [], []
    for opened, played in plays:
        first = rec.first_audible(samples, recorder.sample_at(played) - rec.samples_of(50))
        if first is None:
            continue
        heard = recorder.time_of(first)
        from_play.append((heard - played) * 1000)
        from_open.append((heard - opened) * 1000)
    # A sample's time is taken from the pieces' arrival at the recorder: within about one 10 ms sink step.
    print(f"cue onset under Wine (move.wav, {len(from_play)} of {count} heard; times within a 10 ms sink step):")
    print(f"  Play to first recorded sample: median {statistics.median(from_play):.1f} ms, worst {max(from_play):.1f} ms,"
          f" best {min(from_play):.1f} ms")
    print(f"  Open to first recorded sample: median {statistics.median(from_open):.1f} ms, worst {max(from_open):.1f} ms"
          f" (the first cue: {from_open[0]:.1f} ms)")


class Pixels:
    """One pixel of an X display read straight through Xlib, fast enough to see a window's first paint."""

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetPixel.restype = ctypes.c_ulong
        self.x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        self.root = self.x.XDefaultRootWindow(self.display)

    def at(self, px, py):
        image = self.x.XGetImage(self.display, self.root, px, py, 1, 1, 0xFFFFFFFF, 2)
        value = self.x.XGetPixel(image, 0, 0)
        self.x.XFree(image)  # the pixel data of a 1 x 1 image is leaked: a few bytes a poll
        return value


def start_up(build, runs=9):
    """Seconds from each program's start to its first window painted, in one prefix on one display."""
    game = WineGame(os.path.join(build, "Gallopix.exe"), cues=os.path.join(build, "cues"))
    times = {"Gallopix.exe": [], "bare_window.exe": []}
    try:
        game.start()  # the display, the prefix, and the game once, which warms Wine's caches
        time.sleep(3)
        subprocess.run(["wineserver", "-k"], env=game.env, capture_output=True, timeout=30)
        game.game.wait(10)
        pixels = Pixels(game.display)
        # Where each first shows: the menu's blue panel; the bare window's face in the desktop's middle.
        points = {"Gallopix.exe": (DESKTOP_W // 2 - 95 + 3, DESKTOP_H // 2 - 80 + 3),
                  "bare_window.exe": (DESKTOP_W // 2, DESKTOP_H // 2)}
        painted = {}
        for run in range(runs + 1):  # a first round to warm up, not counted
            for program in times:
                point = points[program]
                began = time.monotonic()
                process = subprocess.Popen(["wine", "explorer", f"/desktop=Bench,{DESKTOP_W}x{DESKTOP_H}",
                                            os.path.join(build, program)], cwd=game.work, env=game.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                first = pixels.at(*point)  # the desktop's own face
                if run == 0:
                    time.sleep(4)
                    painted[program] = pixels.at(*point)  # the window's face there, once painted
                while pixels.at(*point) != painted[program] and time.monotonic() - began < 30:
                    time.sleep(0.002)
                shown = time.monotonic() - began
                time.sleep(0.5)
                # Everything of the prefix ends, the desktop too: each start is Wine's, the desktop's and the
                # program's, the same for both programs.
                subprocess.run(["wineserver", "-k"], env=game.env, capture_output=True, timeout=30)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
                if run > 0:
                    times[program].append(shown)
                gone = time.monotonic()
                while pixels.at(*point) != first and time.monotonic() - gone < 10:
                    time.sleep(0.01)  # the desktop's own face again before the next start
    finally:
        game.stop()
    game_ms = statistics.median(times["Gallopix.exe"]) * 1000
    bare_ms = statistics.median(times["bare_window.exe"]) * 1000
    print(f"start-up under Wine, process start to first window painted, median of {runs} (one session):")
    print(f"  Gallopix.exe (menu painted): {game_ms:.0f} ms (runs {', '.join(f'{t * 1000:.0f}' for t in times['Gallopix.exe'])})")
    print(f"  bare_window.exe:             {bare_ms:.0f} ms (runs {', '.join(f'{t * 1000:.0f}' for t in times['bare_window.exe'])})")
    print(f"  ratio of medians: {game_ms / bare_ms:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--only", choices=("onset", "start"))
    args = parser.parse_args()
    if args.only != "start":
        cue_onset(args.build)
    if args.only != "onset":
        start_up(args.build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
