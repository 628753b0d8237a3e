#!/usr/bin/env python3
"""A blind player on a German desktop plays a two-player game from the keyboard, and hears it in German.

The whole desktop speaks German (LANG=de_DE.UTF-8, LANGUAGE=de): the game, which loads its German translation
from beside the program, and Orca, which says its own words in German too. In a private D-Bus session as the
English game test has it (Xvfb, openbox, a private PulseAudio, the accessibility bus, Orca writing what it
says to its debug log, kept as --log), the game is played by keys: the main menu, the set-up of two players by
name, the bets with one refused stake, a race with Pause and Un Pause, the win box, the results, then back out
to the thank-you screen and the program's end. At each step the test waits for what Orca says, in the German
texts of the translation (--ts, read as the test starts, each checked to differ from its English source so a
game left in English fails): the screens' names, the players' money, the refused stake, the race's progress,
Pause and Un Pause, what the keys 1 and 2 say of each player's horse during the race and after its win, the
winner and each player's result. The role words Orca says after a control's name are
its own and differ between its versions: the test hears that one follows, not which. Each step's utterances
are printed.

Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing; with CI set, a missing tool fails).
"""

import gettext
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from harness import ORCA_TOOLS, Failure, arguments, missing_tools, private_session
from reader import Listener, play_heard

DISPLAYS = range(220, 240)  # away from the other real-window tests' first choices
# A German desktop: the language a desktop session sets, with nothing set above it. Its C library locale is
# made by the test (the machine need not have it), as the speech server will not start in a missing one.
GERMAN = "de_DE.UTF-8"
GERMAN_DESKTOP = {"LANG": GERMAN, "LANGUAGE": "de", "LC_ALL": None, "LC_MESSAGES": None}
LOCALE_SOURCE = "/usr/share/i18n/locales/de_DE"  # the German locale's definition, in Debian's locales
# What Orca says after a control's name: its role, in its own words ("Druckknopf", "Radioknopf", "Panel" in
# Orca 43), which its versions choose differently.
ROLE = r"\s+\w"
# A notice the game has said aloud: read as a notification control appearing (Qt 6.4; Orca says the role
# first, in its own words) or as an announcement (Qt 6.8, said as it is).
NOTICE = r"(?:\w+\s+)?"


class Texts:
    """The German texts of the translation source, by the context and English source of each; a text with a
    count (%n) has its German plural forms, the singular first."""

    def __init__(self, path):
        self.path = path
        self.table = {}
        for context in ElementTree.parse(path).getroot().iter("context"):
            name = context.findtext("name")
            for message in context.iter("message"):
                translation = message.find("translation")
                if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete"):
                    continue
                forms = [form.text or "" for form in translation.iter("numerusform")]
                self.table[(name, message.findtext("source"))] = forms or [translation.text or ""]

    def __call__(self, context, source, same=False, count=None):
        """The German of a source text (for a text with a count, its form for that count); unless same (a word
        German shares with English, as "OK"), it must differ from the English, else a game that stays
        English would pass."""
        forms = self.table.get((context, source), [""])
        german = forms[0 if count in (None, 1) or len(forms) == 1 else 1]
        if not german.strip():
            raise Failure(f"{self.path} has no German for {source!r} ({context})")
        if not same and german.strip() == source.strip():
            raise Failure(f"{self.path} gives {source!r} ({context}) in English")
        return german


def loose(text):
    """A pattern for a text as Orca says it: word for word, without the blanks at its ends, any run of spaces
    as one or more, an access key's & dropped."""
    return words(text.strip())


def words(text):
    text = re.sub(r"&(.)", r"\1", text)
    return "".join(r"\s+" if piece.isspace() else re.escape(piece) for piece in re.split(r"(\s+)", text) if piece)


def field(values, placeholder):
    """What fills a placeholder: %1 the first value, %2 the second...; a count's %n the first."""
    return values[0 if placeholder == "n" else int(placeholder) - 1]


def heard(text, *fields):
    """A pattern for a text with placeholders as Orca says it: each %1, %2... (or the count's %n) is the
    pattern fields[0], fields[1]..."""
    parts = re.split(r"%(\d|n)", text.strip())
    return "".join(f"(?:{field(fields, part)})" if i % 2 else words(part) for i, part in enumerate(parts))


def filled(text, *values):
    """A text with its placeholders filled in, as the game fills them."""
    return re.sub(r"%(\d|n)", lambda m: str(field(values, m.group(1))), text)


def control(name):
    """What Orca says on a control taking the focus: its name, then its role."""
    return rf"^{loose(name)}{ROLE}"


def german_locale(folder):
    """Makes the German locale in the folder, for LOCPATH."""
    done = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(folder, GERMAN)],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise Failure(f"localedef could not make {GERMAN}: {done.stderr.strip()}")


def orca_started():
    """The words Orca says first, from its own German translation: heard, they show that Orca speaks German."""
    english = "Screen reader on."
    german = gettext.translation("orca", "/usr/share/locale", languages=["de"], fallback=True).gettext(english)
    if german == english:
        raise Failure(f"Orca's German translation has no {english!r}")
    return german


