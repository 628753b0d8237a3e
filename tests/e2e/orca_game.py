#!/usr/bin/env python3
"""A blind player plays a whole two-player game from the keyboard, and hears it through a real screen reader.

In a private D-Bus session: Xvfb, openbox, a private PulseAudio with a null sink for the speech, the
accessibility bus and Orca writing what it says to its debug log (kept as --log). The game is played by
keys alone: the help, the set-up of two players by name, the bets with one refused stake, a race with
Pause and Un Pause, the results, a second race, then back out to the thank-you screen and the program's
end. At each step the test waits for what Orca says: the screen's name, the focused control, the odds,
the money, a field's whole value, at least one progress line for every two ticks of a race, the winner,
each player's result, Pause and Un Pause, and what the keys 1 and 2 say of each player's horse during the
race and after its win. Each step's utterances are printed.

Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing; with CI set, a missing tool fails).
"""

import re
import sys
import time

from harness import ORCA_TOOLS, Failure, arguments, missing_tools, private_session
from reader import BUTTON, Listener, play_heard

DISPLAYS = range(150, 170)
# A notice the game has said aloud: read as a notification control appearing (Qt 6.4, which Orca says with
# the word "notification" first) or as an announcement (Qt 6.8, said as it is).
NOTICE = r"(?:notification )?"
PLACE = r"(first|second|third|fourth|fifth)"


def back_on(screen, focus):
    """What a player hears on coming back to a screen that has the focus somewhere: Orca 43 says the screen's
    name, Orca 48 often only the focused control (it may take the screen for the window it already reads)."""
    return rf"^(?:{screen}|{focus})"


