#!/usr/bin/env python3
"""The game's language under Wine follows Windows' display language, from the game's folder as installed.

The installed folder (cmake --install) is played three times, each in a Wine prefix of its own, up to the
player set-up screen: in English; with German as the display language (LANG and LC_ALL de_DE.UTF-8 for
Wine), where the set-up screen must read German, not English; and in German from a copy of the folder whose
gallopix_de.qm is cut short, where the game must stay English, pixel for pixel. The screens are compared
where their captions stand; a picture of each goes into the --shots folder.

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game import Walk, centred, pixels, read_layout, shrink  # noqa: E402
from winegame import Failure, WineGame, fresh_pictures, missing_status, outcome  # noqa: E402

GERMAN = "de_DE.UTF-8"


def text_width(frame, rect):
    """How wide the black text in the rectangle runs, from its first black column to its last (a button's
    grey edge does not count; its glyph's black outline does, the same in every language)."""
    left, top, width, height = rect
    columns = [x for x in range(left, left + width)
               if any(max(frame.pixel(x, y)) < 90 for y in range(top, top + height))]
    return columns[-1] - columns[0] + 1 if columns else 0


def set_up_screen(folder, locale, shots, name):
    """Plays the installed game from folder up to the player set-up screen under the locale; gives the
    screen's pixels and the widths of the texts of the label "Player 1" and of the window's buttons."""
    env = {"LANG": locale, "LC_ALL": locale}
    with WineGame(os.path.join(folder, "Gallopix.exe"), cues=folder, env=env,
                  log=os.path.join(shots, f"{name}-output.txt")) as game:
        game.start()
        walk = Walk(game, shots)
        walk.step = {"english": 0, "german": 10, "damaged": 20}[name]
        try:
            menu = walk.main_menu()
            walk.click(menu, "BTGo")
            user = centred("set-up")
            frame = walk.await_screen(user, walk.face, f"player set-up ({name})")
        except Failure:
            walk.picture(f"{name}-failure")
            raise
        walk.picture(f"{name}-set-up", crop=user.rect())
        label = user.area("Label1")
        widths = {"Player 1": text_width(frame, (label[0], label[1], 47, 14)),
                  "Back": text_width(frame, shrink(user.area("BTClose"), 3))}
        return pixels(frame, user.rect()), widths


def install(build, cmake, into):
    done = subprocess.run([cmake, "--install", build, "--prefix", into], capture_output=True, text=True,
                          timeout=300)
    if done.returncode != 0:
        raise Failure(f"cmake --install failed: {done.stderr.strip()[-500:]}")
    if not os.path.exists(os.path.join(into, "translations", "gallopix_de.qm")):
        raise Failure("the installed folder has no translations/gallopix_de.qm")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder to install from")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--layout", required=True, help="the program that prints where each screen's controls stand")
    parser.add_argument("--shots", required=True, help="folder for the pictures")
    args = parser.parse_args()
    status = missing_status()
    if status is not None:
        return status
    read_layout(args.layout)
    fresh_pictures(args.shots)
    folder = tempfile.mkdtemp(prefix="gallopix-language-")

    def checks():
        game = os.path.join(folder, "Gallopix")
        install(args.build, args.cmake, game)
        damaged = os.path.join(folder, "Damaged")
        shutil.copytree(game, damaged)
        qm = os.path.join(damaged, "translations", "gallopix_de.qm")
        with open(qm, "r+b") as file:
            file.truncate(os.path.getsize(qm) // 2)

        english, english_widths = set_up_screen(game, "en_US.UTF-8", args.shots, "english")
        german, german_widths = set_up_screen(game, GERMAN, args.shots, "german")
        broken, _ = set_up_screen(damaged, GERMAN, args.shots, "damaged")
        print(f"text widths: English {english_widths}, German {german_widths}")
        # "Spieler 1" runs wider than "Player 1", "Zurück" than "Back".
        for text, width in english_widths.items():
            if german_widths[text] <= width:
                raise Failure(f"under a German display language the set-up screen's {text!r} is not German: "
                              f"its text is {german_widths[text]} pixels wide, English {width}")
        print("ok: under a German display language the set-up screen reads German")
        if broken != english:
            raise Failure("with gallopix_de.qm cut short the set-up screen is not the English one")
        print("ok: with a damaged gallopix_de.qm the game stays English, pixel for pixel")
    try:
        return outcome(checks, f"; pictures in {args.shots}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)

if __name__ == "__main__":
    sys.exit(main())