class GermanGame(Listener):
    """A game in German, by keys, heard through Orca."""

    def __init__(self, display, program, cues, reader, texts):
        self.de = texts
        super().__init__(display, program, cues, reader)

    def play(self):
        de = self.de
        menu = de("screens::TFrmMenu", "Gallopix main menu. Enter: play. F1: help. Control Q: exit.")
        self.step("the main menu opens", [], "^" + loose(menu), timeout=30, mark=0)

        set_up = de("screens::TFrmUser", "Gallopix player set-up")
        players = {n: de("screens::TFrmUser", "%n Player", count=n) for n in (1, 2)}
        self.step("Enter: player set-up", ["Return"], "^" + loose(set_up), "^" + heard(players[1], "1"))
        self.step("Down and space: two players", ["Down", "space"], "^" + heard(players[2], "2"))
        player = de("screens::TFrmUser", "Player %1")
        no_name = de("screens::TFrmUser", "NoName%1")
        self.step("Tab to player 1's name", ["Tab"], "^" + heard(player, "1"), "^" + heard(no_name, "1"))
        self.step("Ann typed", ["ctrl+a", "type:Ann"])
        self.step("Tab to player 2's name", ["Tab"], "^" + heard(player, "2"), "^" + heard(no_name, "2"))
        self.step("Bob typed", ["ctrl+a", "type:Bob"])
        self.step("shift+Tab: Ann's name read whole", ["shift+Tab"], "^" + heard(player, "1"), r"^Ann\b")

        betting = de("screens::TFrmBet", "Gallopix betting")
        go, back = de("screens::TFrmBet", "Go"), de("screens::TFrmBet", "Back")
        odds = de("screens::TFrmBet", "Horse%1, 1 - %2")
        has = de("screens::TFrmBet", "%1 has %2")
        stake = de("screens::TFrmBet", "%1's bet")
        self.step("Enter: the betting screen", ["Return"], "^" + loose(betting), control(go))
        self.step("Tab to Back", ["Tab"], control(back))
        ratio1 = int(self.step("Tab into Ann's box", ["Tab"], r"^Ann\b", "^" + heard(odds, "1", r"(\d+)"),
                               "^" + heard(has, "Ann", "50"))[1].group(1))
        self.step("space: Ann picks horse 1", ["space"])
        self.step("Tab to Ann's stake", ["Tab"], control(filled(stake, "Ann")), r"^0\b",
                  "^" + heard(has, "Ann", "50"))
        self.step("80 typed", ["ctrl+a", "type:80"])
        refused = de("rules", "%1   More Money to use")
        ok = de("Dialogs", "OK", same=True)
        self.step("Enter: 80 is refused", ["Return"], "^" + heard(refused, "Ann"), control(ok),
                  once=filled(refused, "Ann").split(None, 1)[1])
        self.step("Enter: the box closes", ["Return"], control(filled(stake, "Ann")), r"^80\b")
        self.step("10 typed", ["ctrl+a", "type:10"])
        self.step("Tab into Bob's box", ["Tab"], r"^Bob\b", "^" + heard(odds, "1", r"\d+"),
                  "^" + heard(has, "Bob", "50"))
        ratio2 = int(self.step("Down: Bob's horse 2", ["Down"], "^" + heard(odds, "2", r"(\d+)"))[0].group(1))
        self.step("space: Bob picks horse 2", ["space"])
        self.step("Tab to Bob's stake", ["Tab"], control(filled(stake, "Bob")), r"^0\b",
                  "^" + heard(has, "Bob", "50"))
        self.step("5 typed", ["ctrl+a", "type:5"])
        race = de("screens::TFrmRun", "Gallopix race. 1 to 4: where a player's horse is.")
        self.step("Enter: the race screen", ["Return"], "^" + loose(race), control(de("screens::TFrmRun", "&Go")))

        winner = self.race([("Ann", 1, 10, ratio1), ("Bob", 2, 5, ratio2)])
        won, lost = de("screens::TFrmBet", "%1 won %2, has %3. "), de("screens::TFrmBet", "%1 lost %2, has %3. ")
        ann = filled(won, "Ann", 10 * ratio1, 50 + 10 * ratio1) if winner == 1 else filled(lost, "Ann", 10, 40)
        bob = filled(won, "Bob", 5 * ratio2, 50 + 5 * ratio2) if winner == 2 else filled(lost, "Bob", 5, 45)
        results = ann + bob + de("screens::TFrmBet", "New odds are up.")
        self.step("Enter on Back: the results", ["Return"], rf"^{NOTICE}{loose(results)}")
        self.display.picture("results")

        close = de("screens::TFrmBet", "Close")
        self.tab_to(close, r"\w")
        # Back on the set-up screen, the focus is where the player left it, on player 1's name (shift+Tab):
        # Orca 43 says the screen's name first, Orca 48 often only that field.
        self.step("Enter on Close", ["Return"], rf"^(?:{loose(set_up)}|{heard(player, '1')})")
        self.tab_to(de("screens::TFrmUser", "Back"), r"\w")
        self.step("Enter on Back", ["Return"], "^" + loose(menu))
        self.step("Control Q", ["ctrl+q"], "^" + loose(de("screens::TFrmIntro", "Gallopix, thank you")),
                  control(de("screens::TFrmIntro", "&Close")))
        self.display.key("Return")
        self.expect_end("after Enter on the thank-you screen")

    def race(self, stakes):
        """Runs the race from its Go to the win box answered, paused once on the way; Orca must say its progress
        in German, with the way to go, before the pause, and what the own-horse keys say of each player's
        horse (stakes: name, horse, stake and odds, in key order) after that and once the win box is
        answered. Gives the winner."""
        de = self.de
        mark = self.speech.mark()
        self.step("Enter on the race's Go", ["Return"], control(de("screens::TFrmRun", "Pause", same=True)))
        self.display.picture("race-running")
        leaders = r"\d(?:\D{1,8}\d)*"  # one horse, or a list of them in the language's own words
        lead = [de("screens::TFrmRun", text) for text in ("Horse %1 leads, %2", "Horses %1 lead, %2")]
        to_go = heard(de("screens::TFrmRun", "%1 to go"), r"\d+")
        where = "|".join([to_go] + [loose(de("screens::TFrmRun", text)) for text in ("at the post", "past the post")])
        progress = "|".join(heard(text, leaders, where) for text in lead)
        going = "|".join(heard(text, leaders, to_go) for text in lead)
        self.speech.await_line(rf"^{NOTICE}(?:{going})", mark, 10, what="the race's progress, with the way to go")
        self.own_horses(stakes, 0)
        self.step("space on Pause", ["space"], rf"{NOTICE}{loose(de('screens::TFrmRun', 'Race paused. Un Pause'))}")
        time.sleep(1.0)
        self.step("space on Un Pause", ["space"], rf"{NOTICE}{loose(de('screens::TFrmRun', 'Race on. Pause'))}")
        win = de("rules", "   Horse%1 WIN   ")
        won = self.speech.await_line(rf"^\s*{heard(win, '([1-5])')}", mark, 180, what="the win box")
        lines = [text for _, text in self.spoken_since(mark, rf"^{NOTICE}(?:{progress})")]
        print(f"ok: {len(lines)} progress lines: " + " | ".join(lines))
        self.step("the race is won", [], rf"^\s*{heard(win, '[1-5]')}",
                  control(de("Dialogs", "OK", same=True)), mark=mark, once=win.split()[-1])
        self.step("Enter on the win box", ["Return"], control(de("screens::TFrmRun", "&Back")))
        self.own_horses(stakes, int(won.group(1)))
        return int(won.group(1))

    def own_horses(self, stakes, winner):
        """Presses each player's number: while the race runs (winner 0) Orca says, in German, where their horse
        stands; after the win its finish place and what the stake brings."""
        de = self.de
        places = [de("screens::TFrmRun", word) for word in ("first", "second", "third", "fourth", "fifth")]
        to_go = heard(de("screens::TFrmRun", "%1 to go"), r"\d+")
        where = "|".join([to_go] + [loose(de("screens::TFrmRun", text)) for text in ("at the post", "past the post")])
        for key, (name, horse, stake, ratio) in enumerate(stakes, start=1):
            if winner == 0:
                said = heard(de("screens::TFrmRun", "%1, Horse %2: %3, %4"), name, str(horse),
                             "|".join(map(re.escape, places)), where)
            elif winner == horse:
                said = heard(de("screens::TFrmRun", "%1, Horse %2: %3, won %4"), name, str(horse),
                             re.escape(places[0]), str(stake * ratio))
            else:
                said = heard(de("screens::TFrmRun", "%1, Horse %2: %3, lost %4"), name, str(horse),
                             "|".join(map(re.escape, places[1:])), str(stake))
            self.step(f"{key}: where is {name}'s horse" + (" after the win" if winner else ""), [str(key)],
                      rf"^{NOTICE}{said}", once=name)


def main():
    args = arguments(__doc__, shots=False,
                     extra=[("--log", dict(required=True, help="where Orca's debug log of the whole game is kept")),
                            ("--ts", dict(required=True, help="the German translation source, gallopix_de.ts"))])
    missing = missing_tools(ORCA_TOOLS + ("localedef",), reader=True)
    if not os.path.exists(LOCALE_SOURCE):
        missing.append("locales")
    status = private_session(missing)
    if status is not None:
        return status
    locales = tempfile.mkdtemp(prefix="gallopix-locale-")
    try:
        texts = Texts(args.ts)
        german_locale(locales)
        desktop = dict(GERMAN_DESKTOP, LOCPATH=locales)
        return play_heard(args, lambda display, reader: GermanGame(display, args.program, args.cues, reader, texts),
                          DISPLAYS, desktop=desktop, started=orca_started())
    except (OSError, ElementTree.ParseError, Failure) as error:
        print(f"FAILED: {error}")
        return 1
    finally:
        shutil.rmtree(locales, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
