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
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_window import (SCREEN_H, SCREEN_W, Failure, Player, missing_status, missing_tools,  # noqa: E402
                         play_session, player_arguments)

# Where each box's five ratios stand on the betting screen (box left and top, plus the labels' place).
RATIO_COLUMNS = [(x + 120, y + 16, 40, 80) for x, y in ((25, 8), (217, 8), (25, 144), (217, 144))]


class Run(Player):
    """One run of the program with the given arguments, keeping a picture of each window in a folder."""

    def __init__(self, display, program, cues, folder, arguments):
        os.makedirs(folder, exist_ok=True)  # one picture of each window (the display's steps stay apart)
        # The pointer rests where no window of the program takes notice of it: no hover, no hint.
        display.run("xdotool", "mousemove", "--sync", "3", str(SCREEN_H - 3))
        super().__init__(display, program, cues, folder, arguments=arguments)
        self.pictures = folder

    def play(self):
        d = self.display
        self.seen = set()
        menu_id, menu = self.await_window("main menu", (SCREEN_W, SCREEN_H))
        self.seen.add(menu_id)
        panel = (SCREEN_W // 2 - 95, SCREEN_H // 2 - 80)
        d.click(menu, panel[0] + 31 + 65, panel[1] + 16 + 25)  # Go: the middle of the panel either way round
        d.run("xdotool", "mousemove", "--sync", "3", str(SCREEN_H - 3))

        user_id, user = self.await_window("player set-up", (231, 217), centred=True, exclude=self.seen)
        self.seen.add(user_id)
        d.click(user, 14 + 8 + 10, 8 + 34 + 8)  # "2 Player": left column, second row of the group
        d.run("xdotool", "mousemove", "--sync", "3", str(SCREEN_H - 3))
        time.sleep(0.3)
        self.await_window("player set-up chosen", (231, 217), centred=True, exclude=self.seen - {user_id})
        d.key("Return")                         # Go, the default button

        bet_id, bet = self.await_window("betting", (427, 321), centred=True, exclude=self.seen)
        self.seen.add(bet_id)
        d.key("Tab")                            # from Go to Back
        d.key("Return")
        self.await_gone(bet_id, "betting screen")
        d.click(user, 120 + 37, 184 + 12)       # Back
        self.await_gone(user_id, "player set-up screen")
        d.click(menu, panel[0] + 31 + 65, panel[1] + 112 + 16)  # Exit
        self.await_gone(menu_id, "main menu")
        d.run("xdotool", "mousemove", "--sync", "3", str(SCREEN_H - 3))

        _, intro = self.await_window("thank-you", (272, 128), centred=True, exclude=self.seen)
        d.click(intro, 103 + 37, 88 + 12)       # Close
        self.expect_end("after Close")


def masked(path, rectangles):
    """A copy of a picture with the given rectangles painted black."""
    out = path[:-4] + "-masked.png"
    draw = []
    for x, y, w, h in rectangles:
        draw += ["-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}"]
    subprocess.run(["convert", path, "-fill", "black", *draw, out], check=True)
    return out


def differing_pixels(first, second):
    done = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
    text = done.stderr.strip()
    try:
        return int(float(text))
    except ValueError:
        return text  # the sizes differ, or a picture is missing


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
            a, b = masked(a, RATIO_COLUMNS), masked(b, RATIO_COLUMNS)
        count = differing_pixels(a, b)
        if count != 0:
            failures.append(f"{option}: the {name[:-4]} differs from the plain run's ({count} pixels)")
        else:
            print(f"ok: {option}: the {name[:-4]} is the plain run's, pixel for pixel")
    return failures


def main():
    args = player_arguments(__doc__)
    status = missing_status(missing_tools(("Xvfb", "xdotool", "import", "compare", "convert")))
    if status is not None:
        return status
    shutil.rmtree(args.shots, ignore_errors=True)
    os.makedirs(args.shots)
    sheet = os.path.join(args.shots, "loud.qss")
    with open(sheet, "w") as f:
        f.write("* { background: yellow; color: green; font: bold 20px; }\n")

    program, cues = os.path.abspath(args.program), os.path.abspath(args.cues)
    variants = [("plain", []), ("reverse", ["-reverse"]), ("style-windows", ["-style", "windows"]),
                ("stylesheet", ["-stylesheet", sheet]), ("reverse-style", ["-reverse", "-style=windows"])]
    failures = []
    for name, arguments in variants:
        folder = os.path.join(args.shots, name)
        os.makedirs(folder)
        status = play_session(folder, lambda display: Run(display, program, cues, os.path.join(folder, "windows"),
                                                          arguments))
        if status != 0:
            failures.append(f"the run with {arguments or 'no argument'} failed")
            if name == "plain":
                break
        if name != "plain":  # the pictures a failed run took are compared too
            failures += compare_runs(os.path.join(args.shots, "plain", "windows"), os.path.join(folder, "windows"),
                                     " ".join(arguments))
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
