"""The game's page in a real headless Chromium, as a player sees and drives it, for the page's tests.

Page serves the folder to publish (or a copy of it changed for a test: a cue left out, a translation damaged)
and opens index.html in a Browser (browser.py). Each window of the game is an element of the page (Qt draws
each top-level window into a `.qt-window` element, its client area the `.qt-window-contents` inside it), so
windows() reads where each stands from the page itself, as the real-window tests read X's windows; what is
inside is read by pixels where the screens' layout tables put each control (Screen, from the Windows game
test, which knows the tables). The walk through a whole game is the Windows game test's Walk, driven here
through the browser (PageWalk) where the two differ: the game's own style and Qt's window frames in the page.
"""

import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from browser import Browser, Failure, close  # noqa: E402

import game as wine  # noqa: E402  (tests/windows/game.py: the layout tables, Screen and the Walk)

# Every element of the page that a CSS selector finds, inside the shadow roots that Qt puts its screen in too.
ALL = """((selector) => {
    const found = [], roots = [document];
    while (roots.length) {
      const root = roots.pop();
      found.push(...root.querySelectorAll(selector));
      for (const element of root.querySelectorAll('*'))
        if (element.shadowRoot) roots.push(element.shadowRoot);
    }
    return found;
  })"""

# The windows of the page: each one's client area in CSS pixels, its title, and whether it is decorated
# (Qt's own title bar and border in the page, as a message box has), blocked (under a modal one) or inactive.
WINDOWS = """(() => %s('.qt-window').filter(w => {
    const style = getComputedStyle(w);
    return style.display !== 'none' && style.visibility !== 'hidden' && w.isConnected;
  }).map(w => {
    const c = (w.querySelector('.qt-window-contents') || w).getBoundingClientRect();
    const name = w.querySelector('.window-name'), o = w.getBoundingClientRect();
    return {left: Math.round(c.left), top: Math.round(c.top), width: Math.round(c.width),
            height: Math.round(c.height), title: name ? name.textContent : '',
            outer: [Math.round(o.left), Math.round(o.top), Math.round(o.width), Math.round(o.height)],
            decorated: w.classList.contains('has-border'), blocked: w.classList.contains('blocked'),
            inactive: w.classList.contains('inactive'), z: Number(getComputedStyle(w).zIndex) || 0};
  }))()""" % ALL

FACE = (239, 239, 239)   # the window's ground in the game's style, as the screens' pictures show it
SILVER = wine.SILVER
BLUE, BLACK, MAROON = wine.BLUE, wine.BLACK, wine.MAROON


