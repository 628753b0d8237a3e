#!/usr/bin/env python3
"""What a Windows screen reader gets from the real program under Wine, through UI Automation's client side.

uiatool (a Windows program of the build, the client side that NVDA and Narrator use, with the calls that
Wine 10 implements) runs on the game's own Wine desktop: one copy watches the focus from start to end, and
others walk the reader tree of every window of the game at each step. A whole two-player game is played by
keys alone: F1 on the menu (the help and credits boxes), Enter, "2 Player" by the arrow key and two names
typed, on the betting screen a pick and a stake for each player, one stake above the player's money (the
refused stake's box), Go by Enter in a stake field, Go and Pause by keys on the race screen, the error box of
the missing hoof-beat cue at the first tick, Un Pause, the win box, Back, the settlement, Close, Back,
Ctrl+Q and Enter on the thank-you screen.

Checked:
- each screen's and each box's tree (control type, name, full description, automation id, enabled, keyboard
  focusable, access key) against the readers' table, which the Linux reader tests read too, and which
  element has the focus;
- the focus path: after each key, the element a reader is told has the focus (a repeat of the last one before
  it, or its own window just after it, is allowed; any other element is not);
- every spoken notice, read from Wine's log of the notifications the program raises (Wine delivers none to
  a client): the leader and distance, Pause and Un Pause, each player's result with the new odds.
The trees, the focus events and the notices stay in the --keep folder.

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winegame import DESKTOP_H, DESKTOP_W, TOOLS, Failure, WineGame, missing_status, outcome  # noqa: E402

# Qt names an element without an object name after its class in the automation id.
UNNAMED = {"OK": "QPushButton"}
DISTANCE = re.compile(r"\d+ to the post|at the post|past the post")
NOTICE = re.compile(r'UiaRaiseNotificationEvent \([^,]*, \d+, \d+, L"((?:[^"\\]|\\.)*)"')
PLAYERS = ("Ann", "Bob")
STARTING_MONEY = 50


class Table:
    """The readers' table: for each screen state, the elements a reader walks, in order."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
        self.types = {role: row["uia"] for role, row in table["roles"].items()}
        # Windows makes every window a reader can walk to keyboard-focusable, whatever Qt says of it.
        self.focusable = {role for role, row in table["roles"].items() if row.get("uiaFocusable")}
        self.screens = {screen["screen"]: screen for screen in table["screens"]}

    def expected(self, key, values, nested=False):
        """The elements of screen state key as Windows should give them, each a dict of patterns (regular
        expressions to match whole) and flags, the table's {words} filled from values. nested: an element
        may stand inside parts of the window that the table leaves out (Qt's own parts of its boxes)."""
        rows = []
        between = r"(?:\.\w+)*\." if nested else r"\."
        for row in self.screens[key]["elements"]:
            if row.get("only") == "linux":
                continue
            rows.append({
                "path": row["path"],
                # A window with a frame (the thank-you screen) is a Window to Windows' readers, not a Pane.
                "type": re.escape(row.get("uiaType", self.types[row["role"]])),
                "name": fill(row["name"], values),
                "description": fill(row.get("description", ""), values),
                "id": "QApplication\\." + between.join(re.escape(UNNAMED.get(p, p)) for p in row["path"].split("/")),
                "enabled": flag(row["enabled"], values),
                "focusable": row["focusable"] or row["role"] in self.focusable,
                # Windows names Enter as the access key of a box's or a screen's default button.
                "access": re.escape(row.get("accessWindows", row.get("access", ""))),
            })
        return rows


def fill(text, values):
    """The table's text as a pattern: its own words literally, each {word} by its value (a text) or pattern."""
    out, at = [], 0
    for found in re.finditer(r"\{(\w+)\}", text):
        out.append(re.escape(text[at:found.start()]))
        if found.group(1) not in values:
            raise Failure(f"the table's {found.group(0)} in {text!r} has no value here")
        value = values[found.group(1)]
        out.append(value.pattern if isinstance(value, re.Pattern) else re.escape(str(value)))
        at = found.end()
    out.append(re.escape(text[at:]))
    return "".join(out)


