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
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_window import (SCREEN_H, SCREEN_W, Failure, Player, missing_status, missing_tools,  # noqa: E402
                         play_session, player_arguments, stop)


class WindowManager:
    def __init__(self, display):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=display.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if "_NET_SUPPORTING_WM_CHECK" in display.run("xprop", "-root", check=False):
                return
            time.sleep(0.05)
        raise Failure("openbox did not start")

    def close(self):
        stop(self.process)


class Closer(Player):
    def close_command(self, wid, what):
        """Focuses the window and presses Alt+F4, which the window manager turns into a close request."""
        self.display.run("xdotool", "windowactivate", "--sync", wid, check=False)
        time.sleep(0.1)
        self.display.key("alt+F4")
        try:
            self.await_gone(wid, what)
        except Failure:
            self.display.picture("not-closed-" + what.replace(" ", "-").replace("(", "").replace(")", ""))
            raise
        if self.process.poll() is not None:
            raise Failure(f"the program ended when the {what} was closed")
        print(f"ok: Alt+F4 closed the {what}")

    def expect_still(self, geometry, what):
        """Two pictures of a window 1.2 s apart (longer than a race tick) must be the same."""
        first = os.path.join(self.display.shots, "still-1.png")
        second = os.path.join(self.display.shots, "still-2.png")
        time.sleep(0.3)
        self.display.window_picture(geometry, first)
        time.sleep(1.2)
        self.display.window_picture(geometry, second)
        done = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
        if done.stderr.strip() != "0":
            raise Failure(f"{what} still moves ({done.stderr.strip()} pixels changed)")
        print(f"ok: {what} stands still")

    def still_there(self, wid, what):
        if wid not in self.display.windows(self.process.pid):
            raise Failure(f"the {what} went away too")

    def open_race(self, bet_id, bet, known):
        self.display.click(bet, 136 + 37, 280 + 12)  # Go on the betting screen
        return self.await_window("race", (427, 321), exclude=known | {bet_id})

    def play(self):
        d = self.display
        menu_id, menu = self.await_window("main menu", (SCREEN_W, SCREEN_H))
        panel = (menu[0] + SCREEN_W // 2 - 95 - menu[0], SCREEN_H // 2 - 80)
        go = (panel[0] + 31 + 65, panel[1] + 16 + 25)

        d.click(menu, *go)
        user_id, user = self.await_window("player set-up", (231, 217))
        self.close_command(user_id, "player set-up screen")
        self.still_there(menu_id, "main menu")

        d.click(menu, *go)
        user_id, user = self.await_window("player set-up", (231, 217), exclude={user_id})
        d.click(user, 14 + 8 + 10, 8 + 18 + 8)  # "1 Player"
        d.click(user, 40 + 37, 184 + 12)         # Go
        bet_id, bet = self.await_window("betting", (427, 321))
        self.close_command(bet_id, "betting screen")
        self.still_there(user_id, "player set-up screen")

        d.click(user, 40 + 37, 184 + 12)         # Go again: a new game
        bet_id, bet = self.await_window("betting", (427, 321), exclude={bet_id})
        known = {menu_id, user_id, bet_id}
        go_button = (176 + 37, 284 + 12)

        run_id, run = self.open_race(bet_id, bet, known)  # Ready
        self.close_command(run_id, "race screen (ready)")
        self.still_there(bet_id, "betting screen")

        run_id, run = self.open_race(bet_id, bet, known | {run_id})  # Running
        d.click(run, *go_button)
        time.sleep(1.0)
        self.close_command(run_id, "race screen (running)")

        run_id, run = self.open_race(bet_id, bet, known | {run_id})  # Paused
        d.click(run, *go_button)
        time.sleep(0.8)  # past the double-click time, so the next press is a click of its own
        d.click(run, go_button[0] + 3, go_button[1])  # Pause stands where Go stood
        self.expect_still(run, "the paused race")
        self.close_command(run_id, "race screen (paused)")

        run_id, run = self.open_race(bet_id, bet, known | {run_id})  # Finished
        d.click(run, *go_button)
        box_id, box = self.await_box(known | {run_id}, timeout=180)
        d.run("xdotool", "windowactivate", "--sync", box_id, check=False)
        d.key("Return")
        self.await_gone(box_id, "win message")
        self.close_command(run_id, "race screen (finished)")
        self.still_there(bet_id, "betting screen")
        d.picture("betting-after-closed-races")

        self.close_command(bet_id, "betting screen")
        self.close_command(user_id, "player set-up screen")
        self.close_command(menu_id, "main menu")
        intro_id, intro = self.await_window("thank-you", (272, 128))
        d.run("xdotool", "windowactivate", "--sync", intro_id, check=False)
        d.key("alt+F4")
        self.expect_end("when Alt+F4 closed the thank-you screen")

def main():
    args = player_arguments(__doc__)
    status = missing_status(missing_tools(("Xvfb", "xdotool", "import", "compare", "openbox", "xprop")))
    if status is not None:
        return status
    os.makedirs(args.shots, exist_ok=True)
    return play_session(args.shots,
                        lambda display: Closer(display, os.path.abspath(args.program), os.path.abspath(args.cues), None),
                        helper=WindowManager)

if __name__ == "__main__":
    sys.exit(main())
