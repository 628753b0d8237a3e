#!/usr/bin/env python3
"""The game's keys in a real browser window, typed as a keyboard types them.

Chromium runs with its window on a private Xvfb display under openbox, its page 1024 x 768, and every key
is typed through the X server (xdotool), so that it meets the browser's own keys (its menus, its help, its
tabs) before the page, as a player's keys do. What a player must find:
- F1 on the main menu opens the game's help box, and the browser opens no help of its own (no new tab);
- Alt+F and Alt+E, the keys of the browser's menu, open nothing over the game: the page looks the same, and
  the Enter after them still reaches the game, which opens the player set-up;
- on the set-up the arrow keys, Space, Tab and typing move, choose and write within the game, not in the
  browser's bars;
- Ctrl+Q on the menu is the game's door, and Alt+C on the thank-you screen its Close: the game ends.

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from browser import TOOLS, Failure, _stop, fresh_pictures, missing_status, outcome  # noqa: E402
from page import BLUE, FACE, SILVER, Page, PageWalk, screen_of  # noqa: E402

import game as wine  # noqa: E402  (tests/windows/game.py: the layout tables)

X_TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "import", "compare")
SCREEN = (1280, 1024)  # the display: room for the browser's bars above a page of 1024 x 768


class Desktop:
    """An Xvfb display of its own (its number chosen by the server) with openbox on it; stopped by their ids."""

    def __init__(self, shots):
        self.shots = shots
        self.server = self.manager = None
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                                        "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as said:
            number = said.readline().strip()
        if not number:
            self.close()
            raise Failure("Xvfb did not start")
        self.env = {"DISPLAY": f":{number}"}
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, **self.env),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while "_NET_SUPPORTING_WM_CHECK" not in self.run("xprop", "-root", check=False):
            if time.monotonic() > deadline:
                self.close()
                raise Failure("openbox did not start")
            time.sleep(0.05)

    def close(self):
        _stop(self.manager)
        _stop(self.server)

    def run(self, *args, check=True):
        done = subprocess.run(list(args), env=dict(os.environ, **self.env), capture_output=True, text=True, timeout=20)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def key(self, *names):
        """Keys typed on the keyboard, to whatever window has the focus."""
        for name in names:
            self.run("xdotool", "key", "--clearmodifiers", name)
            time.sleep(0.15)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "40", text)

    def click(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def picture(self, name):
        """The whole display, as a player sees it: the browser's own bars and menus with the page."""
        path = os.path.join(self.shots, f"{name}.png")
        self.run("import", "-window", "root", path)
        return path

    def differing(self, first, second):
        """How many pixels of the display differ between two of its pictures."""
        done = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
        return int(float(done.stderr.split()[0]))


class Keyboard(PageWalk):
    """The walk's screens found in the page, its keys typed on the desktop's keyboard."""

    def __init__(self, page, desktop, shots):
        super().__init__(page, shots)
        self.desktop = desktop

    def pages(self):
        """The browser's tabs: one, the game's, unless the browser opened one of its own."""
        return [t for t in self.game.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]

    def no_new_tab(self, after):
        time.sleep(1.0)
        tabs = self.pages()
        if len(tabs) != 1:
            raise Failure(f"after {after} the browser shows {len(tabs)} tabs: {[t['url'] for t in tabs]}")

    def play(self):
        menu = self.main_menu()
        # The window's page takes the keys as it does when a player clicks into it (on the menu's black).
        origin = self.game.evaluate("[window.screenX + (window.outerWidth - window.innerWidth),"
                                    " window.screenY + (window.outerHeight - window.innerHeight)]")
        self.desktop.click(origin[0] + 40, origin[1] + self.game.size[1] - 40)
        time.sleep(0.5)

        self.desktop.key("F1")
        self.await_box("help box by F1")
        self.no_new_tab("F1")
        print("ok: F1 opened the game's help, and no help of the browser's")
        self.desktop.key("Return")
        self.await_box("credits box")
        self.desktop.key("Return")
        self.await_no_box("credits box")

        time.sleep(0.5)
        before = self.desktop.picture("before-alt")
        for letter in ("f", "e"):
            self.desktop.key(f"alt+{letter}")
            time.sleep(0.7)
            after = self.desktop.picture(f"after-alt-{letter}")
            changed = self.desktop.differing(before, after)
            if changed > 50:
                raise Failure(f"Alt+{letter.upper()} changed {changed} pixels of the display: a browser's menu "
                              f"opened over the game (see {after})")
        print("ok: Alt+F and Alt+E opened no menu of the browser's")
        self.desktop.key("Return")
        user, frame = self.screen("set-up", "player set-up after Enter", FACE)
        print("ok: Enter after them reached the game: the player set-up")

        before = wine.pixels(frame, user.area("Edit1"))
        # The focus stands on the first choice, "1 Player".
        self.desktop.key("Down")    # "2 Player"
        self.desktop.key("space")   # chosen
        self.desktop.key("Tab")     # the first name
        self.desktop.key("ctrl+a")
        self.desktop.type("Ann")
        self.desktop.key("Tab")
        self.desktop.key("ctrl+a")
        self.desktop.type("Bob")
        time.sleep(0.5)
        frame = self.game.grab()
        if wine.pixels(frame, user.area("Edit1")) == before:
            raise Failure("the keys typed on the set-up did not reach its first name field")
        self.expect_some(frame, "the typed names", wine.shrink(user.area("Edit2"), 3), wine.dark, least=10)
        self.expect_some(frame, "Go's red arrow once two players are chosen", user.area("BtGo"), wine.arrow_red,
                         least=10)
        self.no_new_tab("the keys of the set-up")
        self.desktop.key("Return")  # Go, the default button
        bet, _ = self.screen("betting", "betting screen after Enter", SILVER)
        print("ok: the arrow keys, Space, Tab, typing and Enter chose and wrote within the game")
        self.click(bet, "BTClose")
        self.screen("set-up", "player set-up again", FACE)
        self.click(user, "BTClose")
        self.game.await_window("main menu again", self.game.size)
        time.sleep(0.3)

        self.desktop.key("ctrl+q")
        size = wine.LAYOUT["thank-you"]["size"]
        thanks = screen_of("thank-you", self.game.await_window("thank-you screen after Ctrl+Q", size, centred=False))
        print("ok: Ctrl+Q on the menu was the game's door")
        self.await_screen(thanks, wine.MAROON, "thank-you screen", outside=None)
        self.desktop.key("alt+c")
        if self.game.wait_end(20) is None:
            raise Failure("the game did not end after Alt+C on the thank-you screen")
        self.desktop.picture("ended")
        print("ok: Alt+C was the thank-you screen's Close; the game ended")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the folder to publish")
    parser.add_argument("--shots", required=True, help="where the pictures go")
    parser.add_argument("--layout", required=True, help="the program that prints where each screen's controls stand")
    args = parser.parse_args()
    status = missing_status((*TOOLS, *X_TOOLS))
    if status is not None:
        return status
    fresh_pictures(args.shots)
    wine.read_layout(os.path.abspath(args.layout))

    def run():
        desktop = Desktop(args.shots)
        try:
            with Page(args.site, args.shots, sound=False, display=desktop.env) as page:
                walk = Keyboard(page, desktop, args.shots)
                try:
                    walk.play()
                except Failure:
                    desktop.picture("failure")
                    raise
        finally:
            desktop.close()
    return outcome(run)


if __name__ == "__main__":
    sys.exit(main())
