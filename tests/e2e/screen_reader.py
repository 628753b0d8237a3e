#!/usr/bin/env python3
"""Reads the real program through the accessibility bus, as a screen reader does, and plays it from the keyboard.

In a private D-Bus session with its own accessibility bus, marked as a screen reader marks it when it
starts, the program runs under openbox in a virtual X display. The test walks its accessibility tree with pyatspi and checks what a screen
reader reads: the menu's buttons and title, the set-up screen, the boxes of the betting screen (names,
odds, bets and money, before and after a race), the horses on the track and how far each has to run
(which changes as the race runs), the message boxes' texts and the thank-you screen. Meanwhile a whole
game is played from the keyboard alone: F1 on the menu (help and credits), Enter on the menu, one player
named on the set-up screen, a pick and a stake, Go, Enter to start the race, the win message read back
and answered; then Back on the race, the betting and the set-up screens, the keypad's Enter and Back
once more, Ctrl+Q on the menu and Enter on the thank-you screen. The program must end with status 0.

Everything a screen reader finds on each screen is printed with its role, name and description, and each
screen's tree (what shows, in its order: role, name, description, focusable, enabled) must be the readers'
table's (tests/support/readers/screens.json), with nothing more: no decoration, no panel without a name.

Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing; with CI set, a missing tool fails).
"""

import json
import os
import re
import sys
import time

from harness import SIZES, Failure, Player, WindowManager, AccessibilityBus, run_test

DISPLAYS = range(120, 140)  # away from the other real-window tests' first choices
TOOLS = ("Xvfb", "xdotool", "import", "openbox", "xprop", "dbus-run-session", "dbus-send")

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "readers", "screens.json")
PLAYER = "Ann & Bo"  # read as typed, though the box's title doubles the "&" to show it
pyatspi = None  # imported once the private accessibility bus is up


def reading_bus(display):
    """The private accessibility bus, marked as a screen reader marks it, and pyatspi to read it."""
    bus = AccessibilityBus(display.env)
    global pyatspi
    import pyatspi as module
    pyatspi = module
    return bus


SERVICES = (WindowManager, reading_bus)


def role(obj):
    """A control's role as its AT-SPI constant (pyatspi.ROLE_PUSH_BUTTON, ...): what the control is, which
    is the same on every version, where the role's name may change (a push button is "push button" up to
    AT-SPI 2.46 and "button" from 2.52 on)."""
    return obj.getRole()


def role_word(constant):
    """A role constant in words, for the messages."""
    return getattr(constant, "value_nick", str(constant))


def filled(text, fill):
    """A text of the readers' table with its {words} filled in."""
    return re.sub(r"\{(\w+)\}", lambda m: str(fill[m.group(1)]), text)


def table(screen, fill):
    """The readers' table's rows for a screen state on this platform: (role, name, description, focusable,
    enabled), the role as its AT-SPI constant."""
    with open(TABLE, encoding="utf-8") as source:
        readers = json.load(source)
    for state in readers["screens"]:
        if state["screen"] != screen:
            continue
        rows = []
        for element in state["elements"]:
            if element.get("only", "linux") != "linux":
                continue
            enabled = element["enabled"]
            if not isinstance(enabled, bool):
                enabled = filled(enabled, fill) == "true"
            word = readers["roles"][element["role"]]["atspi"]
            rows.append((getattr(pyatspi, "ROLE_" + word.upper().replace(" ", "_")), filled(element["name"], fill),
                         filled(element.get("description", ""), fill), element["focusable"], enabled))
        return rows
    raise Failure(f"no screen {screen!r} in the readers' table")


def describe(obj):
    hidden = "" if obj.getState().contains(pyatspi.STATE_SHOWING) else " [not showing]"
    return f"{obj.getRoleName()} {obj.name!r}" + (f" ({obj.description!r})" if obj.description else "") + hidden