class EnglishGame(Listener):
    """The whole game in English, by keys, heard through Orca."""

    def race(self, pause, ask=None):
        """Runs a race from its Go to the win box answered; with pause, pauses once on the way; with ask, calls
        it once the race's progress has been said (with 0) and once the win box is answered (with the
        winner), for the own-horse keys. Orca must say
        the race's progress at least once every two ticks: no stretch of the running race between Go, each
        progress line and the win box may last longer than two ticks (with a second of slack for a busy machine;
        a race lasts four ticks or more)."""
        mark = self.speech.mark()
        self.step("Enter on the race's Go", ["Return"], rf"^Pause {BUTTON}")
        self.display.picture("race-running")
        progress = rf"^{NOTICE}Horses? \d( and \d)* leads?, (\d+ to go|at the post|past the post)"
        paused_for = []
        if ask:
            self.speech.await_line(progress, mark, 10)
            ask(0)
        if pause:
            self.speech.await_line(progress, mark, 10)
            self.step("space on Pause", ["space"], rf"{NOTICE}Race paused\. Un Pause")
            paused = self.speech.mark()
            time.sleep(2.0)  # more than two ticks
            ticked = [text for _, text in self.spoken_since(paused, progress)]
            if ticked:
                raise Failure(f"the race went on while paused: {ticked}")
            self.step("space on Un Pause", ["space"], rf"{NOTICE}Race on\. Pause")
            paused_for = [t for t, _ in self.spoken_since(mark, rf"^{NOTICE}Race (paused|on)")]
        won = self.speech.await_line(r"^\s*Horse([1-5]) WIN\s*dialog", mark, 180, what="the win box")
        go = self.spoken_since(mark, rf"^Pause {BUTTON}")[0][0]
        end = self.spoken_since(mark, r"^\s*Horse[1-5] WIN\s*dialog")[0][0]
        lines = self.spoken_since(mark, progress)
        moments = [go] + [t for t, _ in lines] + [end]
        longest = 0.0
        for before, after in zip(moments, moments[1:]):
            gap = after - before
            if after == end:
                gap -= 1.0  # the win box is made, shown and read out after the finishing tick's cue
            if paused_for and before <= paused_for[0] and paused_for[1] <= after:
                # Un Pause starts the interval to the next tick afresh: the part run before Pause is lost.
                gap -= paused_for[1] - paused_for[0] + 0.8
            longest = max(longest, gap)
        print(f"ok: {len(lines)} progress lines in {end - go:.1f} s, the longest stretch without one "
              f"{longest:.2f} s: " + " | ".join(text for _, text in lines))
        if not lines or longest > 2 * 0.8 + 1.0:
            raise Failure(f"Orca said the race's progress {len(lines)} times; {longest:.2f} s went by without it")
        self.step("the race is won", [], r"Horse\d WIN\s*dialog", rf"^OK {BUTTON}", mark=mark, once=" WIN")
        # Back on the race screen the player hears the focused Back (Orca 43 says the screen's name first).
        self.step("Enter on the win box", ["Return"], rf"^Back {BUTTON}")
        if ask:
            ask(int(won.group(1)))
        return int(won.group(1))

    def own_horses(self, stakes):
        """The own-horse keys: during the race (winner 0) where each player's horse stands, after the win its
        place and what its stake brings. stakes: the players' names, horses, stakes and odds, in key order."""
        def ask(winner):
            for key, (name, horse, stake, ratio) in enumerate(stakes, start=1):
                if horse == 0:
                    said = re.escape(f"{name} did not bet")
                elif winner == 0:
                    said = rf"{name}, Horse {horse}: {PLACE}, (\d+ to go|at the post|past the post)"
                elif winner == horse:
                    said = re.escape(f"{name}, Horse {horse}: first, won {stake * ratio}")
                else:
                    said = rf"{name}, Horse {horse}: (second|third|fourth|fifth), lost {stake}"
                self.step(f"{key}: where is {name}'s horse" + (" after the win" if winner else ""), [str(key)],
                          rf"^{NOTICE}{said}", once=name)
        return ask

    def play(self):
        self.step("the main menu opens", [], r"^Gallopix main menu\. Enter: play\. F1: help\. Control Q: exit\.",
                  timeout=30, mark=0)
        self.step("F1: help", ["F1"], r"Choice Horse\. Ratio can help you to decide\..*dialog", rf"^OK {BUTTON}",
                  once="Choice Horse.")
        boxes = self.speech.mark()
        self.step("Enter: credits", ["Return"], r"Gallopix, a horse race for one to four players", rf"^OK {BUTTON}")
        self.step("Enter: back on the menu", ["Return"], r"^Gallopix main menu")
        # The menu's name once, when the credits box has gone: never while a box above it is still read.
        named = [text for _, text in self.spoken_since(boxes, r"Gallopix main menu")]
        if len(named) != 1:
            raise Failure(f"from the help box to the menu Orca named the menu {len(named)} times: {named}")

        self.step("Enter: player set-up", ["Return"], r"^Gallopix player set-up", r"^1 Player")
        self.step("Down and space: two players", ["Down", "space"], r"^2 Player", r"^selected")
        self.step("Tab to player 1's name", ["Tab"], r"^Player 1 text", r"^NoName1 selected")
        self.step("Ann typed", ["ctrl+a", "type:Ann"])
        self.step("Tab to player 2's name", ["Tab"], r"^Player 2 text", r"^NoName2 selected")
        self.step("Bob typed", ["ctrl+a", "type:Bob"])
        self.step("shift+Tab: Ann's name read whole", ["shift+Tab"], r"^Player 1 text", r"^Ann selected")
        self.step("Tab: Bob's name read whole", ["Tab"], r"^Player 2 text", r"^Bob selected")

        self.step("Enter: the betting screen", ["Return"], r"^Gallopix betting", rf"^Go {BUTTON}")
        self.step("Tab to Back", ["Tab"], rf"^Back {BUTTON}")
        first = self.step("Tab into Ann's box", ["Tab"], r"^Ann panel", r"^Horse1, 1 - (\d+)", r"^Ann has 50")[1]
        ratio1 = int(first.group(1))
        self.step("space: Ann picks horse 1", ["space"], r"^selected")
        self.step("Tab to Ann's stake", ["Tab"], r"^Ann's bet text", r"^0 selected", r"^Ann has 50")
        self.step("80 typed", ["ctrl+a", "type:80"])
        self.step("Enter: 80 is refused", ["Return"], r"^Ann\s+More Money to use dialog", rf"^OK {BUTTON}",
                  once="More Money to use")
        # Back in the screen the box came from, the player hears the field they left and what it holds (Orca 43
        # says the screen's name first, Orca 48 only where the focus is, as it never left the screen).
        self.step("Enter: the box closes", ["Return"], r"^Ann's bet text", r"^80\.$", r"^Ann has 50")
        self.step("10 typed", ["ctrl+a", "type:10"])
        self.step("Tab into Bob's box", ["Tab"], r"^Bob panel", r"^Horse1, 1 - \d+", r"^Bob has 50")
        second = self.step("Down: Bob's horse 2", ["Down"], r"^Horse2, 1 - (\d+)", r"^Bob has 50")[0]
        ratio2 = int(second.group(1))
        self.step("space: Bob picks horse 2", ["space"], r"selected")
        self.step("Tab to Bob's stake", ["Tab"], r"^Bob's bet text", r"^0 selected", r"^Bob has 50")
        self.step("5 typed", ["ctrl+a", "type:5"])
        self.step("Enter: the race screen", ["Return"], r"^Gallopix race\. 1 to 4: where a player's horse is\.",
                  rf"^Go {BUTTON}")

        winner = self.race(pause=True, ask=self.own_horses([("Ann", 1, 10, ratio1), ("Bob", 2, 5, ratio2)]))
        ann = f"won {10 * ratio1}, has {50 + 10 * ratio1}" if winner == 1 else "lost 10, has 40"
        bob = f"won {5 * ratio2}, has {50 + 5 * ratio2}" if winner == 2 else "lost 5, has 45"
        results = NOTICE + re.escape(f"Ann {ann}. Bob {bob}. New odds are up.")
        self.step("Enter on Back: the results", ["Return"], back_on("Gallopix betting", "Bob's bet text"),
                  "^" + results)
        self.display.picture("results")
        bob_money = 50 + 5 * ratio2 if winner == 2 else 45
        self.step("shift+Tab: Bob's money after the race", ["shift+Tab"], r"^Horse\d, 1 - \d+",
                  rf"^Bob has {bob_money}")
        self.step("Tab back to Bob's stake", ["Tab"], r"^Bob's bet text", r"^0 selected", rf"^Bob has {bob_money}")
        self.step("Enter: a second race screen", ["Return"], r"^Gallopix race", rf"^Go {BUTTON}")
        self.race(pause=False, ask=self.own_horses([("Ann", 0, 0, 0)]))
        self.step("Enter on Back: the second results", ["Return"], back_on("Gallopix betting", "Bob's bet text"),
                  rf"^{NOTICE}Ann did not bet, has \d+\. Bob did not bet, has \d+\. New odds are up\.")

        self.tab_to("Close")
        self.step("Enter on Close", ["Return"], back_on("Gallopix player set-up", "Player 2 text"))
        self.tab_to("Back")
        self.step("Enter on Back", ["Return"], r"^Gallopix main menu\. Enter: play\. F1: help\. Control Q: exit\.")
        self.step("Control Q", ["ctrl+q"], r"^Gallopix, thank you", rf"^Close {BUTTON}")
        self.display.key("Return")
        self.expect_end("after Enter on the thank-you screen")


def main():
    args = arguments(__doc__, shots=False,
                     extra=[("--log", dict(required=True, help="where Orca's debug log of the whole game is kept"))])
    status = private_session(missing_tools(ORCA_TOOLS, reader=True))
    if status is not None:
        return status
    return play_heard(args, lambda display, reader: EnglishGame(display, args.program, args.cues, reader), DISPLAYS)


if __name__ == "__main__":
    sys.exit(main())
