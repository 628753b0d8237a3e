#!/usr/bin/env python3
"""The window system's close command (Alt+F4 under a real window manager) on every screen, in every state.

Under openbox in a virtual X display, the real program is driven to each screen and closed there with
Alt+F4. What the program does:
- the player set-up screen closes and the main menu is back;
- the betting screen closes and the player set-up screen is back;
- the race screen closes in the Ready, Running, Paused and Finished states; the race is settled and the
  betting screen is back, ready for the next race;
- the main menu closes and the thank-you screen appears; closing that ends the program with status 0.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or openbox here).
"""

import os
import sys
import time

from harness import SIZES, Failure, Player, WindowManager, differing, point, run_test


class Closer(Player):
    def close_command(self, wid, what, moving=False):
        """Once the window is drawn and holds still (unless it is moving: a running race), as a player sees it
        before pressing a key, makes it the active one and presses Alt+F4, which the window manager turns
        into a close request to it."""
        if not moving:
            self.held_still(wid, what)
        self.display.activate(wid, what)
        time.sleep(0.1)
        self.display.key("alt+F4")
        try:
            self.await_gone(wid, what)
        except Failure as failure:
            self.display.picture("not-closed-" + what.replace(" ", "-").replace("(", "").replace(")", ""))
            raise Failure(f"{failure} (the active window is {self.display.active() or 'none'}, the {what} {wid})")
        if self.process.poll() is not None:
            raise Failure(f"the program ended when the {what} was closed")
        print(f"ok: Alt+F4 closed the {what}")

    def held_still(self, wid, what, timeout=5.0):
        """Waits until two pictures of the window 0.3 s apart are the same."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            geometry = self.display.windows(self.process.pid).get(wid)
            if geometry is None:
                raise Failure(f"the {what} went away before it was closed")
            if self.changed_over(geometry, 0.3, "drawn") == 0:
                return

    def changed_over(self, geometry, pause, name):
        """How many pixels of the window change between two pictures of it taken pause seconds apart (kept
        as name-1.png and name-2.png)."""
        first = os.path.join(self.display.shots, f"{name}-1.png")
        second = os.path.join(self.display.shots, f"{name}-2.png")
        self.display.window_picture(geometry, first)
        time.sleep(pause)
        self.display.window_picture(geometry, second)
        return differing(first, second)

    def expect_still(self, geometry, what):
        """Two pictures of a window 1.2 s apart (longer than a race tick) must be the same."""
        time.sleep(0.3)
        changed = self.changed_over(geometry, 1.2, "still")
        if changed:
            raise Failure(f"{what} still moves ({changed} pixels changed)")
        print(f"ok: {what} stands still")

    def still_there(self, wid, what):
        if wid not in self.display.windows(self.process.pid):
            raise Failure(f"the {what} went away too")

    def open_race(self, bet_id, bet, known):
        self.display.press(bet, "betting", "BtGo")
        return self.await_window("race", SIZES["race"], exclude=known | {bet_id})

    def play(self):
        d = self.display
        menu_id, menu = self.await_window("main menu", SIZES["menu"])

        d.press(menu, "menu", "BTGo")
        user_id, user = self.await_window("player set-up", SIZES["set-up"])
        self.close_command(user_id, "player set-up screen")
        self.still_there(menu_id, "main menu")

        d.press(menu, "menu", "BTGo")
        user_id, user = self.await_window("player set-up", SIZES["set-up"], exclude={user_id})
        d.press(user, "set-up", "RadioGroup1Item1")  # "1 Player"
        d.press(user, "set-up", "BtGo")
        bet_id, bet = self.await_window("betting", SIZES["betting"])
        self.close_command(bet_id, "betting screen")
        self.still_there(user_id, "player set-up screen")

        d.press(user, "set-up", "BtGo")  # Go again: a new game
        bet_id, bet = self.await_window("betting", SIZES["betting"], exclude={bet_id})
        known = {menu_id, user_id, bet_id}

        run_id, run = self.open_race(bet_id, bet, known)  # Ready
        self.close_command(run_id, "race screen (ready)")
        self.still_there(bet_id, "betting screen")

        run_id, run = self.open_race(bet_id, bet, known | {run_id})  # Running
        d.press(run, "race", "BTRun")
        time.sleep(1.0)
        self.close_command(run_id, "race screen (running)", moving=True)

        run_id, run = self.open_race(bet_id, bet, known | {run_id})  # Paused
        d.press(run, "race", "BTRun")
        time.sleep(0.8)  # past the double-click time, so the next press is a click of its own
        x, y = point("race", "Btpush")  # Pause stands where Go stood
        d.click(run, x + 3, y)
        self.expect_still(run, "the paused race")
        self.close_command(run_id, "race screen (paused)")

        run_id, run = self.open_race(bet_id, bet, known | {run_id})  # Finished
        d.press(run, "race", "BTRun")
        box_id, box = self.await_box(known | {run_id}, timeout=180)
        d.activate(box_id, "win message")
        d.key("Return")
        self.await_gone(box_id, "win message")
        self.close_command(run_id, "race screen (finished)")
        self.still_there(bet_id, "betting screen")
        d.picture("betting-after-closed-races")

        self.close_command(bet_id, "betting screen")
        self.close_command(user_id, "player set-up screen")
        self.close_command(menu_id, "main menu")
        intro_id, intro = self.await_window("thank-you", SIZES["thank-you"])
        d.activate(intro_id, "thank-you screen")
        d.key("alt+F4")
        self.expect_end("when Alt+F4 closed the thank-you screen")


if __name__ == "__main__":
    sys.exit(run_test(__doc__, ("Xvfb", "xdotool", "import", "convert", "openbox", "xprop"), services=(WindowManager,),
                      make_player=lambda display, args, _: Closer(display, args.program, args.cues)))
