#!/usr/bin/env python3
"""Every screen and box stays over the window that opened it: on Wayland, through XWayland and under X11.

--mode native: a private weston nested in a private Xvfb runs the real program on Wayland; xdotool on the
Xvfb is weston's keyboard and pointer, and weston's screenshooter takes the pictures. --mode xwayland: the
same weston with its own X server, and the program on that. --mode x11: the program in a private Xvfb
under openbox, pictures from ImageMagick.

For the help box, the player set-up screen, the betting screen, the race screen and the win box in turn:
a click on the menu's black area leaves the open window on top and unchanged, and Enter still reaches it.
On an X server each of them carries WM_TRANSIENT_FOR naming the window that opened it (xprop). Over the
menu the pointer is the arrow once the set-up screen has appeared (weston draws the pointer into its
pictures). The win box lies within the race screen where the desktop places a box over its owner (openbox
does; weston places every window, owned or not, at a spot of its own, so there it is only reported).

Every click glides in as a hand moves a mouse: the pointer arrives one pixel beside the spot, moves onto it,
and presses. A pointer that jumps into another window and presses at once, with no move inside it, is no
player's: through XWayland on weston 14 (Debian 13, Xwayland 24.1) such a press lands displaced by the whole
jump (the X pointer moves by weston's last relative motion again, to the menu beneath or the screen's
edge), which weston 10 with Xwayland 22.1 does not do. One move inside the window puts it right, and a
mouse that crosses into a window always makes moves inside it before it presses.

Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing here).
"""

import os
import re
import subprocess
import sys
import time

from harness import (SCREEN_H, SCREEN_W, SIZES, Compositor, Failure, Program, WindowManager, arguments, changed_area,
                     differing, fresh_folder, missing_status, missing_tools, play_session, point)

BLACK = (40, SCREEN_H - 60)   # a point of the menu's black area that no screen covers
REST = (8, SCREEN_H - 8)      # where the pointer waits while a picture is taken
# The screen but its left edge, where weston may draw the pointer through XWayland, wherever the test left it
# (it moves the X pointer by its last relative motion, to the screen's edge: see the module's note).
BESIDE_THE_EDGE = (16, 0, SCREEN_W - 16, SCREEN_H)


class Wayland(Compositor):
    """weston: the program natively on Wayland, or on weston's X server."""

    draws_pointer = True         # weston's pictures show the pointer
    places_over_owner = False    # weston 10 places every window at a spot of its own

    def x_environment(self):
        """Where xprop and xdotool find the program's X windows (None natively: there are none)."""
        return None if self.native else dict(self.display.env, DISPLAY=self.x_display)


class X11(WindowManager):
    """openbox on the display's Xvfb: the program straight on X11."""

    draws_pointer = False        # an X server's pictures leave the pointer out
    places_over_owner = True     # the game centres its windows, and openbox keeps them where it says

    def __init__(self, display):
        self.display = display
        super().__init__(display)

    def game_environment(self):
        return dict(self.display.env)

    def x_environment(self):
        return dict(self.display.env)

    def picture(self, path):
        self.display.run("import", "-window", "root", path)


class Pictures:
    """Pictures of the whole screen, numbered in the shots folder."""

    def __init__(self, desktop, shots):
        self.desktop = desktop
        self.shots = shots
        self.step = 0

    def take(self, name):
        self.step += 1
        path = os.path.join(self.shots, f"{self.step:02d}-{name}.png")
        self.desktop.picture(path)
        return path


