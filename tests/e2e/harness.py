"""What every real-window test of the game shares, in one module the tests import from:

- The command line every test takes (the program, its layout printer, its cues, a folder for pictures),
  and its exit status: 0 passed, 1 failed, 77 skipped when a tool is missing (a failure instead when CI is
  set, where the set-up script installs everything).
- play_session() and run_test(): a display, its servers and the player, a failure reported with what the
  program said.

The parts stand in modules of their own: servers.py (the private servers and the tools they need),
program.py (the program, where its controls stand, and the player), pictures.py (one pixel comparison),
reader.py (Orca, the screen reader), speech.py (what it said).
"""

import argparse
import os

from basics import SCREEN_H, SCREEN_W, Failure
from pictures import changed_area, differing
from program import CONTROLS, SIZES, Player, Program, area, point, read_layout
from reader import ScreenReader
from servers import (AccessibilityBus, Compositor, Display, WindowManager, missing_status, missing_tools,
                     private_session)
from speech import ORCA_TOOLS, clock

# What the tests take from here, from the parts and from this module itself.
__all__ = ["SCREEN_H", "SCREEN_W", "Failure", "changed_area", "differing", "CONTROLS", "SIZES", "Player", "Program",
           "area", "point", "read_layout", "AccessibilityBus", "Compositor", "Display", "ScreenReader",
           "WindowManager", "missing_status", "missing_tools", "private_session", "ORCA_TOOLS", "clock", "arguments",
           "fresh_folder", "play_session", "run_test"]


def arguments(doc, shots=True, windows=False, extra=()):
    """The command line a real-window test takes: the program, its layout printer (whose tables are read at
    once), its cue folder, a folder for pictures; extra holds (flag, keywords) pairs of the test's own."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--layout", required=True, help="the program that prints where each screen's controls stand")
    parser.add_argument("--cues", required=True, help="folder holding happy.wav, move.wav, victory.wav")
    if shots:
        parser.add_argument("--shots", required=True, help="folder for the pictures of each step")
    if windows:
        parser.add_argument("--windows", help="folder for a picture of each screen")
    for flag, keywords in extra:
        parser.add_argument(flag, **keywords)
    args = parser.parse_args()
    args.program, args.cues = os.path.abspath(args.program), os.path.abspath(args.cues)
    read_layout(os.path.abspath(args.layout))
    return args


def fresh_folder(folder):
    """Makes the folder, with no picture left from an earlier run."""
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.endswith(".png"):
            os.remove(os.path.join(folder, old))


def play_session(shots, make_player, services=(), numbers=range(90, 140), failed=None, below=0):
    """Starts a display numbered from numbers (below: rows of it under the game's screen, see Display), the
    services on it in order (each made by service(display)), and the player made by make_player(display,
    services); lets it play; stops everything in reverse order.
    A failure is reported with what the program printed; failed(services), where given, may give another
    status for it. Gives the exit status."""
    display = Display(shots, numbers, below)
    started = []
    player = None
    try:
        for service in services:
            started.append(service(display))
        player = make_player(display, started)
        player.play()
    except Failure as failure:
        print(f"FAILED: {failure}")
        status = failed(started) if failed else None
        if status is not None:
            return status
        if player:
            player.finish()
            with open(os.path.join(shots, "program-output.txt")) as log:
                output = log.read().strip()
            if output:
                print("program output:\n" + output)
        return 1
    finally:
        if player:
            player.finish()
        for service in reversed(started):
            service.close()
        display.close()
    return 0


def run_test(doc, tools, make_player, services=(), numbers=range(90, 140), windows=False, reader=False):
    """The whole of a test that plays one session: its command line, its tools (with reader, those of the
    accessibility bus too, and the session run inside a D-Bus session of its own), a fresh folder for the
    pictures, and the session, whose player make_player(display, args, services) makes. Gives the exit
    status."""
    args = arguments(doc, windows=windows)
    missing = missing_tools(tools, reader)
    status = private_session(missing) if reader else missing_status(missing)
    if status is not None:
        return status
    fresh_folder(args.shots)
    if windows and args.windows:
        os.makedirs(args.windows, exist_ok=True)
    status = play_session(args.shots, lambda display, started: make_player(display, args, started), services,
                          numbers)
    if status == 0:
        print(f"pictures in {args.shots}")
    return status
