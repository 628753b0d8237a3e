#!/usr/bin/env python3
"""Benchmark: what a listening screen reader costs the race tick, and how soon it speaks after a key.

In a private D-Bus session with Xvfb and openbox: the race tick benchmark (bench/race_tick) runs on the
real X display with no screen reader. Then the game runs with Orca listening; on the betting screen Tab is
pressed 20 times, a second apart, and from Orca's log (its time stamps): the delay from each key press to Orca's first
spoken line for it (the key's own echo aside), and the game's part of it, from the moment Orca has handled
the key to the moment the game's focus event reaches Orca. Medians of 20 are printed. Last, the race tick
benchmark runs again with Orca listening, and the medians of one tick are printed side by side.

Prints figures; it checks nothing. Usage: orca_bench.py --program gallopix --race-tick race_tick --cues DIR
--log orca-bench.log
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time
from datetime import datetime

from harness import (ORCA_TOOLS, Display, Failure, Player, ScreenReader, WindowManager, clock, missing_tools,
                     private_session)

STAMP = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - ")
KEY_TIME = re.compile(r"^\s+time=(\d+\.\d+)")
GAME_EVENT = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - EVENT MANAGER: \S+ for .* in \[application \| gallopix\]")


def tick_median(program, env):
    """Runs the race tick benchmark; gives its median of one tick (strides, moves, repaint) in us."""
    out = subprocess.run([program], env=env, capture_output=True, text=True, timeout=600).stdout
    found = re.search(r"one tick \(strides, five moves, repaint\):\s+([\d.]+) us", out)
    if not found:
        raise Failure(f"the race tick benchmark printed no tick:\n{out}")
    return float(found.group(1)), out


def key_delays(log_path):
    """From Orca's log: for each Tab pressed, (key to first speech, game's part), in ms."""
    with open(log_path, errors="replace") as log:
        lines = log.read().splitlines()
    delays = []
    i = 0
    while i < len(lines):
        if "type=ATSPI_KEY_PRESSED_EVENT" not in lines[i]:
            i += 1
            continue
        block = lines[i:i + 12]
        if not any("event_string=(Tab)" in line for line in block):
            i += 1
            continue
        pressed = next((float(KEY_TIME.match(l).group(1)) for l in block if KEY_TIME.match(l)), None)
        moment = datetime.fromtimestamp(pressed)
        pressed = moment.hour * 3600 + moment.minute * 60 + moment.second + moment.microsecond / 1e6
        # Orca has handled the key at the last time stamp of its processing of the key.
        j = i
        handled = None
        while j < len(lines) and not lines[j].startswith("^^^^^ PROCESS ATSPI_KEY_PRESSED_EVENT"):
            stamp = STAMP.match(lines[j])
            if stamp:
                handled = clock(stamp.group(1))
            j += 1
        event = speech = None
        for line in lines[j:]:
            if "type=ATSPI_KEY_PRESSED_EVENT" in line:
                break
            if event is None and GAME_EVENT.match(line):
                event = clock(GAME_EVENT.match(line).group(1))
            said = re.match(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'", line)
            if said and said.group(2).strip() != "tab" and speech is None:
                speech = clock(said.group(1))
        if event is not None and speech is not None and handled is not None:
            delays.append(((speech - pressed) * 1000, (event - handled) * 1000))
        i = j
    return delays


def not_run(missing):
    """A benchmark with a tool missing is not run, in CI too."""
    if not missing:
        return None
    print(f"not run: {', '.join(missing)} not installed")
    return 77


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--race-tick", required=True)
    parser.add_argument("--cues", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    status = private_session(missing_tools(ORCA_TOOLS, reader=True), not_run)
    if status is not None:
        return status

    shots = os.path.splitext(os.path.abspath(args.log))[0] + "-shots"
    os.makedirs(shots, exist_ok=True)
    display = Display(shots, range(200, 220))
    manager = reader = player = None
    try:
        manager = WindowManager(display)
        env = dict(display.env, QT_QPA_PLATFORM="xcb")
        for forced in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
            env.pop(forced, None)
        alone, _ = tick_median(os.path.abspath(args.race_tick), env)

        reader = ScreenReader(display, os.path.abspath(args.log))
        player = Player(display, os.path.abspath(args.program), os.path.abspath(args.cues))
        log = reader.log
        log.await_line(r"^Gallopix main menu", 0, 30)
        time.sleep(1.0)
        # The set-up screen, one player, then the betting screen.
        for keys, screen in ((["Return"], "player set-up"), (["space", "Return"], "betting")):
            mark = log.mark()
            for key in keys:
                display.key(key)
                time.sleep(0.5)
            log.await_line(rf"^Gallopix {screen}", mark, 15)
            time.sleep(0.5)
        for _ in range(20):
            display.key("Tab")
            time.sleep(1.0)
        time.sleep(1.0)
        delays = key_delays(args.log)
        if len(delays) < 20:
            raise Failure(f"only {len(delays)} of 20 Tab presses could be timed in Orca's log")
        delays = delays[-20:]
        speech = [d[0] for d in delays]
        game = [d[1] for d in delays]
        print(f"Tab on the betting screen, {len(delays)} presses, from Orca's log:")
        print(f"  key to Orca's first spoken line: median {statistics.median(speech):6.1f} ms "
              f"(min {min(speech):.1f}, max {max(speech):.1f})")
        print(f"  game's part (key handled by Orca to the game's focus event): median "
              f"{statistics.median(game):6.1f} ms (min {min(game):.1f}, max {max(game):.1f}; target under 50 ms)")
        player.finish()
        player = None

        env = dict(display.env, QT_QPA_PLATFORM="xcb")
        listened, _ = tick_median(os.path.abspath(args.race_tick), env)
        with open(args.log, errors="replace") as log:
            heard = "[application | race_tick]" in log.read()
        print("race tick on the X display, median of one tick (strides, five moves, repaint):")
        print(f"  no screen reader:     {alone:8.1f} us")
        print(f"  Orca listening:       {listened:8.1f} us"
              + ("" if heard else "  (Orca never heard the benchmark: the figure is not with Orca)"))
        print(f"  ratio: {listened / alone:.2f}x (target 2x or less)")
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        if player:
            player.finish()
        if reader:
            reader.close()
        if manager:
            manager.close()
        display.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
