#!/usr/bin/env python3
"""Plays the real program in a virtual X display the way a person would, by clicks and keys.

Menu Go, "2 Player", two names, Go; a pick and a stake for each player, Go; the race's Go until a
horse wins, the win box answered with Enter; then Back, Back, Back, Exit and Close. Checks that each
window comes up at its size and place, and that the program ends with status 0. A picture of the
whole display is kept for each step; with --windows, a picture of each screen as well.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool here).
"""

import os
import sys
import time

from harness import SIZES, Failure, Player, run_test


class WholeGame(Player):
    """The game as a player plays it by mouse; the package test plays it with the installed program too."""

    def play(self):
        """A whole game by mouse: menu Go, "2 Player", two names, Go; a pick and a stake for each player, Go;
        the race's Go until a horse wins, the win box answered with Enter; then Back, Back, Back, Exit and
        Close. Each window must come up at its size and place, and the program end with status 0."""
        d = self.display
        menu_id, menu = self.await_window("main menu", SIZES["menu"])
        if menu[:2] != (0, 0):
            raise Failure(f"the main menu is not at the screen's corner: {menu}")
        d.press(menu, "menu", "BTGo")

        user_id, user = self.await_window("player set-up", SIZES["set-up"], centred=True)
        d.press(user, "set-up", "RadioGroup1Item2")  # "2 Player"
        d.fill(user, "set-up", "Edit1", "Ann")
        d.fill(user, "set-up", "Edit2", "Bob")
        d.picture("names-typed")
        d.press(user, "set-up", "BtGo")

        bet_id, bet = self.await_window("betting", SIZES["betting"], centred=True)
        d.press(bet, "betting", "RadioButton1")  # player 1's horse 1
        d.press(bet, "betting", "RadioButton7")  # player 2's horse 2
        d.fill(bet, "betting", "Edit1", "10")  # player 1's stake
        d.fill(bet, "betting", "Edit2", "5")
        d.picture("stakes-typed")
        d.press(bet, "betting", "BtGo")

        run_id, run = self.await_window("race", SIZES["race"], centred=True, exclude={bet_id})
        d.press(run, "race", "BTRun")
        time.sleep(2.0)
        d.picture("race-running")
        box_id, box = self.await_box({menu_id, user_id, bet_id, run_id}, timeout=180)
        d.picture("race-won")
        if self.windows_dir:
            d.window_picture(run, os.path.join(self.windows_dir, "race-won.png"))
        print(f"ok: win message at {box[0]},{box[1]} size {box[2]}x{box[3]}")
        d.point(box[0] + box[2] // 2, box[1] + 5)
        d.key("Return")
        self.await_gone(box_id, "win message")
        d.press(run, "race", "BTClose")
        self.await_gone(run_id, "race screen")
        d.picture("after-the-race")

        self.leave((bet_id, bet), (user_id, user), (menu_id, menu))


if __name__ == "__main__":
    sys.exit(run_test(__doc__, ("Xvfb", "xdotool", "import"), windows=True,
                      make_player=lambda display, args, _: WholeGame(display, args.program, args.cues, args.windows)))