def flag(value, values):
    if isinstance(value, bool):
        return value
    return bool(values[value.strip("{}")])


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


class Element:
    """One element of a walked tree, as uiatool printed it."""

    def __init__(self, fields):
        depth, self.type, name, description, help_text, self.id, enabled, focusable, access, focus = fields
        self.depth = int(depth)
        self.name, self.access = unescape(name), unescape(access)
        self.description, self.help = unescape(description), unescape(help_text)
        self.enabled, self.focusable, self.focus = enabled == "1", focusable == "1", focus == "1"

    def __str__(self):
        return (f"{self.type} {self.name!r} ({self.description!r}, help {self.help!r}) {self.id} enabled={self.enabled:d} "
                f"focusable={self.focusable:d} access={self.access!r} focus={self.focus:d}")


def path_of(automation_id):
    """The object names from the window down, as the table writes them."""
    names = automation_id.split(".")[1:] if automation_id.startswith("QApplication.") else [automation_id]
    return "/".join(next((table_name for table_name, qt in UNNAMED.items() if qt == n), n) for n in names)


class Reader:
    """uiatool on the game's desktop: the focus watch, the trees, and the notices in the game's log."""

    def __init__(self, game, uiatool, keep):
        self.game, self.uiatool, self.keep = game, uiatool, keep
        self.folder = os.path.join(game.prefix, "drive_c", "reader")
        os.makedirs(self.folder, exist_ok=True)
        self.walks = 0
        self.walk_seconds = 0.0
        self.walked_elements = 0
        self.seen = 0  # focus events already checked
        self.last = None  # the element that had the focus after the last key
        self.path = []  # (key, element) of the focus path, for the record
        self.problems = []  # the trees' differences from the table

    def run(self, *args):
        """uiatool started on the game's desktop; Wine's log of its own calls left out."""
        env = dict(self.game.env, WINEDEBUG="-all")
        return subprocess.Popen(["wine", "explorer", f"/desktop=Gallopix,{DESKTOP_W}x{DESKTOP_H}", self.uiatool,
                                 *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def read(self, name, done, timeout=60):
        """The lines of one of uiatool's files, once done(lines) holds."""
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + timeout
        while True:
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = [line.rstrip("\n").split("\t") for line in f if line.endswith("\n")]
                failed = [line for line in lines if line[0] == "failed"]
                if failed:
                    raise Failure(f"uiatool: {' '.join(failed[0][1:])} failed")
                if done(lines):
                    return lines
            if time.monotonic() > deadline:
                raise Failure(f"uiatool wrote no complete {name} within {timeout} s")
            time.sleep(0.1)

    def watch(self):
        self.watcher = self.run("focus", "C:\\reader\\focus.txt", "C:\\reader\\stop")
        self.read("focus.txt", lambda lines: any(line[0] == "watching" for line in lines))

    def stop_watch(self):
        if os.path.exists(os.path.join(self.folder, "stop")):
            return
        open(os.path.join(self.folder, "stop"), "w").close()
        try:
            self.read("focus.txt", lambda lines: any(line[0] == "end" for line in lines), timeout=10)
        except Failure:
            pass
        shutil.copy(os.path.join(self.folder, "focus.txt"), os.path.join(self.keep, "focus.txt"))

    def tree(self, what, *only):
        """Every visible window of the game (or only those named) as a reader walks it: {window's path:
        [Element]}."""
        self.walks += 1
        name = f"tree-{self.walks:02d}.txt"
        began = time.monotonic()
        self.run("tree", f"C:\\reader\\{name}", os.path.basename(self.game.program),
                 *(f"QApplication.{window}" for window in only))
        lines = self.read(name, lambda lines: any(line[0] == "windows" for line in lines))
        self.walk_seconds += time.monotonic() - began
        shutil.copy(os.path.join(self.folder, name), os.path.join(self.keep, f"{self.walks:02d}-{what}.txt"))
        windows = {}
        elements = [Element(line[1:]) for line in lines if line[0] == "element" and len(line) == 11]
        self.walked_elements += len(elements)
        top = None
        for element in elements:
            if element.depth == 0:
                top = path_of(element.id)
                windows[top] = []
            windows[top].append(element)
        return windows

    def events(self):
        path = os.path.join(self.folder, "focus.txt")
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = [line.rstrip("\n").split("\t") for line in f if line.endswith("\n")]
        return [(int(line[1]), line[2], unescape(line[3]), path_of(line[4]))
                for line in lines if line[0] == "focus" and len(line) == 5]

    def notices(self):
        return [unescape(found.group(1)) for found in NOTICE.finditer(self.game.output())]

    # -- the focus path --------------------------------------------------------------------------------

    def press(self, key, focus, timeout=15, between=()):
        """Presses key and waits until a reader is told that focus (a table path) has the focus. Before it,
        only repeats of the element that had it (and the elements between) are allowed; after it, only
        itself or its own window."""
        self.game.key(key)
        self.expect_focus(key, focus, timeout, between)

    def stay(self, key):
        """Presses key, which leaves the focus where it is: a reader may be told of it again, of nothing else."""
        self.game.key(key)
        time.sleep(0.5)
        events = self.events()[self.seen:]
        wrong = [e for e in events if e[3] not in (self.last, self.last.split("/")[0])]
        if wrong:
            raise Failure(f"after {key} a reader is told the focus is on {wrong[0][1]} {wrong[0][2]!r} "
                          f"({wrong[0][3]}), not still on {self.last}")
        self.seen += len(events)
        self.path.append((key, self.last, "(stays)", ""))

    def expect_focus(self, cause, focus, timeout=15, between=()):
        deadline = time.monotonic() + timeout
        while True:
            events = self.events()[self.seen:]
            arrived = [i for i, event in enumerate(events) if event[3] == focus]
            if arrived:
                break
            wrong = [e for e in events if e[3] not in (self.last, focus.split("/")[0], *between)]
            if wrong or time.monotonic() > deadline:
                told = ", ".join(f"{e[1]} {e[2]!r} ({e[3]})" for e in events) or "nothing"
                raise Failure(f"after {cause} a reader should be told the focus is on {focus}; it is told: {told}")
            time.sleep(0.1)
        time.sleep(0.4)  # the repeats of the event
        events = self.events()[self.seen:]
        first = next(i for i, event in enumerate(events) if event[3] == focus)
        window = focus.split("/")[0]
        wrong = [e for e in events[:first] if e[3] not in (self.last, window, *between)] + \
                [e for e in events[first:] if e[3] not in (focus, window)]
        if wrong:
            raise Failure(f"after {cause} a reader is told the focus is on {wrong[0][1]} {wrong[0][2]!r} "
                          f"({wrong[0][3]}), not only on {focus}")
        self.seen += len(events)
        self.last = focus
        self.path.append((cause, focus, events[first][1], events[first][2]))
        print(f"ok: focus after {cause}: {events[first][1]} {events[first][2]!r}")

    # -- the trees -------------------------------------------------------------------------------------

    def check(self, windows, window, key, values, focus=None, subset=False):
        """The window's tree against screen state key of the table; focus: the path of the one element
        that has the focus (in this window), when given. subset: the table's elements in their order, with
        others allowed between them."""
        if window not in windows:
            raise Failure(f"{key}: no window {window} among {sorted(windows)}")
        got = windows[window]
        want = table.expected(key, values, nested=subset)
        problems = []
        at = 0
        for row in want:
            element = None
            while at < len(got):
                element = got[at]
                at += 1
                if re.fullmatch(row["id"], element.id):
                    break
                if not subset:
                    if any(re.fullmatch(row["id"], later.id) for later in got[at:]):
                        problems.append(f"a reader walks an element the table does not have: {element}")
                        continue
                    break  # compared in the table's place, to say how it differs
                element = None
            if element is None:
                problems.append(f"a reader does not find {row['path']} ({row['name']!r})")
                break
            differences = [what for what, ok in (
                ("automation id", re.fullmatch(row["id"], element.id)),
                ("control type", re.fullmatch(row["type"], element.type)),
                ("name", re.fullmatch(row["name"], element.name)),
                ("full description", re.fullmatch(row["description"], element.description)),
                ("enabled", element.enabled == row["enabled"]),
                ("keyboard focusable", element.focusable == row["focusable"]),
                ("access key", re.fullmatch(row["access"], element.access))) if not ok]
            if differences:
                problems.append(f"{row['path']} is read as {element}; its {', '.join(differences)} should be as "
                                f"the table has it: name {row['name']!r}, description {row['description']!r}, "
                                f"enabled {row['enabled']}, focusable {row['focusable']}, access {row['access']!r}")
        if not subset and at < len(got):
            problems.append("a reader walks elements the table does not have: " + "; ".join(map(str, got[at:])))
        if focus is not None:
            # The window that holds the focused control says it has the focus too.
            focused = [path_of(e.id) for e in got if e.focus and (e.depth > 0 or focus == window)]
            if focused != [focus]:
                problems.append(f"the focus is read on {focused or 'nothing'}, not on {focus}")
        if problems:
            # Every difference of the walk at once; the game goes on, and fails at its end.
            self.problems += [f"{key}: {problem}" for problem in problems]
            print(f"FAILED: {key}:\n  " + "\n  ".join(problems) + "\n  it walks:\n    " +
                  "\n    ".join(map(str, got)))
            return got
        print(f"ok: {key}: {len(got)} elements as the table has them")
        return got


table = None


def by_path(elements, path):
    for element in elements:
        if path_of(element.id) == path:
            return element
    raise Failure(f"no {path} in the tree")


class Game:
    """The two-player game by keys, read as it goes."""

    def __init__(self, game, reader):
        self.game, self.r = game, reader

    def box(self, cause, pattern, timeout=15):
        """A message box after cause: its tree and text; gives its text."""
        self.r.expect_focus(cause, "messageBox/OK", timeout)
        windows = self.r.tree("message-box", "messageBox")
        text = by_path(windows.get("messageBox", []), "messageBox/text").name if "messageBox" in windows else ""
        self.r.check(windows, "messageBox", "message-box", {"text": text}, focus="messageBox/OK")
        if not re.fullmatch(pattern, text, re.S):
            raise Failure(f"the message box after {cause} says {text!r}")
        return text, windows

    def set_up(self, playing, chosen):
        values = {f"playing{n}": n <= playing for n in range(1, 5)}
        values["chosen"] = chosen
        return values

    def betting(self, money, back):
        values = {"back": back}
        for n in range(1, 5):
            values[f"player{n}"] = PLAYERS[n - 1] if n <= len(PLAYERS) else f"NoName{n}"
            values[f"playing{n}"] = n <= len(PLAYERS)
            values[f"money{n}"] = money[n - 1] if n <= len(PLAYERS) else STARTING_MONEY
        return values

    def odds(self, windows):
        bet = windows.get("FrmBet", [])
        return {f"odds{h}": by_path(bet, f"FrmBet/BoxBet1/Label{8 + h}").name for h in range(1, 6)}

    def race_values(self):
        return {f"distance{h}": DISTANCE for h in range(1, 6)}

    def play(self):
        r = self.r
        deadline = time.monotonic() + 60
        windows = r.tree("menu", "FrmMenu")
        while "FrmMenu" not in windows and time.monotonic() < deadline:  # the program is still starting
            time.sleep(1)
            windows = r.tree("menu", "FrmMenu")
        r.check(windows, "FrmMenu", "menu", {}, focus="FrmMenu")
        r.last = "FrmMenu"
        self.game.click(5, DESKTOP_H - 5)  # keys reach the desktop after a click on it (on the menu's black)
        time.sleep(0.5)

        self.game.key("F1")
        self.box("F1 on the menu", r".*Choice Horse\. Ratio can help you to decide\..*")
        r.press("Return", "messageBox/OK", between=("FrmMenu",))  # the credits box, after the menu a moment
        self.box_tree_only("credits", r".*Gallopix, a horse race for one to four players.*")
        r.press("Return", "FrmMenu")

        r.press("Return", "FrmUser/RadioGroup1/RadioGroup1Item1")
        windows = r.tree("set-up", "FrmUser")
        r.check(windows, "FrmUser", "set-up", self.set_up(0, False), focus="FrmUser/RadioGroup1/RadioGroup1Item1")
        r.press("Down", "FrmUser/RadioGroup1/RadioGroup1Item2")
        self.game.key("space")  # "2 Player"
        r.press("Tab", "FrmUser/Edit1")
        self.game.key("ctrl+a")
        self.game.type(PLAYERS[0])
        r.press("Tab", "FrmUser/Edit2")
        self.game.key("ctrl+a")
        self.game.type(PLAYERS[1])
        windows = r.tree("set-up-two-players", "FrmUser")
        r.check(windows, "FrmUser", "set-up", self.set_up(2, True), focus="FrmUser/Edit2")

        r.press("Return", "FrmBet/BtGo")  # Go, the default button
        windows = r.tree("betting", "FrmBet")
        odds = self.odds(windows)
        r.check(windows, "FrmBet", "betting", {**self.betting([50, 50], "Back"), **odds}, focus="FrmBet/BtGo")
        r.press("Tab", "FrmBet/BTClose")
        r.press("Tab", "FrmBet/BoxBet1/RadioButton1")
        self.game.key("space")  # Ann: horse 1
        r.press("Tab", "FrmBet/BoxBet1/Edit1")
        self.game.key("ctrl+a")
        self.game.type("80")  # above Ann's money
        r.press("Tab", "FrmBet/BoxBet2/RadioButton6")
        r.press("Down", "FrmBet/BoxBet2/RadioButton7")
        self.game.key("space")  # Bob: horse 2
        r.press("Tab", "FrmBet/BoxBet2/Edit2")
        self.game.key("ctrl+a")
        self.game.type("5")
        self.game.key("Return")  # Go, from the stake field
        self.box("Enter with a stake above the money", re.escape(f"{PLAYERS[0]}   More Money to use"))
        r.press("Return", "FrmBet/BoxBet2/Edit2")
        r.press("shift+Tab", "FrmBet/BoxBet2/RadioButton7")
        r.press("shift+Tab", "FrmBet/BoxBet1/Edit1")
        self.game.key("ctrl+a")
        self.game.type("10")

        r.press("Return", "FrmRun/BTRun")
        windows = r.tree("race-ready", "FrmRun")
        r.check(windows, "FrmRun", "race-ready", self.race_values(), focus="FrmRun/BTRun")
        # Go: the race runs, the focus on Pause; the missing hoof beat reports its error at the first tick.
        r.press("Return", "FrmRun/Btpush")
        r.expect_focus("the first tick without its hoof-beat cue", "errorBox/qt_msgbox_buttonbox/OK")
        windows = r.tree("error-box", "errorBox")
        error = by_path(windows.get("errorBox", []), "errorBox/qt_msgbox_label").name if "errorBox" in windows else ""
        r.check(windows, "errorBox", "error-box", {"text": error}, subset=True)
        if "move.wav" not in error:
            raise Failure(f"the error box says {error!r}, not which cue is missing")
        r.press("Return", "FrmRun/Btpush")
        r.stay("alt+p")  # Pause, before the race (a few seconds) is over
        windows = r.tree("race-paused", "FrmRun")
        r.check(windows, "FrmRun", "race-paused", self.race_values(), focus="FrmRun/Btpush")
        for key in ("1", "2", "3"):  # where Ann's and Bob's horses are; no third player
            r.stay(key)
        r.stay("space")  # Un Pause
        text, _ = self.box("the race's end", r"\s*Horse[1-5] WIN\s*", timeout=120)
        winner = int(re.search(r"Horse([1-5])", text).group(1))
        # The race screen gives the focus back to Pause as the box closes, and moves it onto Back at once.
        r.press("Return", "FrmRun/BTClose", between=("FrmRun/Btpush",))
        windows = r.tree("race-won", "FrmRun")
        r.check(windows, "FrmRun", "race-won", self.race_values(), focus="FrmRun/BTClose")
        for key in ("1", "2"):  # where each player's horse finished, and the stake's result
            r.stay(key)

        r.press("alt+b", "FrmBet/BoxBet1/Edit1")  # Back: the settlement, the focus where it was
        picks = ((1, 10), (2, 5))
        money = [STARTING_MONEY + (stake * int(odds[f"odds{horse}"]) if horse == winner else -stake)
                 for horse, stake in picks]
        windows = r.tree("betting-settled", "FrmBet")
        r.check(windows, "FrmBet", "betting", {**self.betting(money, "Close"), **self.odds(windows)})
        self.winner = winner
        self.picks = [(name, horse, stake, int(odds[f"odds{horse}"])) for name, (horse, stake) in zip(PLAYERS, picks)]
        self.results = [(name, horse == winner, stake * int(odds[f"odds{horse}"]) if horse == winner else stake,
                         m) for name, (horse, stake), m in zip(PLAYERS, picks, money)]

        r.press("shift+Tab", "FrmBet/BoxBet1/RadioButton1")
        r.press("shift+Tab", "FrmBet/BTClose")
        r.press("Return", "FrmUser/Edit2")  # the set-up again, the focus where it was
        r.press("Tab", "FrmUser/BtGo")
        r.press("Tab", "FrmUser/BTClose")
        r.press("Return", "FrmMenu")
        r.press("ctrl+q", "FrmIntro/Button2")
        windows = r.tree("thank-you", "FrmIntro")
        r.check(windows, "FrmIntro", "thank-you", {}, focus="FrmIntro/Button2")
        r.stop_watch()  # the desktop ends with the last program on it
        self.game.key("Return")
        status = self.game.wait_end(20)
        if status != 0:
            raise Failure(f"the program did not end with status 0 after Enter on the thank-you screen: {status}")

    def box_tree_only(self, what, pattern):
        windows = self.r.tree(what, "messageBox")
        text = by_path(windows.get("messageBox", []), "messageBox/text").name if "messageBox" in windows else ""
        self.r.check(windows, "messageBox", "message-box", {"text": text}, focus="messageBox/OK")
        if not re.fullmatch(pattern, text, re.S):
            raise Failure(f"the {what} box says {text!r}")

    def check_notices(self):
        notices = self.r.notices()
        with open(os.path.join(self.r.keep, "notices.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(notices) + "\n")
        leaders = [n for n in notices if re.fullmatch(r"Horses? [1-5](?:(?:, [1-5])* and [1-5])? leads?, "
                                                      r"(\d+ to go|at the post|past the post)", n)]
        for wanted in ("Race paused. Un Pause", "Race on. Pause"):
            if wanted not in notices:
                raise Failure(f"{wanted!r} was not said: {notices}")
        # Every second tick from the first: at least once before the early Pause, the leader ever nearer.
        if not any(n in leaders for n in notices[:notices.index("Race paused. Un Pause")]):
            raise Failure(f"the race's leader and distance were not said before the Pause: {notices}")
        to_go = [int(re.search(r"(\d+) to go", n).group(1)) for n in leaders if "to go" in n]
        if to_go != sorted(to_go, reverse=True):
            raise Failure(f"the leader's distance to the post was said growing: {leaders}")
        results = "".join(f"{name} won {amount}, has {money}. " if won else f"{name} lost {amount}, has {money}. "
                          for name, won, amount, money in self.results)
        wanted = results + "New odds are up."
        if wanted not in notices:
            raise Failure(f"the results were not said as {wanted!r}: {notices}")
        # Where each player's horse is: while paused, and after the win with the stake's result.
        places = "(first|second|third|fourth|fifth)"
        own = []
        for name, horse, stake, ratio in self.picks:
            running = rf"{name}, Horse {horse}: {places}, (\d+ to go|at the post|past the post)"
            finished = (rf"{name}, Horse {horse}: first, won {stake * ratio}" if horse == self.winner else
                        rf"{name}, Horse {horse}: (second|third|fourth|fifth), lost {stake}")
            for pattern, when in ((running, "while the race runs"), (finished, "after the win")):
                said = [n for n in notices if re.fullmatch(pattern, n)]
                if len(said) != 1:
                    raise Failure(f"{name}'s own-horse key {when} should say /{pattern}/ once: {notices}")
                own += said
        unknown = [n for n in notices if n not in leaders + own and
                   n not in ("Race paused. Un Pause", "Race on. Pause", wanted)]
        if unknown:
            raise Failure(f"notices said that no step of the game asked for: {unknown}")
        print(f"ok: {len(notices)} notices said: {len(leaders)} leaders, Pause, Un Pause, the own-horse keys "
              f"{own} and the results: {wanted!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--uiatool", required=True)
    parser.add_argument("--cues", required=True, help="folder holding the cues")
    parser.add_argument("--table", required=True, help="the readers' table")
    parser.add_argument("--keep", required=True, help="folder for the trees, the focus events and the notices")
    args = parser.parse_args()
    status = missing_status(TOOLS)
    if status is not None:
        return status
    global table
    table = Table(args.table)
    shutil.rmtree(args.keep, ignore_errors=True)
    os.makedirs(args.keep)
    # Every cue but the hoof beat, whose first tick then shows the error box.
    cues = os.path.join(args.keep, "cues")
    os.makedirs(cues)
    for cue in ("happy.wav", "victory.wav"):
        shutil.copy(os.path.join(args.cues, cue), cues)
    timing = {}

    def checks():
        began = time.monotonic()
        env = {"WINEDEBUG": "-all,fixme+uiautomation"}
        with WineGame(args.program, cues=cues, env=env, log=os.path.join(args.keep, "game-output.txt")) as game:
            game.start()
            reader = Reader(game, args.uiatool, args.keep)
            try:
                reader.watch()
                walk = Game(game, reader)
                walk.play()
                walk.check_notices()
                if reader.problems:
                    raise Failure(f"{len(reader.problems)} differences from the readers' table: " +
                                  " | ".join(reader.problems))
            except Failure:
                game.picture(os.path.join(args.keep, "failure.png"))
                raise
            finally:
                reader.stop_watch()
                timing.update(walks=reader.walks, seconds=reader.walk_seconds, elements=reader.walked_elements,
                              whole=time.monotonic() - began)
                with open(os.path.join(args.keep, "focus-path.txt"), "w", encoding="utf-8") as f:
                    for cause, path, kind, name in reader.path:
                        f.write(f"{cause}\t{path}\t{kind}\t{name}\n")
    status = outcome(checks, f"; trees, focus and notices in {args.keep}")
    if timing:
        print(f"reader walks: {timing['walks']}, {timing['elements']} elements in {timing['seconds']:.1f} s "
              f"({timing['seconds'] / max(1, timing['elements']):.3f} s an element); the whole game "
              f"{timing['whole']:.0f} s")
    return status


if __name__ == "__main__":
    sys.exit(main())