class Walk(Program):
    def __init__(self, display, desktop, pictures, program, cues, mode):
        self.display = display
        self.desktop = desktop
        self.pictures = pictures
        self.mode = {"native": "natively on Wayland", "xwayland": "through XWayland", "x11": "under X11"}[mode]
        self.pointer_lost = False  # weston never drew the pointer where it was moved
        super().__init__([program], cues, desktop.game_environment(), pictures.shots)
        self.x_env = desktop.x_environment()
        self.x_windows = set()

    def point(self, at):
        self.display.point(*at)

    def click(self, at):
        """Clicks at a point of the desktop the way a hand moves a mouse: the pointer arrives beside the
        spot, moves onto it, and presses (see the module's note on weston 14)."""
        self.point((at[0] - 1, at[1]))
        self.point(at)
        self.display.run("xdotool", "click", "1")
        time.sleep(0.1)
        self.point(REST)

    def key(self, name):
        self.display.key(name)

    def x_run(self, *args):
        return subprocess.run(list(args), env=self.x_env, capture_output=True, text=True, timeout=20).stdout

    def owned_by(self, what, owner):
        """On an X server: the program's one new window carries WM_TRANSIENT_FOR naming owner (None: it
        must carry none). Gives the new window's id; natively, None."""
        if self.x_env is None:
            return None
        shown = set(self.x_run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)).split())
        new = shown - self.x_windows
        self.x_windows = shown
        if len(new) != 1:
            raise Failure(f"expected one new window for the {what} {self.mode}, found {sorted(new)}")
        wid = new.pop()
        said = self.x_run("xprop", "-id", wid, "WM_TRANSIENT_FOR")
        found = re.search(r"window id # (0x[0-9a-f]+)", said)
        named = int(found.group(1), 16) if found else None
        wanted = int(owner) if owner else None
        if named != wanted:
            raise Failure(f"the {what} carries WM_TRANSIENT_FOR {said.strip()!r}, not its opener {owner} {self.mode}")
        if owner:
            print(f"ok: the {what} carries WM_TRANSIENT_FOR its opener ({hex(wanted)}) {self.mode}")
        return wid

    def forget(self, wid):
        self.x_windows.discard(wid)

    def settled(self, name, differs_from, timeout=20.0):
        """Waits until the picture differs from differs_from and then holds still; gives its path."""
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"the program ended (status {self.process.returncode}) waiting for {name}")
            shot = self.pictures.take(name)
            if differing(shot, differs_from) > 0:
                if last is not None and differing(shot, last) == 0:
                    os.remove(last)
                    return shot
                if last is not None:
                    os.remove(last)
                last = shot
            else:
                os.remove(shot)
            time.sleep(0.2)
        raise Failure(f"{name} did not come up {self.mode}")

    def stays_on_top(self, what, before, area):
        """A click on the menu's black area leaves the window in area on top and unchanged."""
        self.click(BLACK)
        time.sleep(0.6)
        after = self.pictures.take(what.replace(" ", "-") + "-after-click")
        changed = differing(before, after, area)
        if changed > area[2] * area[3] // 50:  # a text cursor may blink; a window beneath changes it all
            raise Failure(f"a click on the menu changed {changed} pixels of the {what} {self.mode} "
                          f"({before} against {after})")
        print(f"ok: the {what} stays on top {self.mode} after a click on the menu ({changed} pixels changed)")
        return after

    def enter_reaches(self, what, before, area, timeout=10.0):
        """Enter changes what the window in area shows (it reached the window)."""
        self.key("Return")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.3)
            shot = self.pictures.take(what.replace(" ", "-") + "-after-enter")
            if differing(before, shot, area) > 0:
                print(f"ok: Enter reaches the {what} {self.mode}")
                return
            os.remove(shot)
        raise Failure(f"Enter did not reach the {what} {self.mode}")

    def pointer_at_rest(self):
        """Moves the pointer to where it waits, and where the compositor draws it, makes sure it is drawn
        there: a weston whose pointer is not where xdotool moved it would take every click elsewhere. Each
        try enters weston's window afresh, which puts weston's pointer where the X pointer is (see
        Compositor.enter_pointer)."""
        deadline = time.monotonic() + 10
        while True:
            if self.desktop.draws_pointer:
                self.desktop.enter_pointer((REST[0] + 40, REST[1] - 40))
            else:
                self.point((REST[0] + 40, REST[1] - 40))
            self.point(REST)
            if not self.desktop.draws_pointer:
                return
            time.sleep(0.3)
            shot = self.pictures.take("pointer")
            # The arrow's white edge, drawn right of and below its tip, on the menu's black.
            white = subprocess.run(["convert", shot, "-alpha", "off", "-crop", f"16x8+{REST[0]}+{REST[1]}", "+repage",
                                    "-colorspace", "gray", "-threshold", "50%", "-format", "%[fx:mean*w*h]", "info:"],
                                   capture_output=True, text=True, timeout=30).stdout.strip()
            if white and float(white) > 0:
                os.remove(shot)
                return
            if time.monotonic() > deadline:
                self.pointer_lost = True
                raise Failure(f"weston does not draw the pointer where xdotool moved it {self.mode}")

    def play(self):
        self.point(REST)
        desktop = self.pictures.take("desktop")
        self.settled("menu", desktop)
        menu_id = self.owned_by("main menu", None)
        time.sleep(1.0)  # weston hands the keyboard to a new window a moment after it maps
        self.pointer_at_rest()
        menu = self.pictures.take("menu")

        # The help box, and the credits box after it.
        self.key("F1")
        help_shot = self.settled("help-box", menu)
        help_id = self.owned_by("help box", menu_id)
        help_area = changed_area(menu, help_shot)
        help_shot = self.stays_on_top("help box", help_shot, help_area)
        self.enter_reaches("help box", help_shot, help_area)
        self.forget(help_id)
        time.sleep(1.0)
        credits_shot = self.settled("credits-box", help_shot)
        self.forget(self.owned_by("credits box", menu_id))
        self.key("Return")
        time.sleep(1.0)
        if differing(self.settled("menu-again", credits_shot), menu, BESIDE_THE_EDGE) > 0:
            raise Failure(f"the menu is not as it was after the help and credits boxes {self.mode}")

        # The player set-up screen, opened by Enter (a click would leave the menu's Go looking pressed
        # beneath a window placed away from it): "1 Player" chosen, then Enter presses Go.
        self.key("Return")
        user_shot = self.settled("player-set-up", menu)
        user_id = self.owned_by("player set-up screen", menu_id)
        user = changed_area(menu, user_shot)
        if user[2:] != SIZES["set-up"]:
            raise Failure(f"the player set-up screen is {user[2]}x{user[3]}, not 231x217 {self.mode}")
        time.sleep(1.0)
        self.click(within(user, "set-up", "RadioGroup1Item1"))  # "1 Player"
        self.point(within(user, "set-up", "Edit1"))             # over Player 1's name: the text cursor
        time.sleep(0.3)
        self.point(REST)
        time.sleep(0.5)
        chosen = self.pictures.take("one-player")
        # "1 Player" checks its box and opens Player 1's name: a click that went elsewhere changes nothing,
        # and Enter below would then find Go disabled.
        if differing(user_shot, chosen, user) == 0:
            raise Failure(f"the click on \"1 Player\" did not reach the player set-up screen {self.mode}")
        print(f"ok: the click on \"1 Player\" reaches the player set-up screen {self.mode}")
        user_shot = chosen
        if self.desktop.draws_pointer:
            arrow = differing(menu, user_shot, (0, REST[1] - 40, 60, SCREEN_H - REST[1] + 40))
            if arrow:
                raise Failure(f"over the menu the pointer is no longer the arrow {self.mode} ({arrow} pixels differ)")
            print(f"ok: over the menu the pointer is the arrow {self.mode}")
        user_shot = self.stays_on_top("player set-up screen", user_shot, user)
        self.enter_reaches("player set-up screen", user_shot, user)
        bet_shot = self.settled("betting", user_shot)
        bet_id = self.owned_by("betting screen", user_id)
        bet = changed_area(user_shot, bet_shot)
        time.sleep(1.0)

        # The betting screen: Enter presses Go, which opens the race screen.
        bet_shot = self.stays_on_top("betting screen", self.pictures.take("betting"), bet)
        self.enter_reaches("betting screen", bet_shot, bet)
        race_shot = self.settled("race", bet_shot)
        race_id = self.owned_by("race screen", bet_id)
        race = changed_area(bet_shot, race_shot)
        time.sleep(1.0)

        # The race screen: Enter presses Go and the race runs to its win box.
        race_shot = self.stays_on_top("race screen", self.pictures.take("race"), race)
        self.enter_reaches("race screen", race_shot, race)
        won = self.race_end(race)
        self.owned_by("win box", race_id)
        box_shot = self.stays_on_top("win box", won, race)
        self.key("Return")
        time.sleep(1.0)
        answered = self.settled("win-box-answered", box_shot)
        # Where the box stood shows in what changed when it went; the race screen changes too (its Go
        # becomes Back), so a box within the race screen changes nothing outside it.
        outside = differing(box_shot, answered) - differing(box_shot, answered, race)
        where = changed_area(box_shot, answered)
        if outside == 0:
            print(f"ok: the win box lies within the race screen {race} {self.mode}")
        elif self.desktop.places_over_owner:
            raise Failure(f"the win box is not within the race screen {race} {self.mode}: {outside} pixels "
                          f"outside it changed when it closed (within {where})")
        else:
            print(f"note: the compositor put the win box outside the race screen {race} {self.mode} "
                  f"({outside} pixels outside it changed when it closed, within {where})")

    def race_end(self, race, timeout=150.0):
        """Waits until the race screen holds still for longer than a tick: the win box is up."""
        deadline = time.monotonic() + timeout
        last = self.pictures.take("race-running")
        while time.monotonic() < deadline:
            time.sleep(1.2)
            shot = self.pictures.take("race-running")
            if differing(last, shot, race) == 0:
                print(f"ok: the race finished {self.mode}")
                return shot
            os.remove(last)
            last = shot
        raise Failure(f"the race did not finish {self.mode}")


