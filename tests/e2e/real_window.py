#!/usr/bin/env python3
"""Plays the real program in a virtual X display the way a person would, by clicks and keys.

Menu Go, "2 Player", two names, Go; a pick and a stake for each player, Go; the race's Go until a
horse wins, the win box answered with Enter; then Back, Back, Back, Exit and Close. Checks that each
window comes up at its size and place, and that the program ends with status 0. A picture of the
whole display is kept for each step; with --windows, a picture of each screen as well.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool here).
"""

import sys

from harness import Player, run_test

if __name__ == "__main__":
    sys.exit(run_test(__doc__, ("Xvfb", "xdotool", "import"), windows=True,
                      make_player=lambda display, args, _: Player(display, args.program, args.cues, args.windows)))