class Page(Browser):
    """The game's page in its own browser, playing into a sound server of its own. site: the folder to
    publish; without: files the test's copy of it leaves out; damaged: files of it overwritten with a few
    bytes that are no such file."""

    def __init__(self, site, keep, without=(), damaged=(), sound=True, **options):
        self.copy = None
        if without or damaged:
            self.copy = tempfile.mkdtemp(prefix="gallopix-web-site-")
            shutil.copytree(site, self.copy, dirs_exist_ok=True)
            for name in without:
                os.remove(os.path.join(self.copy, name))
            for name in damaged:
                with open(os.path.join(self.copy, name), "wb") as out:
                    out.write(b"\x3c\xb8\x64\x18 not a translation")
            site = self.copy
        super().__init__(site, keep=keep, sound=sound, **options)
        self.open()

    def close(self):
        super().close()
        if self.copy:
            shutil.rmtree(self.copy, ignore_errors=True)
            self.copy = None

    def windows(self):
        return self.evaluate(WINDOWS) or []

    def count(self, selector):
        """How many elements of the page the selector finds."""
        return self.evaluate(f"{ALL}({selector!r}).length")

    def enable_screen_reader(self):
        """What a screen reader's user does first: presses Qt's button that turns its accessibility on (read
        by a screen reader, but not drawn). Gives whether there was one."""
        return self.evaluate(f"(b => b ? (b.click(), true) : false)({ALL}('button.hidden-visually-read-by-screen-reader')[0])")

    def await_window(self, what, size, centred=True, timeout=30.0, exclude=()):
        """Waits for a window of the game with this client size (standing centred in the viewport); gives it."""
        deadline = time.monotonic() + timeout
        want = ((self.size[0] - size[0]) // 2, (self.size[1] - size[1]) // 2)
        while time.monotonic() < deadline:
            for window in self.windows():
                if (window["width"], window["height"]) != tuple(size) or key(window) in exclude:
                    continue
                if centred and (abs(window["left"] - want[0]) > 1 or abs(window["top"] - want[1]) > 1):
                    continue
                time.sleep(0.2)  # let it paint
                # As it stands now: it may have moved into place while it painted.
                return next((w for w in self.windows() if key(w) == key(window)), window)
            time.sleep(0.05)
        raise Failure(f"no {what} of {size[0]}x{size[1]}{' centred' if centred else ''}; windows: {self.windows()}")

    def boxes(self, screens):
        """The windows that are none of the game's screens (given by their sizes): its message boxes."""
        return [w for w in self.windows() if (w["width"], w["height"]) not in screens]

    def ended(self):
        """The game has ended: no window of it is left, and the page shows what it says then."""
        return not self.windows()

    def wait_end(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.ended():
                return 0
            time.sleep(0.1)
        return None


def key(window):
    return window["left"], window["top"], window["width"], window["height"]


def screen_of(name, window):
    return wine.Screen(name, window["left"], window["top"], (window["width"], window["height"]))


class PageWalk(wine.Walk):
    """The Windows game test's walk, through the page: its screens found as the page's windows, its boxes as
    the windows that are no screen, its colours the game's own style's."""

    def __init__(self, page, shots, screens=None):
        super().__init__(page, shots, screens)
        self.sizes = {tuple(table["size"]) for name, table in wine.LAYOUT.items() if any(table["size"])}
        self.sizes.add(page.size)

    def click(self, screen, control, pause=0.2):
        self.game.click(*screen.point(control), pause=pause)

    def box(self, frame=None):
        found = self.game.boxes(self.sizes)
        if not found:
            return None
        top = max(found, key=lambda w: w["z"])
        left, y, width, height = key(top)
        return {"caption": (left, top["outer"][1], width, y - top["outer"][1]), "body": (left, y, width, height),
                "whole": tuple(top["outer"]), "window": top}

    def await_box(self, what, timeout=20):
        deadline = time.monotonic() + timeout
        while not (found := self.box()):
            if time.monotonic() > deadline:
                raise Failure(f"no {what} within {timeout} s")
            time.sleep(0.05)
        time.sleep(0.3)
        frame = self.game.grab()
        found = self.box() or found
        body = found["body"]
        self.centred(found["window"], what)
        text = self.expect_some(frame, f"the {what}'s text", wine.shrink(body, 4), wine.dark, least=20)
        print(f"ok: {what}, {body[2]}x{body[3]}, centred by its frame {found['whole']}, {text} text pixels")
        return frame, found

    def centred(self, box, what):
        """The box as it stands once seen: centred by its whole frame, as the desktop centres a box, to a
        pixel (over the game's screens, which stand centred too)."""
        whole = box["outer"]
        middle = (whole[0] + whole[2] / 2, whole[1] + whole[3] / 2)
        if abs(middle[0] - self.game.size[0] / 2) > 1.5 or abs(middle[1] - self.game.size[1] / 2) > 1.5:
            raise Failure(f"the {what} is not centred by its frame: it stands at {whole}, its client area at {key(box)}")

    def await_no_box(self, what, timeout=10):
        deadline = time.monotonic() + timeout
        while self.box():
            if time.monotonic() > deadline:
                raise Failure(f"the {what} did not close")
            time.sleep(0.05)

    def screen(self, name, what, colour, inset=0):
        window = self.game.await_window(what, wine.LAYOUT[name]["size"])
        screen = screen_of(name, window)
        frame = self.await_screen(screen, colour, what, outside=None, inset=inset)
        return screen, frame

    def stands(self, screen, colour, outside=None, inset=0):
        """The screen's client area in its colour at its four corners (inset pixels in from them)."""
        left, top, width, height = screen.rect()
        right, bottom = left + width - 1, top + height - 1
        i = inset
        inside = [(left + i, top + i), (right - i, top + i), (left + i, bottom - i), (right - i, bottom - i)]
        return lambda frame: all(close(frame.pixel(*p), colour) for p in inside)

    # -- the walk, screen by screen ---------------------------------------------------------------------

    # play() is the Windows walk's own, screen by screen through the methods below.

    def main_menu(self):
        window = self.game.await_window("main menu", self.game.size, timeout=90)
        menu = screen_of("menu", window)
        panel = menu.area("Panel1")
        frame = self.await_screen(wine.Screen("menu", panel[0], panel[1], panel[2:]), BLUE, "main menu's panel",
                                  outside=None, inset=3)
        width, height = self.game.size
        for point in ((0, height - 1), (width - 1, height - 1), (5, height // 2), (panel[0] - 20, panel[1] + 10)):
            self.expect(frame, "the menu's black", point, BLACK)
        self.edges(frame, menu, ["Panel1"], BLACK)
        self.edges(frame, menu, ["BTGo", "BtAbout", "BtClose"], BLUE)
        self.expect_some(frame, "the horse on Go", menu.area("BTGo"), wine.brown, least=200)
        self.picture("main-menu", screen=(0, 0, width, height))
        print(f"ok: the main menu fills the {width}x{height} page, its panel at {panel[:2]}")
        return menu

    def help_boxes(self, menu):
        self.click(menu, "BtAbout")  # the little man
        frame, found = self.await_box("help box")
        helped = wine.pixels(frame, found["body"])
        self.picture("help", screen=found["whole"])
        self.game.key("Return")
        time.sleep(0.5)
        frame, credits = self.await_box("credits box")
        if wine.pixels(frame, credits["body"]) == helped:
            raise Failure("the credits box shows the help text again")
        self.picture("credits", screen=credits["whole"])
        self.game.key("Return")
        self.await_no_box("credits box")
        self.game.key("F1")
        frame, again = self.await_box("help box by F1")
        if wine.pixels(frame, again["body"]) != helped:
            raise Failure("F1 does not show the same help box as the little man")
        self.game.key("Return")
        time.sleep(0.5)
        self.await_box("credits box after F1")
        self.game.key("Return")
        self.await_no_box("credits box")

    def set_up(self):
        user, frame = self.screen("set-up", "player set-up", FACE)
        self.edges(frame, user, ["Edit1", "Edit2", "Edit3", "Edit4", "BtGo", "BTClose"], FACE)
        self.expect_some(frame, "the radio group's frame and caption", user.area("RadioGroup1"), wine.dark, least=50)
        self.expect_some(frame, "Back's red arrow", user.area("BTClose"), wine.arrow_red, least=10)
        self.picture("player-set-up", screen=user.rect())
        before = wine.pixels(frame, user.area("Edit1"))
        self.click(user, "RadioGroup1Item2")  # "2 Player"
        self.fill(user, "Edit1", "Ann")
        self.fill(user, "Edit2", "Bob")
        time.sleep(0.3)
        frame = self.game.grab()
        if wine.pixels(frame, user.area("Edit1")) == before:
            raise Failure("the first name field looks as it did before a choice and a name")
        self.expect_some(frame, "the typed names", wine.shrink(user.area("Edit1"), 3), wine.dark, least=10)
        self.expect_some(frame, "Go's red arrow once a choice enables it", user.area("BtGo"), wine.arrow_red, least=10)
        self.picture("player-set-up-two-players", screen=user.rect())
        self.click(user, "BtGo")
        return user

    def betting(self, what="betting screen"):
        bet, frame = self.screen("betting", what, SILVER)
        self.edges(frame, bet, ["Edit1", "Edit2", "BtGo", "BTClose"], SILVER)
        self.edges(frame, bet, ["BoxBet1", "BoxBet2", "BoxBet3", "BoxBet4"], SILVER, sides="lrb")
        red = lambda p: p[0] > 180 and p[1] < 110 and p[2] < 110  # noqa: E731
        self.expect_some(frame, "the red horse names of box 1", bet.area("RadioButton1"), red, least=10)
        self.expect_some(frame, "box 3's black horse names", bet.area("RadioButton11"), wine.dark, least=10)
        self.picture("betting", screen=bet.rect())
        first = {name: wine.pixels(frame, bet.area(name)) for name in ("Edit1", "Edit2", "BTClose", "RadioButton1")}
        return bet, first

    def refused_stake(self, bet):
        self.click(bet, "RadioButton1")  # Ann: horse 1
        self.click(bet, "RadioButton7")  # Bob: horse 2
        self.fill(bet, "Edit1", "80")  # above Ann's 50
        self.fill(bet, "Edit2", "60")
        self.click(bet, "BtGo")
        self.await_box("refused stake's message")
        self.picture("refused-stake", screen=bet.rect())
        self.game.key("Return")
        self.await_no_box("refused stake's message")
        time.sleep(1.0)
        frame = self.game.grab()
        if wine.count(frame, bet.rect(), lambda p: p == MAROON) > 100:
            raise Failure("a race screen came up after a refused stake")
        if not self.stands(bet, SILVER)(frame):
            raise Failure("after the refused stake the betting screen is not back as it was")
        print("ok: the stake above the player's money is refused and no race starts")

    def await_race(self, bet):
        race, frame = self.screen("race", "race screen", FACE)
        track = race.area("Panel1")
        self.expect(frame, "the track", (track[0] + 6, track[1] + 6), MAROON)
        self.expect(frame, "the track", (track[0] + track[2] - 6, track[1] + track[3] - 6), MAROON)
        self.edges(frame, race, ["Panel1", "BTRun"], FACE)
        for lane in range(1, 6):
            image = race.area(f"Image{lane}")
            left = self.horse_left(frame, race, lane)
            if left is None or abs(left - image[0]) > 6:
                raise Failure(f"horse {lane} is not at its start: seen at {left}, the layout puts it at {image[0]}")
        self.expect_some(frame, "Go's right arrow", race.area("BTRun"), wine.arrow_red, least=10)
        return race, frame

    def first_race(self, bet, first):
        self.fill(bet, "Edit1", "10")
        self.fill(bet, "Edit2", "5")
        self.click(bet, "BtGo")
        race, frame = self.await_race(bet)
        start = self.positions(frame, race)
        self.picture("race", screen=race.rect())
        self.click(race, "BTRun")
        self.game.wait_for(lambda f: any(x and x > s + 2 for x, s in zip(self.positions(f, race), start)),
                           "a horse moving after Go", 10, every=0.1)
        self.click(race, "Btpush")  # Pause
        time.sleep(0.9)  # a tick already under way may still move them once
        paused = self.positions(self.game.grab(), race)
        self.picture("race-paused", screen=race.rect())
        time.sleep(2.5)  # three ticks' time: a paused race stays where it is
        if self.positions(self.game.grab(), race) != paused:
            raise Failure("the horses moved while paused")
        if self.box():
            raise Failure("the race finished while paused")
        print(f"ok: paused, the horses stay at {paused}")
        self.click(race, "Btpush")  # Un Pause
        self.game.wait_for(lambda f: self.positions(f, race) != paused, "the horses moving after Un Pause", 5,
                           every=0.1)
        _, won = self.await_box("win box", timeout=90)
        self.picture("race-won", screen=race.rect())
        self.game.key("Return")
        self.await_no_box("win box")
        time.sleep(0.5)
        frame = self.game.grab()
        self.expect_some(frame, "Back's left arrow", race.area("BTClose"), wine.arrow_red, least=10)
        self.picture("race-finished", screen=race.rect())
        self.click(race, "BTClose")  # Back: the settlement
        bet, _ = self.screen("betting", "betting screen after the race", SILVER)
        frame = self.game.grab()
        for name in ("Edit1", "Edit2", "RadioButton1"):
            if wine.pixels(frame, bet.area(name)) != first[name]:
                raise Failure(f"{name} is not back as a new game shows it after the settlement")
        if wine.pixels(frame, bet.area("BTClose")) == first["BTClose"]:
            raise Failure("Back still reads as it did before the first race: it should read Close")
        self.picture("betting-settled", screen=bet.rect())

    def second_race(self, bet):
        self.click(bet, "RadioButton2")  # Ann: horse 2
        self.fill(bet, "Edit1", "5")
        self.game.key("Return")  # Go is the default button
        race, frame = self.await_race(bet)
        start = self.positions(frame, race)
        self.game.key("Return")  # and Go on the race screen
        self.game.wait_for(lambda f: any(x and x > s + 2 for x, s in zip(self.positions(f, race), start)),
                           "a horse moving after Enter", 10, every=0.1)
        self.await_box("second win box", timeout=90)
        self.game.key("Return")
        self.await_no_box("second win box")
        time.sleep(0.3)
        self.game.key("alt+b")  # Back by its accelerator
        self.screen("betting", "betting screen after the second race", SILVER)

    def leave(self, bet, user, menu):
        self.click(bet, "BTClose")  # Close
        self.screen("set-up", "player set-up again", FACE)
        self.click(user, "BTClose")  # Back
        self.game.await_window("main menu again", self.game.size)
        time.sleep(0.3)
        self.game.key("ctrl+q")  # the door's shortcut
        size = wine.LAYOUT["thank-you"]["size"]
        window = self.game.await_window("thank-you screen", size, centred=False)
        screen = screen_of("thank-you", window)
        width, height = self.game.size

        def centred(window):
            left, top, outer_width, outer_height = window["outer"]
            return window["decorated"] and window["top"] > top and \
                abs(left + outer_width / 2 - width / 2) <= 1 and abs(top + outer_height / 2 - height / 2) <= 1

        # Centred by its whole frame, title bar and all, as soon as it is seen at its own size, and standing
        # there still once it has been looked at.
        if not centred(window):
            raise Failure(f"the thank-you screen is not centred by its frame: {window}")
        frame = self.await_screen(screen, MAROON, "thank-you screen", outside=None)
        self.expect_some(frame, "the horse", screen.area("SpeedButton1"), wine.brown, least=100)
        self.expect_some(frame, "THANK YOU !!! in blue", screen.area("Label1"),
                         lambda p: p[2] > 150 and p[0] < 100 and p[1] < 100, least=30)
        self.edges(frame, screen, ["Button2"], MAROON)
        self.picture("thank-you", screen=tuple(window["outer"]))  # with its frame
        now = [w for w in self.game.windows() if (w["width"], w["height"]) == tuple(size)]
        if [key(w) for w in now] != [key(window)]:
            raise Failure(f"the thank-you screen moved after it was first seen: {window}, now {now}")
        print(f"ok: the thank-you screen stands centred by its frame {window['outer']}, its client area at "
              f"{window['left']},{window['top']}")
        self.click(screen, "Button2")
        if self.game.wait_end(20) is None:
            raise Failure("the game did not end after Close")
        time.sleep(0.5)
        text = self.game.evaluate("document.body.innerText") or ""
        frame = self.game.grab()
        shown = wine.count(frame, (0, 0, width, height), lambda p: p != frame.pixel(0, 0))
        if not text.strip() and shown < 100:
            raise Failure("the page is blank after the game ended")
        self.picture("ended", screen=(0, 0, width, height))
        print(f"ok: the game ended after Close; the page then shows {text.strip()[:80]!r} and {shown} drawn pixels")