def within(window, screen, name):
    """Where a control of the screen shown in the window stands on the desktop."""
    x, y = point(screen, name)
    return window[0] + x, window[1] + y


def main():
    args = arguments(__doc__, extra=[("--mode", dict(choices=("native", "xwayland", "x11"), required=True))])
    tools = {"native": ("weston", "weston-screenshooter"), "xwayland": ("weston", "weston-screenshooter", "Xwayland",
             "xprop"), "x11": ("openbox", "xprop", "import")}[args.mode]
    status = missing_status(missing_tools(("Xvfb", "xdotool", "convert") + tools))
    if status is not None:
        return status
    shots = os.path.join(args.shots, args.mode)

    # Each mode has display numbers of its own, so the three can start side by side.
    first = {"native": 140, "xwayland": 157, "x11": 174}[args.mode]
    desktop = X11 if args.mode == "x11" else lambda display: Wayland(display, args.mode == "xwayland")
    # Should weston's pointer still not follow xdotool's moves after fresh entries into its window (a fault
    # of the nested weston, which no player's mouse meets), the walk finds that out before its first
    # picture is compared, says so, and starts again on fresh servers, three times at most. A fault of the
    # game's own never starts it again.
    below = 0 if args.mode == "x11" else Compositor.STRIP
    for attempt in range(3):
        walks = []

        def walk(display, services):
            walks.append(Walk(display, services[0], Pictures(services[0], shots), args.program, args.cues,
                              args.mode))
            return walks[-1]

        fresh_folder(shots)
        status = play_session(shots, walk, services=(desktop,), numbers=range(first, first + 17), below=below)
        if status == 0 or not (walks and walks[-1].pointer_lost) or attempt == 2:
            break
        print("note: a fault of the test's tools (weston's pointer), not of the game: starting again on fresh "
              "servers")
    if status == 0:
        print(f"pictures in {shots}")
    return status


if __name__ == "__main__":
    sys.exit(main())