class Reader(Player):
    """Plays the game from the keyboard and reads it through the accessibility bus."""

    def __init__(self, display, program, cues):
        for forced in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
            display.env.pop(forced, None)  # the program finds the screen reader by itself
        super().__init__(display, program, cues, None)
        self.app = None
        self.read = {}  # what the checks read, (screen, role, name) -> description, each printed once
        self.dumped = set()

    # The accessibility tree.

    def application(self):
        if self.app is None:
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and self.app is None:
                desktop = pyatspi.Registry.getDesktop(0)
                for app in desktop:
                    try:
                        if app is not None and app.get_process_id() == self.process.pid:
                            self.app = app
                    except Exception:
                        continue
                time.sleep(0.1)
            if self.app is None:
                raise Failure("the program is not on the accessibility bus")
        self.app.clearCache()
        return self.app

    def windows(self):
        """The program's windows on the accessibility bus, showing ones only."""
        found = []
        for window in self.application():
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                found.append(window)
        return found

    def active_window(self, holding=None, timeout=20.0):
        """The program's active window; with holding, a (role, name) pair, the active one that holds it."""
        deadline = time.monotonic() + timeout
        active = None
        while time.monotonic() < deadline:
            for window in self.windows():
                if window.getState().contains(pyatspi.STATE_ACTIVE):
                    active = window
                    if holding is None or any(role(o) == holding[0] and o.name == holding[1]
                                              for o in self.walk(window)):
                        return window
            time.sleep(0.05)
        if active is None:
            raise Failure("no window of the program is active")
        shown = "\n  ".join(describe(o) for o in self.walk(active))
        raise Failure(f"the active window holds no {role_word(holding[0])} {holding[1]!r}; the screen reader "
                      f"reads:\n  {shown}")

    @staticmethod
    def walk(obj):
        yield obj
        for child in obj:
            if child is not None:
                yield from Reader.walk(child)

    def find(self, top, wanted_role, name=None, pattern=None):
        for obj in self.walk(top):
            if role(obj) != wanted_role:
                continue
            if name is not None and obj.name != name:
                continue
            if pattern is not None and not re.fullmatch(pattern, obj.name):
                continue
            return obj
        shown = "\n  ".join(describe(o) for o in self.walk(top))
        raise Failure(f"no {role_word(wanted_role)} named {name or pattern!r}; the screen reader reads:\n  {shown}")

    def expect(self, top, screen, wanted_role, name, description=None):
        obj = self.find(top, wanted_role, name=name)
        if not obj.getState().contains(pyatspi.STATE_SHOWING):
            raise Failure(f"{role_word(wanted_role)} {name!r} is not showing")
        if description is not None and obj.description != description:
            raise Failure(f"{role_word(wanted_role)} {name!r} is described {obj.description!r}, not {description!r}")
        self.note(screen, obj)
        return obj

    def dump(self, top, screen):
        """Prints everything a screen reader finds on a screen, once for each screen."""
        if screen in self.dumped:
            return
        self.dumped.add(screen)
        def show(obj, depth):
            print(f"tree: {screen}: {'  ' * depth}{describe(obj)}")
            for child in obj:
                if child is not None:
                    show(child, depth + 1)
        show(top, 0)

    def tree(self, top):
        """What a reader walks in a window: every element that shows but the spoken notice (heard, not
        walked), depth first, as the readers' table has its rows."""
        rows = []
        def visit(obj):
            state = obj.getState()
            if not state.contains(pyatspi.STATE_SHOWING) or role(obj) == pyatspi.ROLE_NOTIFICATION:
                return
            rows.append((role(obj), obj.name, obj.description or "", state.contains(pyatspi.STATE_FOCUSABLE),
                         state.contains(pyatspi.STATE_ENABLED)))
            for child in obj:
                if child is not None:
                    visit(child)
        visit(top)
        return rows

    def check_table(self, top, screen, **fill):
        """The window's tree must be the readers' table's for the screen state, row for row."""
        read, wanted = self.tree(top), table(screen, fill)
        if read != wanted:
            show = lambda rows: "\n  ".join(f"{role_word(r[0])} {r[1]!r} {r[2]!r}"
                                            f"{' focusable' if r[3] else ''}{'' if r[4] else ' disabled'}" for r in rows)
            first = next((i for i, (a, b) in enumerate(zip(read, wanted)) if a != b), min(len(read), len(wanted)))
            raise Failure(f"the {screen} screen's tree differs from the readers' table from row {first}:\n"
                          f"read:\n  {show(read)}\nin the table:\n  {show(wanted)}")
        print(f"ok: the {screen} tree is the readers' table's, {len(read)} elements")

    def note(self, screen, obj):
        key = (screen, obj.getRoleName(), obj.name)
        if key not in self.read:
            self.read[key] = obj.description
            print(f"read: {screen}: {describe(obj)}")

    def focused(self):
        for obj in self.walk(self.active_window()):
            windows = (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG)
            if obj.getState().contains(pyatspi.STATE_FOCUSED) and role(obj) not in windows:
                return obj
        return None

    def tab_to(self, wanted_role, name, limit=40):
        """Presses Tab until the focus is on the control a screen reader reads by that role and name."""
        for _ in range(limit):
            now = self.focused()
            if now is not None and role(now) == wanted_role and now.name == name:
                return now
            self.display.key("Tab")
            time.sleep(0.05)
        raise Failure(f"Tab never reached the {role_word(wanted_role)} {name!r}")

    @staticmethod
    def text(obj):
        """The text of a field."""
        text = obj.queryText()
        return text.getText(0, text.characterCount)

    def await_dialog(self, timeout):
        """Waits for a message box on the accessibility bus; gives it and the text it is read with."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"the program ended (status {self.process.returncode}) while waiting for a message")
            for window in self.windows():
                if role(window) == pyatspi.ROLE_DIALOG:
                    return window
            time.sleep(0.1)
        raise Failure("no message box came up")

    @staticmethod
    def said(dialog):
        """A message box as a screen reader reads it: by its name, the box's whole text (blanks aside)."""
        return " ".join(dialog.name.split())

    def answer_dialog(self, dialog, expected, screen):
        """Reads a message box as a screen reader does and answers it with Enter."""
        said = self.said(dialog)
        expected = " ".join(expected.split())
        if said != expected:
            raise Failure(f"the message box is read as {said!r}, not {expected!r}")
        labels = [o.name for o in self.walk(dialog) if role(o) == pyatspi.ROLE_LABEL]
        if not any(" ".join(label.split()) == " ".join(expected.split()) for label in labels):
            raise Failure(f"the message box's text {expected!r} is not among its labels {labels!r}")
        self.dump(dialog, screen)
        self.expect(dialog, screen, pyatspi.ROLE_PUSH_BUTTON, "OK")
        self.check_table(dialog, "message-box", text=dialog.name)
        self.note(screen, dialog)
        answered = dialog.name
        self.display.key("Return")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if not any(role(w) == pyatspi.ROLE_DIALOG and w.name == answered for w in self.windows()):
                return
            time.sleep(0.05)
        raise Failure("Enter did not close the message box")

    # The screens.

    def main_menu(self):
        window = self.active_window((pyatspi.ROLE_PUSH_BUTTON, "Exit"))
        self.dump(window, "main menu")
        self.expect(window, "main menu", pyatspi.ROLE_PUSH_BUTTON, "Go! To Gallopix")
        self.expect(window, "main menu", pyatspi.ROLE_PUSH_BUTTON, "Help,About")
        self.expect(window, "main menu", pyatspi.ROLE_PUSH_BUTTON, "Exit")
        self.expect(window, "main menu", pyatspi.ROLE_IMAGE, "Gallopix")
        self.check_table(window, "menu")
        return window

    def betting_box(self, window, player, name, money):
        """Checks one player's box: its name, each horse with the odds its row shows, the bet and the money."""
        box = self.expect(window, "betting", pyatspi.ROLE_PANEL, name)
        ratios = [o.name for o in box if role(o) == pyatspi.ROLE_LABEL and re.fullmatch(r"-?\d+", o.name)]
        if len(ratios) != 5:
            raise Failure(f"box {name!r} shows {len(ratios)} ratio labels: {ratios}")
        for horse, ratio in enumerate(ratios, start=1):
            self.expect(box, "betting", pyatspi.ROLE_RADIO_BUTTON, f"Horse{horse}, 1 - {ratio}")
        self.expect(box, "betting", pyatspi.ROLE_TEXT, f"{name}'s bet")
        self.expect(box, "betting", pyatspi.ROLE_LABEL, f"{name}'s money, {money}")
        return box

    def bet_words(self, bet, money, back="Back"):
        """The betting screen's words for the readers' table: one player, PLAYER, with money; the odds as the
        first box shows them."""
        box = self.find(bet, pyatspi.ROLE_PANEL, name=PLAYER)
        ratios = [o.name for o in box if role(o) == pyatspi.ROLE_LABEL and re.fullmatch(r"-?\d+", o.name)]
        words = {"back": back, "player1": PLAYER, "playing1": "true", "money1": money}
        for player in range(2, 5):
            words.update({f"player{player}": f"NoName{player}", f"playing{player}": "false", f"money{player}": 50})
        words.update({f"odds{horse}": ratio for horse, ratio in enumerate(ratios, start=1)})
        return words

    @staticmethod
    def race_words(horses):
        """The race screen's words for the readers' table: each horse's distance as read."""
        return {f"distance{horse}": horses[f"Horse {horse}"] for horse in range(1, 6)}

    def horses(self, window):
        """The five horses on the track: name -> description."""
        read = {}
        for horse in range(1, 6):
            obj = self.find(window, pyatspi.ROLE_IMAGE, name=f"Horse {horse}")
            if not re.fullmatch(r"\d+ to the post|at the post|past the post", obj.description):
                raise Failure(f"Horse {horse} is described {obj.description!r}")
            read[obj.name] = obj.description
        return read

    def play(self):
        d = self.display
        menu_id, _ = self.await_window("main menu", SIZES["menu"])
        menu = self.main_menu()

        d.key("F1")  # Help: the help box, then the credits box
        help_box = self.await_dialog(10)
        if "Choice Horse. Ratio can help you to decide." not in self.said(help_box):
            raise Failure(f"the help box is read as {self.said(help_box)!r}")
        self.answer_dialog(help_box, self.said(help_box), "help box")
        credits = self.await_dialog(10)
        self.answer_dialog(credits, self.said(credits), "credits box")
        print("ok: F1 on the menu showed the help and the credits, read as dialogs")

        d.key("Return")  # Go
        user_id, _ = self.await_window("player set-up", SIZES["set-up"], centred=True)
        user = self.active_window((pyatspi.ROLE_PANEL, "Number Player"))
        self.dump(user, "player set-up")
        self.expect(user, "player set-up", pyatspi.ROLE_PANEL, "Number Player")
        for count in range(1, 5):
            self.expect(user, "player set-up", pyatspi.ROLE_RADIO_BUTTON, f"{count} Player")
        for player in range(1, 5):
            field = self.expect(user, "player set-up", pyatspi.ROLE_TEXT, f"Player {player}")
            if self.text(field) != f"NoName{player}":
                raise Failure(f"the name field of player {player} holds {self.text(field)!r}")
        self.expect(user, "player set-up", pyatspi.ROLE_PUSH_BUTTON, "Go")
        self.expect(user, "player set-up", pyatspi.ROLE_PUSH_BUTTON, "Back")
        self.check_table(user, "set-up", chosen="false", **{f"playing{n}": "false" for n in range(1, 5)})

        self.tab_to(pyatspi.ROLE_RADIO_BUTTON, "1 Player")
        d.key("space")
        self.tab_to(pyatspi.ROLE_TEXT, "Player 1")
        d.key("ctrl+a")
        d.type(PLAYER)
        d.picture("set-up-by-keyboard")
        d.key("Return")  # Go, the default button

        bet_id, _ = self.await_window("betting", SIZES["betting"], centred=True)
        bet = self.active_window((pyatspi.ROLE_PANEL, PLAYER))
        self.dump(bet, "betting")
        self.expect(bet, "betting", pyatspi.ROLE_PUSH_BUTTON, "Go")
        self.expect(bet, "betting", pyatspi.ROLE_PUSH_BUTTON, "Back")
        self.betting_box(bet, 1, PLAYER, 50)
        for player in range(2, 5):
            self.betting_box(bet, player, f"NoName{player}", 50)
        self.check_table(bet, "betting", **self.bet_words(bet, 50))

        first = self.find(bet, pyatspi.ROLE_RADIO_BUTTON, pattern=r"Horse1, 1 - \d+").name
        picked_ratio = int(first.split(" - ")[1])
        self.tab_to(pyatspi.ROLE_RADIO_BUTTON, first)
        d.key("space")  # picks horse 1
        self.tab_to(pyatspi.ROLE_TEXT, f"{PLAYER}'s bet")
        d.key("ctrl+a")
        d.type("10")
        d.picture("bet-by-keyboard")
        d.key("Return")  # Go, the default button

        run_id, _ = self.await_window("race", SIZES["race"], centred=True, exclude={bet_id})
        race = self.active_window((pyatspi.ROLE_IMAGE, "Horse 1"))
        self.dump(race, "race")
        at_start = self.horses(race)
        for horse in range(1, 6):
            self.note("race", self.find(race, pyatspi.ROLE_IMAGE, name=f"Horse {horse}"))
        self.expect(race, "race", pyatspi.ROLE_PUSH_BUTTON, "Go")
        self.check_table(race, "race-ready", **self.race_words(at_start))
        d.key("Return")  # the race's Go, the default button

        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.horses(self.active_window()) == at_start:
            time.sleep(0.2)
        running = self.horses(self.active_window())
        if running == at_start:
            raise Failure(f"the horses' descriptions did not change as the race ran: {running}")
        print(f"ok: the horses are read as the race runs: {running}")
        self.expect(self.active_window(), "race", pyatspi.ROLE_PUSH_BUTTON, "Pause")

        box = self.await_dialog(180)
        said = self.said(box)
        won = re.fullmatch(r"Horse([1-5]) WIN", said)
        if not won:
            raise Failure(f"the win message is read as {said!r}")
        self.answer_dialog(box, said, "win message")
        print(f"ok: the win message is read: {said!r}")
        race = self.active_window((pyatspi.ROLE_IMAGE, "Horse 1"))
        self.dump(race, "race won")
        finish = self.horses(race)
        if finish[f"Horse {won.group(1)}"] not in ("at the post", "past the post"):
            raise Failure(f"the winner is read as {finish[f'Horse {won.group(1)}']!r}")
        self.expect(race, "race", pyatspi.ROLE_PUSH_BUTTON, "Back")
        self.check_table(race, "race-won", **self.race_words(finish))

        d.key("alt+b")  # Back
        self.await_gone(run_id, "race screen")
        bet = self.active_window((pyatspi.ROLE_PUSH_BUTTON, "Close"))
        self.dump(bet, "betting after the race")
        winner = int(won.group(1))
        money = 50 + 10 * picked_ratio if winner == 1 else 40
        self.betting_box(bet, 1, PLAYER, money)  # the new odds and the money are read as shown
        self.check_table(bet, "betting", **self.bet_words(bet, money, back="Close"))
        print(f"ok: after the race the boxes are read with the new odds and money ({money})")

        self.tab_to(pyatspi.ROLE_PUSH_BUTTON, "Close")  # Back reads "Close" once a race has been settled
        d.key("Return")
        self.await_gone(bet_id, "betting screen")
        self.tab_to(pyatspi.ROLE_PUSH_BUTTON, "Back")
        d.key("Return")
        self.await_gone(user_id, "player set-up screen")
        self.main_menu()
        d.key("KP_Enter")  # the keypad's Enter is Go as well
        again_id, _ = self.await_window("player set-up", SIZES["set-up"], exclude={user_id})
        self.tab_to(pyatspi.ROLE_PUSH_BUTTON, "Back")
        d.key("space")
        self.await_gone(again_id, "second player set-up screen")
        self.main_menu()
        d.key("ctrl+q")  # Exit
        self.await_gone(menu_id, "main menu")

        self.await_window("thank-you", SIZES["thank-you"])
        thanks = self.active_window((pyatspi.ROLE_LABEL, "THANK YOU !!!"))
        self.dump(thanks, "thank-you")
        self.expect(thanks, "thank-you", pyatspi.ROLE_PUSH_BUTTON, "Running horse")
        self.expect(thanks, "thank-you", pyatspi.ROLE_PUSH_BUTTON, "Close")
        self.expect(thanks, "thank-you", pyatspi.ROLE_LABEL, "THANK YOU !!!")
        self.check_table(thanks, "thank-you")
        d.key("Return")  # Close has the focus
        self.expect_end("after Enter on the thank-you screen")


if __name__ == "__main__":
    sys.exit(run_test(__doc__, TOOLS, reader=True, services=SERVICES, numbers=DISPLAYS,
                      make_player=lambda display, args, _: Reader(display, args.program, args.cues)))
