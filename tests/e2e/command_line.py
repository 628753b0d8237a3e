#!/usr/bin/env python3
"""Qt's own command-line options change nothing: the program started with -reverse, with -style windows
or with -stylesheet looks exactly like the program started with no argument.

In a virtual X display the real program is taken, once plainly and once with each option, through the
main menu, the player set-up screen with "2 Player" chosen, the betting screen and the thank-you screen;
a picture of each window is taken and compared pixel for pixel with the plain run's. The betting
screen's ratios are drawn from the clock, so their column is left out of that comparison.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or ImageMagick here, and CI unset).
"""

import os
import shutil
import sys
import subprocess
import time

from harness import (SCREEN_H, SIZES, Failure, Player, area, arguments, differing, missing_status,
                     missing_tools, play_session)

REST = (3, SCREEN_H - 3)  # where no window of the program takes notice of the pointer: no hover, no hint


class Run(Player):
    """One run of the program with the given arguments, keeping a picture of each window in a folder."""

    def __init__(self, display, program, cues, folder, arguments):
        os.makedirs(folder, exist_ok=True)  # one picture of each window (the display's steps stay apart)
        display.point(*REST)
        super().__init__(display, program, cues, folder, arguments=arguments)
        self.pictures = folder

    def play(self):
        d = self.display
        self.seen = set()
        menu_id, menu = self.await_window("main menu", SIZES["menu"])
        self.seen.add(menu_id)
        d.press(menu, "menu", "BTGo")  # the middle of the panel either way round
        d.point(*REST)

        user_id, user = self.await_window("player set-up", SIZES["set-up"], centred=True, exclude=self.seen)
        self.seen.add(user_id)
        d.press(user, "set-up", "RadioGroup1Item2")  # "2 Player"
        d.point(*REST)
        time.sleep(0.3)
        self.await_window("player set-up chosen", SIZES["set-up"], centred=True, exclude=self.seen - {user_id})
        d.key("Return")                         # Go, the default button

        bet_id, bet = self.await_window("betting", SIZES["betting"], centred=True, exclude=self.seen)
        self.seen.add(bet_id)
        d.key("Tab")                            # from Go to Back
        d.key("Return")
        self.await_gone(bet_id, "betting screen")
        d.press(user, "set-up", "BTClose")
        self.await_gone(user_id, "player set-up screen")
        d.press(menu, "menu", "BtClose")
        self.await_gone(menu_id, "main menu")
        d.point(*REST)

        _, intro = self.await_window("thank-you", SIZES["thank-you"], centred=True, exclude=self.seen)
        d.press(intro, "thank-you", "Button2")
        self.expect_end("after Close")


def masked(path, rectangles):
    """A copy of a picture with the given rectangles painted black."""
    out = path[:-4] + "-masked.png"
    draw = []
    for x, y, w, h in rectangles:
        draw += ["-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}"]
    subprocess.run(["convert", path, "-fill", "black", *draw, out], check=True)
    return out


def ratio_columns():
    """Where each box's five ratios stand on the betting screen, with room to spare on the right and below."""
    return [(x, y, 40, 80) for x, y, _, _ in (area("betting", f"Label{9 + 5 * b}") for b in range(4))]


def compare_runs(plain, other, option):
    failures = []
    names = sorted(name for name in os.listdir(plain) if name.endswith(".png") and not name.endswith("-masked.png"))
    if len(names) < 4:
        return [f"the plain run left only {names}"]
    for name in names:
        a, b = os.path.join(plain, name), os.path.join(other, name)
        if not os.path.exists(b):
            failures.append(f"{option}: no picture of the {name[:-4]}")
            continue
        if name == "betting.png":
            a, b = masked(a, ratio_columns()), masked(b, ratio_columns())
        try:
            count = differing(a, b)
        except Failure as failure:
            count = failure  # the sizes differ, or a picture is missing
        if count != 0:
            failures.append(f"{option}: the {name[:-4]} differs from the plain run's ({count} pixels)")
        else:
            print(f"ok: {option}: the {name[:-4]} is the plain run's, pixel for pixel")
    return failures


def main():
    args = arguments(__doc__)
    status = missing_status(missing_tools(("Xvfb", "xdotool", "import", "convert")))
    if status is not None:
        return status
    shutil.rmtree(args.shots, ignore_errors=True)
    os.makedirs(args.shots)
    sheet = os.path.join(args.shots, "loud.qss")
    with open(sheet, "w") as f:
        f.write("* { background: yellow; color: green; font: bold 20px; }\n")

    variants = [("plain", []), ("reverse", ["-reverse"]), ("style-windows", ["-style", "windows"]),
                ("stylesheet", ["-stylesheet", sheet]), ("reverse-style", ["-reverse", "-style=windows"])]
    failures = []
    for name, options in variants:
        folder = os.path.join(args.shots, name)
        os.makedirs(folder)
        status = play_session(folder, lambda display, _: Run(display, args.program, args.cues,
                                                             os.path.join(folder, "windows"), options))
        if status != 0:
            failures.append(f"the run with {options or 'no argument'} failed")
            if name == "plain":
                break
        if name != "plain":  # the pictures a failed run took are compared too
            failures += compare_runs(os.path.join(args.shots, "plain", "windows"), os.path.join(folder, "windows"),
                                     " ".join(options))
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
