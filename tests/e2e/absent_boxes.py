#!/usr/bin/env python3
"""The boxes of absent players under a real X server: real clicks and keys on them change nothing.

Menu Go, "1 Player", a name, Go: a click on the second box's first horse and a digit typed into its stake
field leave every pixel of that box as it was, while the same on the first box changes it. Back, "4 Player",
three more names, Go: the betting screen comes up with every box in play. Then Back, Back, Exit and Close,
and the program ends with status 0. With --windows, keeps a picture of the set-up screen and of the betting
screen with one and with four players.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or ImageMagick here, outside CI).
"""

import os
import subprocess
import sys

from real_window import Failure, Player, missing_status, missing_tools, play_session, player_arguments

BOX_1 = (25, 8, 185, 130)   # BoxBet1 within the betting screen
BOX_2 = (217, 8, 185, 130)  # BoxBet2


def differing_pixels(first, second):
    """How many pixels of two pictures of one size differ."""
    done = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
    try:
        return int(float(done.stderr.split()[0]))
    except (IndexError, ValueError):
        raise Failure(f"compare {first} {second}: {done.stderr.strip()}")


class AbsentBoxesPlayer(Player):
    def box_picture(self, bet, box, name):
        """The screen's pixels where a box of the betting screen stands, the pointer parked off the boxes."""
        d = self.display
        d.run("xdotool", "mousemove", "--sync", str(bet[0] + 5), str(bet[1] + 300))
        x, y, w, h = box
        path = os.path.join(d.shots, name + ".png")
        d.window_picture((bet[0] + x, bet[1] + y, w, h), path)
        return path

    def pick_and_type(self, bet, box, digit):
        """Clicks the box's first horse, then its stake field, and types a digit there."""
        d = self.display
        d.click(bet, box[0] + 24 + 8, box[1] + 15 + 8)
        d.click(bet, box[0] + 33 + 24, box[1] + 101 + 11)
        d.key("End")
        d.type(digit)

    def play(self):
        d = self.display
        menu_id, menu = self.await_window("main menu", (1024, 768))
        panel = (1024 // 2 - 95, 768 // 2 - 80)
        d.click(menu, panel[0] + 31 + 65, panel[1] + 16 + 25)  # Go

        user_id, user = self.await_window("player set-up", (231, 217), centred=True)
        d.click(user, 14 + 8 + 10, 8 + 16 + 8)  # "1 Player": left column, first row
        d.click(user, 79 + 60, 72 + 11)  # Edit1
        d.key("ctrl+a")
        d.type("Ann")
        d.click(user, 40 + 37, 184 + 12)  # Go

        bet_id, bet = self.await_window("betting 1 player", (427, 321), centred=True)
        absent_before = self.box_picture(bet, BOX_2, "absent-before")
        present_before = self.box_picture(bet, BOX_1, "present-before")
        self.pick_and_type(bet, BOX_2, "7")
        absent_after = self.box_picture(bet, BOX_2, "absent-after")
        changed = differing_pixels(absent_before, absent_after)
        if changed:
            raise Failure(f"a click and a key on an absent player's box changed {changed} of its pixels")
        print("ok: an absent player's box took neither the click on a horse nor the typed stake")
        self.pick_and_type(bet, BOX_1, "5")
        present_after = self.box_picture(bet, BOX_1, "present-after")
        if differing_pixels(present_before, present_after) == 0:
            raise Failure("the same click and key on the player's own box changed nothing: the input went astray")
        print("ok: the player's own box took the same click and key")
        d.click(bet, 216 + 37, 280 + 12)  # Back
        self.await_gone(bet_id, "betting screen")

        d.click(user, 14 + 8 + 96 + 10, 8 + 34 + 8)  # "4 Player": right column, second row
        for row, name in ((1, "Bob"), (2, "Cid"), (3, "Dee")):
            d.click(user, 79 + 60, 72 + 24 * row + 11)
            d.key("ctrl+a")
            d.type(name)
        d.click(user, 40 + 37, 184 + 12)  # Go
        bet_id, bet = self.await_window("betting 4 players", (427, 321), centred=True, exclude={bet_id})
        self.leave((bet_id, bet), (user_id, user), (menu_id, menu), panel)


def main():
    args = player_arguments(__doc__, windows=True)
    status = missing_status(missing_tools(("Xvfb", "xdotool", "import", "compare")))
    if status is not None:
        return status
    os.makedirs(args.shots, exist_ok=True)
    for old in os.listdir(args.shots):
        if old.endswith(".png"):
            os.remove(os.path.join(args.shots, old))
    if args.windows:
        os.makedirs(args.windows, exist_ok=True)

    status = play_session(args.shots, lambda display: AbsentBoxesPlayer(
        display, os.path.abspath(args.program), os.path.abspath(args.cues), args.windows))
    if status == 0:
        print(f"pictures in {args.shots}")
    return status


if __name__ == "__main__":
    sys.exit(main())
