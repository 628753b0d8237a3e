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
import sys

from harness import SIZES, Failure, Player, area, differing, run_test


class AbsentBoxesPlayer(Player):
    def box_picture(self, bet, box, name):
        """The screen's pixels where a box of the betting screen stands, the pointer parked off the boxes."""
        d = self.display
        d.point(bet[0] + 5, bet[1] + 300)
        x, y, w, h = area("betting", f"BoxBet{box}")
        path = os.path.join(d.shots, name + ".png")
        d.window_picture((bet[0] + x, bet[1] + y, w, h), path)
        return path

    def pick_and_type(self, bet, box, digit):
        """Clicks the box's first horse, then its stake field, and types a digit there."""
        d = self.display
        d.press(bet, "betting", f"RadioButton{5 * (box - 1) + 1}")
        d.press(bet, "betting", f"Edit{box}")
        d.key("End")
        d.type(digit)

    def play(self):
        d = self.display
        menu_id, menu = self.await_window("main menu", SIZES["menu"])
        d.press(menu, "menu", "BTGo")

        user_id, user = self.await_window("player set-up", SIZES["set-up"], centred=True)
        d.press(user, "set-up", "RadioGroup1Item1")  # "1 Player"
        d.fill(user, "set-up", "Edit1", "Ann")
        d.press(user, "set-up", "BtGo")

        bet_id, bet = self.await_window("betting 1 player", SIZES["betting"], centred=True)
        absent_before = self.box_picture(bet, 2, "absent-before")
        present_before = self.box_picture(bet, 1, "present-before")
        self.pick_and_type(bet, 2, "7")
        absent_after = self.box_picture(bet, 2, "absent-after")
        changed = differing(absent_before, absent_after)
        if changed:
            raise Failure(f"a click and a key on an absent player's box changed {changed} of its pixels")
        print("ok: an absent player's box took neither the click on a horse nor the typed stake")
        self.pick_and_type(bet, 1, "5")
        present_after = self.box_picture(bet, 1, "present-after")
        if differing(present_before, present_after) == 0:
            raise Failure("the same click and key on the player's own box changed nothing: the input went astray")
        print("ok: the player's own box took the same click and key")
        d.press(bet, "betting", "BTClose")
        self.await_gone(bet_id, "betting screen")

        d.press(user, "set-up", "RadioGroup1Item4")  # "4 Player"
        for field, name in (("Edit2", "Bob"), ("Edit3", "Cid"), ("Edit4", "Dee")):
            d.fill(user, "set-up", field, name)
        d.press(user, "set-up", "BtGo")
        bet_id, bet = self.await_window("betting 4 players", SIZES["betting"], centred=True, exclude={bet_id})
        self.leave((bet_id, bet), (user_id, user), (menu_id, menu))


if __name__ == "__main__":
    sys.exit(run_test(__doc__, ("Xvfb", "xdotool", "import", "convert"), windows=True,
                      make_player=lambda display, args, _: AbsentBoxesPlayer(display, args.program, args.cues,
                                                                             args.windows)))
