#!/usr/bin/env python3
"""A whole two-player game in the real Windows program under Wine, by mouse and by keys.

The main menu and the hints of its buttons; its help boxes by the little man and by F1; set-up with "2 Player" and two names typed;
betting with a refused stake (a stake above the player's money), then a race by mouse with Pause and Un
Pause, the win box, Back and the settlement; a second race by keys (Enter in a stake field, Enter on the race
screen); then the betting screen closed, Back, Ctrl+Q on the menu, and the thank-you screen's Close. Each
screen must stand where its layout table puts it, in its colours, with its pictures: pixel probes at known
points, its edges and its controls' edges against what lies around them. A picture of each step goes into
the --shots folder, and with --screens one of each screen alone.

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
"""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winegame import DESKTOP_H, DESKTOP_W, Failure, WineGame, close, fresh_pictures, missing_status, outcome  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
SILVER = (192, 192, 192)
BLUE = (0, 0, 255)
MAROON = (128, 0, 0)
RED = (255, 0, 0)
CAPTION = (50, 150, 250)  # the title bar of Wine's active window
SIDES = {"l": "left", "r": "right", "t": "top", "b": "bottom"}

LAYOUT = {}


def read_layout(printer):
    """Each screen's client size and its controls as (parent, left, top, width, height), from the program's
    own layout printer."""
    done = subprocess.run([printer], capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise Failure(f"the layout printer failed: {done.stderr.strip()}")
    LAYOUT.update(json.loads(done.stdout))


class Screen:
    """One of the game's screens where it stands on the desktop: its client area's corner and size."""

    def __init__(self, name, left, top, size=None):
        self.name = name
        self.left, self.top = left, top
        self.width, self.height = size or LAYOUT[name]["size"]

    def area(self, control):
        """A control's rectangle on the desktop."""
        parent, left, top, width, height = LAYOUT[self.name]["controls"][control]
        if self.name == "menu" and control == "Panel1":  # the menu keeps its panel in the middle
            left, top = round(self.width / 2 - 95), round(self.height / 2 - 80)
        if parent is None:
            return self.left + left, self.top + top, width, height
        outer = self.area(parent)
        return outer[0] + left, outer[1] + top, width, height

    def point(self, control):
        """Where a click on it lands: a radio button's round box, else the middle."""
        left, top, width, height = self.area(control)
        if control.startswith("Radio") and control != "RadioGroup1":
            return left + 8, top + height // 2
        return left + width // 2, top + height // 2

    def rect(self):
        return self.left, self.top, self.width, self.height


def centred(name):
    """A frameless screen centred on the desktop."""
    width, height = LAYOUT[name]["size"]
    return Screen(name, (DESKTOP_W - width) // 2, (DESKTOP_H - height) // 2)


def pixels(frame, rect):
    left, top, width, height = rect
    return [frame.pixel(x, y) for y in range(top, top + height) for x in range(left, left + width)]


def count(frame, rect, test):
    return sum(1 for p in pixels(frame, rect) if test(p))


def shrink(rect, by):
    left, top, width, height = rect
    return left + by, top + by, width - 2 * by, height - 2 * by


def brown(p):
    """The horse's coat: a warm brown, neither the track's maroon, a glyph's red, nor the edge of a lime
    letter on maroon (which has no blue)."""
    r, g, b = p
    return 120 <= r <= 220 and 60 <= g <= 150 and 20 <= b <= 90 and r > g > b


def arrow_red(p):
    """The red of the arrow glyphs."""
    return p[0] > 180 and p[1] < 80 and p[2] < 80


def dark(p):
    return max(p) < 110


class Walk:
    """The game played through, each screen checked as it comes."""

    def __init__(self, game, shots, screens=None):
        self.game = game
        self.shots = shots
        self.screens = screens  # where a picture of each screen alone goes, when given
        self.step = 0
        self.face = None  # the system's button face, as the menu's buttons show it

    # -- helpers ---------------------------------------------------------------------------------

    def picture(self, name, crop=None, screen=None):
        """The desktop (or the crop of it) as the walk's next picture; with a screens folder, the screen's
        rectangle alone too."""
        self.step += 1
        self.game.picture(os.path.join(self.shots, f"{self.step:02d}-{name}.png"), crop)
        if self.screens and screen:
            self.game.picture(os.path.join(self.screens, f"{name}.png"), screen)

    @staticmethod
    def box_rect(found):
        """A message box with its frame."""
        left, top, width, _ = found["caption"]
        body = found["body"]
        return left - 3, top - 3, width + 5, body[1] + body[3] - top + 4

    def expect(self, frame, what, point, want, tolerance=8):
        got = frame.pixel(*point)
        if not close(got, want, tolerance):
            raise Failure(f"{what}: the pixel at {point[0]},{point[1]} is {got}, not {want}")

    def expect_some(self, frame, what, rect, test, least=1):
        found = count(frame, rect, test)
        if found < least:
            raise Failure(f"{what}: {found} fitting pixels in {rect}, fewer than {least}")
        return found

    def edges(self, frame, screen, controls, around, sides="ltrb"):
        """Each control's edges stand where the layout puts them: at the middle of each side the pixel on
        the edge is the control's own (its border), the pixel just outside is what lies around it."""
        for control in controls:
            left, top, width, height = screen.area(control)
            right, bottom = left + width - 1, top + height - 1
            probes = {"l": ((left, top + height // 2), (left - 1, top + height // 2)),
                      "r": ((right, top + height // 2), (right + 1, top + height // 2)),
                      "t": ((left + width // 2, top), (left + width // 2, top - 1)),
                      "b": ((left + width // 2, bottom), (left + width // 2, bottom + 1))}
            for side in sides:
                edge, outside = probes[side]
                if close(frame.pixel(*edge), around) or not close(frame.pixel(*outside), around):
                    raise Failure(f"{screen.name}'s {control} does not stand at {screen.area(control)}: at its "
                                  f"{SIDES[side]} edge "
                                  f"{edge} is {frame.pixel(*edge)}, just outside {outside} is "
                                  f"{frame.pixel(*outside)}, around it should be {around}")

    def click(self, screen, control):
        self.game.click(*screen.point(control))

    def fill(self, screen, control, text):
        self.click(screen, control)
        self.game.key("ctrl+a")
        self.game.type(text)

    def stands(self, screen, colour, outside=BLACK, inset=0):
        """A test that the screen's client area stands exactly at its place: its four corners in its colour
        (inset pixels in from them, past a bevel), the pixels just beyond them in what lies around it."""
        left, top, width, height = screen.rect()
        right, bottom = left + width - 1, top + height - 1
        i = inset
        inside = [(left + i, top + i), (right - i, top + i), (left + i, bottom - i), (right - i, bottom - i)]
        beyond = [(left - 1, top - 1), (right + 1, top - 1), (left - 1, bottom + 1), (right + 1, bottom + 1)]

        def test(frame):
            return (all(close(frame.pixel(*p), colour) for p in inside) and
                    all(close(frame.pixel(*p), outside) for p in beyond))
        return test

    def await_screen(self, screen, colour, what, outside=BLACK, timeout=30, inset=0):
        frame = self.game.wait_for(self.stands(screen, colour, outside, inset), what, timeout)
        time.sleep(0.3)  # let it finish painting
        frame = self.game.grab()
        if not self.stands(screen, colour, outside, inset)(frame):
            raise Failure(f"the {what} moved after it came up")
        print(f"ok: {what} at {screen.left},{screen.top} size {screen.width}x{screen.height}")
        return frame

    def box(self, frame):
        """The message box on the desktop: its title bar's rectangle, found by Wine's active caption colour,
        and the box's body below it down to its frame; None when there is none."""
        hits = [(x, y) for y in range(0, DESKTOP_H, 2) for x in range(0, DESKTOP_W, 4)
                if frame.pixel(x, y) == CAPTION]
        if not hits:
            return None
        y = hits[0][1]
        left = min(x for x, yy in hits if yy == y)
        while left > 0 and frame.pixel(left - 1, y) == CAPTION:
            left -= 1
        right = left
        while right + 1 < DESKTOP_W and frame.pixel(right + 1, y) == CAPTION:
            right += 1
        top = y
        while top > 0 and frame.pixel(left, top - 1) == CAPTION:
            top -= 1
        bottom = y
        while bottom + 1 < DESKTOP_H and frame.pixel(left, bottom + 1) == CAPTION:
            bottom += 1
        # The body: from below the title bar down to the frame's dark bottom line.
        body_bottom = bottom + 1
        while body_bottom + 1 < DESKTOP_H and max(frame.pixel(left + 2, body_bottom + 1)) > 150:
            body_bottom += 1
        return {"caption": (left, top, right - left + 1, bottom - top + 1),
                "body": (left, bottom + 1, right - left + 1, body_bottom - bottom)}

    def await_box(self, what, timeout=20):
        """Waits for a message box; checks that it is centred on the desktop and shows a text and an OK."""
        found = self.game.wait_for(self.box, what, timeout)
        time.sleep(0.3)
        frame = self.game.grab()
        found = self.box(frame) or found
        left, top, width, _ = found["caption"]
        body = found["body"]
        middle_x = left + width / 2
        middle_y = (top + body[1] + body[3]) / 2
        if abs(middle_x - DESKTOP_W / 2) > 3 or abs(middle_y - DESKTOP_H / 2) > 6:
            raise Failure(f"the {what} is not centred: title bar {found['caption']}, body {body}")
        text = self.expect_some(frame, f"the {what}'s text", shrink(body, 4), dark, least=20)
        print(f"ok: {what}, {width} wide, centred, {text} text pixels")
        return frame, found

    def await_no_box(self, what, timeout=10):
        self.game.wait_for(lambda frame: not self.box(frame), f"the {what} closed", timeout)

    # -- the walk --------------------------------------------------------------------------------

    def play(self):
        menu = self.main_menu()
        self.help_boxes(menu)
        self.click(menu, "BTGo")
        user = self.set_up()
        bet, first = self.betting()
        self.refused_stake(bet)
        self.first_race(bet, first)
        self.second_race(bet)
        self.leave(bet, user, menu)

    def main_menu(self):
        menu = Screen("menu", 0, 0, (DESKTOP_W, DESKTOP_H))
        panel = menu.area("Panel1")
        frame = self.await_screen(Screen("menu", panel[0], panel[1], panel[2:]), BLUE, "main menu's panel",
                                  timeout=60, inset=3)
        px, py, pw, ph = panel
        self.expect(frame, "the menu's panel", (px + 4, py + 4), BLUE)
        self.expect(frame, "the menu's panel", (px + pw - 5, py + ph - 5), BLUE)
        for point in ((0, 0), (DESKTOP_W - 1, DESKTOP_H - 1), (5, DESKTOP_H // 2), (px - 20, py + ph // 2)):
            self.expect(frame, "the menu's black", point, BLACK)
        # The title picture spans the window: cyan letters near both ends of its band, black below it.
        cyan = lambda p: p[2] > 100 and p[1] > 60 and p[0] < p[1] <= p[2]  # noqa: E731
        self.expect_some(frame, "the title picture's left end", (1, 10, 200, 73), cyan, least=50)
        self.expect_some(frame, "the title picture's right end", (DESKTOP_W - 201, 10, 200, 73), cyan, least=50)
        self.expect_some(frame, "the title picture's middle", (400, 10, 224, 73), cyan, least=200)
        if count(frame, (0, 90, DESKTOP_W, 20), lambda p: p != BLACK):
            raise Failure("the title picture reaches below its 73 pixels")
        # The three buttons: a grey face, and on it the horse, the walking man, the door.
        go, about, door = (menu.area(name) for name in ("BTGo", "BtAbout", "BtClose"))
        self.face = frame.pixel(go[0] + 4, go[1] + 4)
        if not all(v >= 200 for v in self.face) or len(set(self.face)) != 1:
            raise Failure(f"the menu's buttons have no grey face: {self.face}")
        for name, rect in (("Go", go), ("Help", about), ("Exit", door)):
            self.expect(frame, f"the {name} button's face", (rect[0] + 4, rect[1] + rect[3] // 2), self.face)
        self.edges(frame, menu, ["Panel1"], BLACK)
        self.edges(frame, menu, ["BTGo", "BtAbout", "BtClose"], BLUE)
        self.expect_some(frame, "the horse on Go", go, brown, least=200)
        self.expect_some(frame, "the walking man's yellow", about, lambda p: p[0] > 200 and p[1] > 200 and p[2] < 80)
        self.expect_some(frame, "the walking man's cyan", about, lambda p: p[0] < 80 and p[1] > 200 and p[2] > 200)
        self.expect_some(frame, "the door's dark red", door, lambda p: 100 <= p[0] <= 200 and max(p[1:]) < 60)
        self.expect_some(frame, "the door's yellow knob", door, lambda p: p[0] > 200 and p[1] > 200 and p[2] < 80)
        if count(frame, shrink(door, 3), lambda p: p == (128, 128, 0)) or \
                count(frame, shrink(about, 3), lambda p: p == (128, 128, 0)):
            raise Failure("a glyph's olive ground shows: it should be transparent")
        self.picture("main-menu", screen=(0, 0, DESKTOP_W, DESKTOP_H))
        self.hints(menu, frame)
        return menu

    def hints(self, menu, still):
        """Resting the mouse on each of the menu's buttons shows its hint: a box that comes up beside the
        pointer, as wide as its text, "Go! To Gallopix" wider than "Help,About", that wider than "Exit"."""
        widths = {}
        for name in ("BTGo", "BtAbout", "BtClose"):
            button = menu.area(name)

            def hint(frame):
                # The hint's white ground, where no white was before (the button under the pointer may
                # change its face, to no white).
                changed = [(x, y) for y in range(0, DESKTOP_H, 2) for x in range(0, DESKTOP_W, 2)
                           if frame.pixel(x, y) == WHITE != still.pixel(x, y)]
                if len(changed) < 30:
                    return None
                xs, ys = [x for x, _ in changed], [y for _, y in changed]
                return min(xs), min(ys), max(xs) - min(xs) + 2, max(ys) - min(ys) + 2
            self.game.move(*menu.point(name))
            found = self.game.wait_for(hint, f"the hint of {name}", 10)
            time.sleep(0.3)
            found = hint(self.game.grab()) or found
            if found[1] < button[1] or found[3] > 40:
                raise Failure(f"the hint of {name} is not a one-line box below the pointer: {found}")
            widths[name] = found[2]
            self.game.move(5, DESKTOP_H - 5)
            self.game.wait_for(lambda f: not hint(f), f"the hint of {name} gone", 10)
        if not widths["BTGo"] > widths["BtAbout"] > widths["BtClose"]:
            raise Failure(f"the hints' widths {widths} do not follow their texts' lengths")
        print(f"ok: the menu's hints, {widths['BTGo']}, {widths['BtAbout']} and {widths['BtClose']} pixels wide")

    def help_boxes(self, menu):
        self.click(menu, "BtAbout")  # the little man
        frame, found = self.await_box("help box")
        if found["caption"][2] > DESKTOP_W // 2 + 40:
            raise Failure(f"the help box is wider than half the screen and its margins: {found['caption']}")
        lines = self.text_lines(frame, found["body"])
        if lines < 3:
            raise Failure(f"the help text takes {lines} lines; wrapped at half the screen it takes three or more")
        help_box = pixels(frame, self.text_area(found["body"]))
        self.picture("help", screen=self.box_rect(found))
        self.game.key("Return")
        frame, credits = self.await_box("credits box")
        if pixels(frame, self.text_area(credits["body"])) == help_box:
            raise Failure("the credits box shows the help text again")
        self.picture("credits", screen=self.box_rect(credits))
        self.game.key("Return")
        self.await_no_box("credits box")
        self.game.key("F1")
        frame, again = self.await_box("help box by F1")
        if again["body"] != found["body"] or pixels(frame, self.text_area(again["body"])) != help_box:
            raise Failure("F1 does not show the same help box as the little man")
        self.game.key("Return")
        self.await_box("credits box after F1")
        self.game.key("Return")
        self.await_no_box("credits box")

    def text_area(self, body):
        """The part of a box's body above its OK button."""
        left, top, width, height = shrink(body, 4)
        return left, top, width, height - 40

    def text_lines(self, frame, body):
        """The rows of text in a box's body above its OK button, counted as runs of rows with dark pixels."""
        left, top, width, height = self.text_area(body)
        runs, inside = 0, False
        for y in range(top, top + height):
            dark_row = any(dark(frame.pixel(x, y)) for x in range(left, left + width))
            runs += dark_row and not inside
            inside = dark_row
        return runs

    def set_up(self):
        user = centred("set-up")
        frame = self.await_screen(user, self.face, "player set-up")
        for name in ("Edit1", "Edit2", "Edit3", "Edit4"):
            self.expect(frame, f"{name} before a choice (disabled, silver)", self.inside(user, name), SILVER)
        self.edges(frame, user, ["Edit1", "Edit2", "Edit3", "Edit4", "BtGo", "BTClose"], self.face)
        self.edges(frame, user, ["RadioGroup1"], self.face, sides="lrb")
        self.expect_some(frame, "the labels' text", user.area("Label1")[:2] + (40, 14), dark, least=10)
        group = user.area("RadioGroup1")
        self.expect_some(frame, "the radio group's frame and caption", group, dark, least=50)
        go = user.area("BtGo")
        self.expect_some(frame, "Back's red arrow", user.area("BTClose"), arrow_red, least=10)
        if count(frame, go, arrow_red):
            raise Failure("Go shows its red arrow before a choice: it should be disabled, its arrow greyed")
        self.picture("player-set-up", screen=user.rect())
        self.click(user, "RadioGroup1Item2")  # "2 Player"
        self.fill(user, "Edit1", "Ann")
        self.fill(user, "Edit2", "Bob")
        time.sleep(0.3)
        frame = self.game.grab()
        for name, want in (("Edit1", WHITE), ("Edit2", WHITE), ("Edit3", SILVER), ("Edit4", SILVER)):
            self.expect(frame, f"{name} with two players", self.inside(user, name, right=True), want)
        self.expect_some(frame, "the typed names", shrink(user.area("Edit1"), 3), dark, least=10)
        self.expect_some(frame, "Go's red arrow once a choice enables it", go, arrow_red, least=10)
        self.picture("player-set-up-two-players", screen=user.rect())
        self.click(user, "BtGo")
        return user

    def inside(self, screen, control, right=False):
        """A point inside a text field clear of its text: near its right end, or below its text."""
        left, top, width, height = screen.area(control)
        return (left + width - 6, top + height // 2) if right else (left + width - 6, top + 4)

    def betting(self):
        bet = centred("betting")
        frame = self.await_screen(bet, SILVER, "betting screen")
        red = lambda p: p[0] > 180 and p[1] < 110 and p[2] < 110  # noqa: E731
        for box, colour, test in (("BoxBet1", "red", red), ("BoxBet2", "red", red),
                                  ("BoxBet3", "black", dark), ("BoxBet4", "black", dark)):
            left, top, width, _ = bet.area(box)
            self.expect_some(frame, f"{box}'s {colour} caption", (left + 4, top, 60, 12), test, least=10)
            self.expect(frame, f"{box}'s silver", (left + width - 8, top + 60), SILVER)
        self.edges(frame, bet, ["Edit1", "Edit2", "Edit3", "Edit4", "BtGo", "BTClose"], SILVER)
        self.edges(frame, bet, ["BoxBet1", "BoxBet2", "BoxBet3", "BoxBet4"], SILVER, sides="lrb")
        # The players' stake fields on the window colour; an absent player's, disabled, on the button face as
        # Windows draws a disabled field.
        for name, want in (("Edit1", WHITE), ("Edit2", WHITE), ("Edit3", self.face), ("Edit4", self.face)):
            self.expect(frame, f"stake field {name}", self.inside(bet, name, right=True), want)
        self.expect_some(frame, "the red horse names of box 1", bet.area("RadioButton1"), red, least=10)
        self.expect_some(frame, "box 3's black horse names", bet.area("RadioButton11"), dark, least=10)
        self.expect_some(frame, "the ratios", bet.area("Label9")[:2] + (30, 14), red, least=5)
        self.picture("betting", screen=bet.rect())
        first = {name: pixels(frame, bet.area(name)) for name in ("Edit1", "Edit2", "BTClose", "RadioButton1")}
        return bet, first

    def refused_stake(self, bet):
        self.click(bet, "RadioButton1")  # Ann: horse 1
        self.click(bet, "RadioButton7")  # Bob: horse 2
        self.fill(bet, "Edit1", "80")  # above Ann's 50
        self.fill(bet, "Edit2", "60")  # above Bob's too: only the first player is named
        first = self.refusal("refused stake's message", bet)
        self.picture("refused-stake", screen=bet.rect())
        self.dismiss_refusal(bet)
        # Now only Bob's stake is too high: the message names him. Its words after the name are the same as
        # in the first one, its start is not: the first one named Ann alone, the first player refused.
        self.fill(bet, "Edit1", "10")
        second = self.refusal("refused stake's message for player 2", bet)
        self.dismiss_refusal(bet)
        tail = min(len(first[0]), len(second[0])) - 30
        if tail < 60:
            raise Failure(f"the refusal messages are too short for a name and its words: {len(first[0])}, "
                          f"{len(second[0])} pixels")
        if any(a[-tail:] != b[-tail:] for a, b in zip(first, second)):
            raise Failure("the two refusal messages end in different words: both should say More Money to use")
        if all(a[:12] == b[:12] for a, b in zip(first, second)):
            raise Failure("the refusal messages for Ann and for Bob begin alike: each should begin with the name")
        if abs(len(first[0]) - len(second[0])) > 12:
            raise Failure(f"the first refusal's text is {len(first[0])} pixels wide, the second's "
                          f"{len(second[0])}: the first should name one player as the second does")
        print("ok: the stake above the player's money is refused, the first such player named, no race starts")

    def refusal(self, what, bet):
        """Presses Go and waits for the message box; gives its text's rows from its first dark column to its
        last."""
        self.click(bet, "BtGo")
        frame, found = self.await_box(what)
        left, top, width, height = self.text_area(found["body"])
        rows = [[frame.pixel(x, y) for x in range(left, left + width)] for y in range(top, top + height)]
        columns = [i for i in range(width) if any(dark(row[i]) for row in rows)]
        return [row[columns[0]:columns[-1] + 1] for row in rows]

    def dismiss_refusal(self, bet):
        """OK on the refusal's box; the betting screen is back as it was and no race screen came up."""
        self.game.key("Return")
        self.await_no_box("refused stake's message")
        time.sleep(1.0)
        frame = self.game.grab()
        if not self.stands(bet, SILVER)(frame):
            raise Failure("after the refused stake the betting screen is not back as it was")
        if count(frame, bet.rect(), lambda p: p == MAROON) > 100:
            raise Failure("a race screen came up after a refused stake")

    def horse_left(self, frame, race, lane):
        """The left edge of the horse in the lane (1 to 5), by its coat; None when it is not seen."""
        track = race.area("Panel1")
        image = race.area(f"Image{lane}")
        for x in range(track[0] + 3, track[0] + track[2] - 3):
            for y in range(image[1] + 8, image[1] + image[3] - 8, 2):
                if brown(frame.pixel(x, y)):
                    return x
        return None

    def await_race(self, bet):
        race = centred("race")
        frame = self.await_screen(race, self.face, "race screen")
        track = race.area("Panel1")
        self.expect(frame, "the track", (track[0] + 6, track[1] + 6), MAROON)
        self.expect(frame, "the track", (track[0] + track[2] - 6, track[1] + track[3] - 6), MAROON)
        self.edges(frame, race, ["Panel1", "BTRun"], self.face)
        post = race.area("Shape1")
        for y in (post[1] + 10, post[1] + post[3] // 2, post[1] + post[3] - 10):
            self.expect(frame, "the finish post", (post[0] + post[2] // 2, y), BLACK)
        for lane in range(1, 6):
            image = race.area(f"Image{lane}")
            self.expect_some(frame, f"horse {lane} at the start", image, brown, least=40)
            left = self.horse_left(frame, race, lane)
            if left is None or abs(left - image[0]) > 6:
                raise Failure(f"horse {lane} is not at its start: seen at {left}, the layout puts it at {image[0]}")
            label = race.area(f"Label{lane}")
            self.expect_some(frame, f"the label Horse {lane}", (label[0], label[1], 55, 16),
                             lambda p: p[1] > 200 and p[0] < 100 and p[2] < 100, least=20)
        go = race.area("BTRun")
        self.expect_some(frame, "Go's right arrow", go, arrow_red, least=10)
        return race, frame

    def positions(self, frame, race):
        return [self.horse_left(frame, race, lane) for lane in range(1, 6)]

    def first_race(self, bet, first):
        self.fill(bet, "Edit1", "10")
        self.fill(bet, "Edit2", "5")
        self.click(bet, "BtGo")
        race, frame = self.await_race(bet)
        start = self.positions(frame, race)
        self.picture("race", screen=race.rect())
        ready = pixels(frame, race.area("BTRun"))
        self.click(race, "BTRun")
        # Running: the horses leave the start; Pause stands where Go stood.
        frame = self.game.wait_for(
            lambda f: f if any(x > s + 2 for x, s in zip(self.positions(f, race), start)) else None,
            "a horse moving after Go", 10, every=0.1)
        if pixels(frame, race.area("Btpush")) == ready:
            raise Failure("Go still shows once the race runs: Pause should stand there")
        running_button = pixels(frame, race.area("Btpush"))
        # The pointer rests on the button already: a short nudge and the click, before a horse is home.
        x, y = race.point("Btpush")
        self.game.click(x + 1, y, pause=0.2)
        frame = self.game.wait_for(
            lambda f: f if pixels(f, race.area("Btpush")) != running_button else None,
            "Pause's caption changed to Un Pause", 5, every=0.1)
        paused = self.positions(frame, race)
        self.picture("race-paused", screen=race.rect())
        time.sleep(2.5)  # three ticks' time: a paused race stays where it is
        frame = self.game.grab()
        if self.positions(frame, race) != paused:
            raise Failure(f"the horses moved while paused: {paused} then {self.positions(frame, race)}")
        if self.box(frame):
            raise Failure("the race finished while paused")
        print(f"ok: paused, the horses stay at {paused}")
        self.click(race, "Btpush")  # Un Pause
        self.game.wait_for(lambda f: self.positions(f, race) != paused, "the horses moving after Un Pause", 5,
                           every=0.1)
        frame, _ = self.await_box("win box", timeout=90)
        self.picture("race-won", screen=race.rect())
        self.game.key("Return")
        self.await_no_box("win box")
        time.sleep(0.5)
        frame = self.game.grab()
        back = race.area("BTClose")
        self.expect_some(frame, "Back's left arrow", back, arrow_red,
                         least=10)
        # The winner has reached the post (a horse that ran past the track's edge is no longer seen).
        seen = self.positions(frame, race)
        post = race.area("Shape1")[0]
        if None not in seen and max(seen) + race.area("Image2")[2] + 2 < post:
            raise Failure(f"the race ended with no horse at the finish post ({post}): {seen}")
        self.picture("race-finished")
        self.click(race, "BTClose")  # Back: the settlement
        frame = self.await_screen(bet, SILVER, "betting screen after the race")
        # Settled: the stakes read "0" again, the horse buttons are clear, and Back reads Close.
        for name in ("Edit1", "Edit2", "RadioButton1"):
            if pixels(frame, bet.area(name)) != first[name]:
                raise Failure(f"{name} is not back as a new game shows it after the settlement")
        if pixels(frame, bet.area("BTClose")) == first["BTClose"]:
            raise Failure("Back still reads as it did before the first race: it should read Close")
        self.picture("betting-settled", screen=bet.rect())

    def second_race(self, bet):
        self.click(bet, "RadioButton2")  # Ann: horse 2
        self.fill(bet, "Edit1", "5")
        self.game.key("Return")  # Go is the default button
        race, frame = self.await_race(bet)
        start = self.positions(frame, race)
        self.picture("second-race")
        self.game.key("Return")  # and Go on the race screen
        self.game.wait_for(
            lambda f: f if any(x > s + 2 for x, s in zip(self.positions(f, race), start)) else None,
            "a horse moving after Enter", 10, every=0.1)
        self.await_box("second win box", timeout=90)
        self.game.key("Return")
        self.await_no_box("second win box")
        time.sleep(0.3)
        self.game.key("alt+b")  # Back by its accelerator
        self.await_screen(bet, SILVER, "betting screen after the second race")

    def leave(self, bet, user, menu):
        self.click(bet, "BTClose")  # Close
        self.await_screen(user, self.face, "player set-up again")
        self.click(user, "BTClose")  # Back
        panel = menu.area("Panel1")
        self.await_screen(Screen("menu", panel[0], panel[1], panel[2:]), BLUE, "main menu again", inset=3)
        self.game.key("ctrl+q")  # the door's shortcut
        self.thank_you()

    def maroon_area(self, frame):
        """The thank-you screen's client area: the rows and columns that are mostly maroon (the icon in its
        title bar, also on dark red, is far too small to count)."""
        rows = [sum(frame.pixel(x, y) == MAROON for x in range(DESKTOP_W)) for y in range(DESKTOP_H)]
        if max(rows) < 100:
            return None
        full_rows = [y for y, n in enumerate(rows) if n >= max(rows) // 2]
        top, bottom = full_rows[0], full_rows[-1]
        columns = [sum(frame.pixel(x, y) == MAROON for y in range(top, bottom + 1)) for x in range(DESKTOP_W)]
        full_columns = [x for x, n in enumerate(columns) if n >= max(columns) // 2]
        left, right = full_columns[0], full_columns[-1]
        return left, top, right - left + 1, bottom - top + 1

    def thank_you(self):
        self.game.wait_for(lambda f: self.maroon_area(f) and self.box(f), "thank-you screen", 20)
        time.sleep(0.5)
        frame = self.game.grab()
        area, found = self.maroon_area(frame), self.box(frame)
        size = tuple(LAYOUT["thank-you"]["size"])
        if area[2:] != size:
            raise Failure(f"the thank-you screen's client area is {area}, not {size[0]}x{size[1]}")
        caption = found["caption"]
        whole_top, whole_bottom = caption[1] - 3, area[1] + area[3] + 3
        if abs(area[0] + area[2] / 2 - DESKTOP_W / 2) > 3 or abs((whole_top + whole_bottom) / 2 - DESKTOP_H / 2) > 4:
            raise Failure(f"the thank-you screen is not centred: client {area}, title bar {caption}")
        if caption[1] + caption[3] > area[1] or abs(caption[0] - area[0]) > 3:
            raise Failure(f"the thank-you screen's title bar {caption} is not above its client area {area}")
        screen = Screen("thank-you", area[0], area[1])
        self.expect_some(frame, "the horse", screen.area("SpeedButton1"), brown, least=100)
        self.expect_some(frame, "THANK YOU !!! in blue", screen.area("Label1"),
                         lambda p: p[2] > 150 and p[0] < 100 and p[1] < 100, least=30)
        self.expect_some(frame, "the signature", screen.area("Label2"), lambda p: p != MAROON, least=20)
        self.edges(frame, screen, ["Button2"], MAROON)
        close_button = screen.area("Button2")
        # Close holds the focus: Windows draws its face light, as the default button's.
        face = frame.pixel(close_button[0] + 4, close_button[1] + close_button[3] // 2)
        if min(face) < 235 or len(set(face)) != 1:
            raise Failure(f"the Close button has no light grey face: {face}")
        self.expect_some(frame, "Close's caption", close_button, dark, least=15)
        hidden = screen.area("Button1")
        if count(frame, (hidden[0], hidden[1] + 4, close_button[0] - hidden[0] - 2, hidden[3] - 4),
                 lambda p: p != MAROON):
            raise Failure("the Go button shows on the thank-you screen")
        print(f"ok: thank-you screen, client {area[2]}x{area[3]} at {area[0]},{area[1]}, centred with its frame")
        whole = (caption[0] - 3, caption[1] - 3, caption[2] + 6, area[1] + area[3] + 3 - caption[1] + 3)
        self.picture("thank-you", crop=whole, screen=whole)
        self.click(screen, "Button2")
        status = self.game.wait_end(20)
        if status is None:
            raise Failure("the program did not end after Close")
        if status != 0:
            raise Failure(f"the program ended with status {status} after Close")
        print("ok: the program ended with status 0 after Close")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--layout", required=True, help="the program that prints where each screen's controls stand")
    parser.add_argument("--cues", required=True, help="folder holding the cues")
    parser.add_argument("--shots", required=True, help="folder for a picture of each step")
    parser.add_argument("--screens", help="folder for a picture of each screen alone")
    args = parser.parse_args()
    status = missing_status()
    if status is not None:
        return status
    read_layout(args.layout)
    fresh_pictures(args.shots)
    if args.screens:
        os.makedirs(args.screens, exist_ok=True)

    def checks():
        with WineGame(args.program, cues=args.cues, log=os.path.join(args.shots, "game-output.txt")) as game:
            walk = Walk(game, args.shots, args.screens and os.path.abspath(args.screens))
            try:
                game.start()
                walk.play()
            except Failure:
                walk.picture("failure")
                raise
    return outcome(checks, f"; pictures in {args.shots}")


if __name__ == "__main__":
    sys.exit(main())
