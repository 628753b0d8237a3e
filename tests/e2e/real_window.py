#!/usr/bin/env python3
"""Plays the real program in a virtual X display the way a person would, by clicks and keys.

Menu Go, "2 Player", two names, Go; a pick and a stake for each player, Go; the race's Go until a
horse wins, the win box answered with Enter; then Back, Back, Back, Exit and Close. Checks that each
window comes up at its size and place, and that the program ends with status 0. A picture of the
whole display is kept for each step; with --windows, a picture of each screen as well.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool here).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1024, 768


class Failure(Exception):
    pass


def player_arguments(doc, windows=False):
    """The command line every real-window test takes: the program, its cue folder, a folder for pictures."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--cues", required=True, help="folder holding happy.wav, move.wav, victory.wav")
    parser.add_argument("--shots", required=True, help="folder for the pictures of each step")
    if windows:
        parser.add_argument("--windows", help="folder for a picture of each screen")
    return parser.parse_args()


def missing_status(missing):
    """None when nothing is missing; else says what is and gives the exit status: a failure in CI, where
    the set-up script installs everything, and a skip (77) elsewhere."""
    if not missing:
        return None
    in_ci = bool(os.environ.get("CI"))
    print(f"{'FAILED' if in_ci else 'skipped'}: {', '.join(missing)} not installed "
          "(bash scripts/setup.sh installs them)")
    return 1 if in_ci else 77


def missing_tools(tools):
    return [tool for tool in tools if not shutil.which(tool)]


def stop(process):
    """Ends a helper process: politely, then for sure."""
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Display:
    """An Xvfb server with helpers over xdotool, xwininfo and ImageMagick's import."""

    def __init__(self, shots, numbers=range(90, 140)):
        self.shots = shots
        self.step = 0
        self.number = None
        self.server = None
        for number in numbers:
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            server = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-noreset", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env = dict(os.environ, DISPLAY=f":{number}")
            self.env.pop("WAYLAND_DISPLAY", None)
            self.env.pop("QT_QPA_PLATFORM", None)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and server.poll() is None:
                if subprocess.run(["xdpyinfo"] if shutil.which("xdpyinfo") else ["xwininfo", "-root"],
                                  env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                    self.number, self.server = number, server
                    return
                time.sleep(0.05)
            server.kill()
            server.wait()
        raise Failure("could not start Xvfb")

    def close(self):
        if self.server:
            stop(self.server)

    def run(self, *args, check=True):
        done = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def windows(self, pid):
        """The program's mapped top-level windows: id -> (x, y, width, height)."""
        found = {}
        ids = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False).split()
        for wid in ids:
            shell = self.run("xdotool", "getwindowgeometry", "--shell", wid, check=False)
            values = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
            try:
                found[wid] = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                continue
        return found

    def click(self, window, x, y):
        """Clicks at a point of a window's client area."""
        left, top = window[0], window[1]
        self.run("xdotool", "mousemove", "--sync", str(left + x), str(top + y))
        self.run("xdotool", "click", "1")

    def type(self, text):
        self.run("xdotool", "type", "--delay", "20", text)

    def key(self, *names):
        self.run("xdotool", "key", *names)

    def picture(self, name):
        self.step += 1
        path = os.path.join(self.shots, f"{self.step:02d}-{name}.png")
        self.run("import", "-window", "root", path, check=False)

    def window_picture(self, geometry, path):
        """The screen's pixels where a window stands, with whatever lies above it (a message box)."""
        x, y, w, h = geometry
        self.run("import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", path)


class Player:
    def __init__(self, display, program, cues, windows_dir, arguments=()):
        self.display = display
        self.windows_dir = windows_dir
        self.folder = tempfile.mkdtemp(prefix="gallopix-e2e-")
        self.remove_folder = True
        for cue in ("happy.wav", "move.wav", "victory.wav"):
            source = os.path.join(cues, cue)
            if os.path.exists(source):
                shutil.copy(source, self.folder)
            else:
                print(f"note: {source} is missing; the cue will be reported and the game goes on", file=sys.stderr)
        self.log = open(os.path.join(display.shots, "program-output.txt"), "w")
        self.process = subprocess.Popen([program, *arguments], cwd=self.folder, env=display.env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.known = set()

    def finish(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()
        if self.remove_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def await_window(self, what, size, centred=False, timeout=20.0, exclude=()):
        """Waits for a new window of the program with this client size; checks its place."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"the program ended (status {self.process.returncode}) while waiting for {what}")
            for wid, geometry in self.display.windows(self.process.pid).items():
                if wid in exclude or geometry[2:] != size:
                    continue
                if centred:
                    want = ((SCREEN_W - size[0]) // 2, (SCREEN_H - size[1]) // 2)
                    if abs(geometry[0] - want[0]) > 2 or abs(geometry[1] - want[1]) > 2:
                        continue  # it may still be moving into place
                time.sleep(0.15)  # let it paint
                self.display.picture(what.replace(" ", "-"))
                if self.windows_dir:
                    self.display.window_picture(geometry, os.path.join(self.windows_dir, what.replace(" ", "-") + ".png"))
                print(f"ok: {what} at {geometry[0]},{geometry[1]} size {size[0]}x{size[1]}")
                return wid, geometry
            time.sleep(0.05)
        self.display.picture(f"timeout-{what.replace(' ', '-')}")
        seen = self.display.windows(self.process.pid)
        raise Failure(f"no {what} window of {size[0]}x{size[1]}{' centred' if centred else ''}; windows: {seen}")

    def await_gone(self, wid, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if wid not in self.display.windows(self.process.pid):
                return
            time.sleep(0.05)
        raise Failure(f"the {what} did not close")

    def await_box(self, known, timeout):
        """Waits for a window that is none of the known ones: the message box."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure("the program ended during the race")
            for wid, geometry in self.display.windows(self.process.pid).items():
                if wid not in known:
                    time.sleep(0.15)
                    return wid, geometry
            time.sleep(0.2)
        raise Failure("no win message within the time allowed")

    def play(self):
        d = self.display
        menu_id, menu = self.await_window("main menu", (SCREEN_W, SCREEN_H))
        if menu[:2] != (0, 0):
            raise Failure(f"the main menu is not at the screen's corner: {menu}")
        # The panel is centred: left W/2 - 95, top H/2 - 80; Go lies at 31,16 on it, 130 x 50.
        panel = (SCREEN_W // 2 - 95, SCREEN_H // 2 - 80)
        d.click(menu, panel[0] + 31 + 65, panel[1] + 16 + 25)

        user_id, user = self.await_window("player set-up", (231, 217), centred=True)
        d.click(user, 14 + 8 + 10, 8 + 34 + 8)  # "2 Player": left column, second row of the group
        d.click(user, 79 + 60, 72 + 11)         # Edit1
        d.key("ctrl+a")
        d.type("Ann")
        d.click(user, 79 + 60, 96 + 11)         # Edit2
        d.key("ctrl+a")
        d.type("Bob")
        d.picture("names-typed")
        d.click(user, 40 + 37, 184 + 12)        # Go

        bet_id, bet = self.await_window("betting", (427, 321), centred=True)
        d.click(bet, 25 + 24 + 8, 8 + 15 + 8)   # BoxBet1, Horse1
        d.click(bet, 217 + 24 + 8, 8 + 31 + 8)  # BoxBet2, Horse2
        d.click(bet, 25 + 33 + 24, 8 + 101 + 11)  # Edit1, player 1's stake
        d.key("ctrl+a")
        d.type("10")
        d.click(bet, 217 + 33 + 24, 8 + 101 + 11)  # Edit2, player 2's stake
        d.key("ctrl+a")
        d.type("5")
        d.picture("stakes-typed")
        d.click(bet, 136 + 37, 280 + 12)        # Go

        run_id, run = self.await_window("race", (427, 321), centred=True, exclude={bet_id})
        d.click(run, 176 + 37, 284 + 12)        # the race's Go
        time.sleep(2.0)
        d.picture("race-running")
        box_id, box = self.await_box({menu_id, user_id, bet_id, run_id}, timeout=180)
        d.picture("race-won")
        if self.windows_dir:
            d.window_picture(run, os.path.join(self.windows_dir, "race-won.png"))
        print(f"ok: win message at {box[0]},{box[1]} size {box[2]}x{box[3]}")
        d.run("xdotool", "mousemove", "--sync", str(box[0] + box[2] // 2), str(box[1] + 5))
        d.key("Return")
        self.await_gone(box_id, "win message")
        d.click(run, 176 + 37, 285 + 12)        # Back
        self.await_gone(run_id, "race screen")
        d.picture("after-the-race")

        self.leave((bet_id, bet), (user_id, user), (menu_id, menu), panel)

    def leave(self, bet, user, menu, panel):
        """From the betting screen to the program's end by mouse: Back (or Close), Back, Exit, Close.
        Each screen is given as (window id, geometry); panel is where the menu's button panel stands."""
        d = self.display
        d.click(bet[1], 216 + 37, 280 + 12)     # Back ("Close" after a race)
        self.await_gone(bet[0], "betting screen")
        d.click(user[1], 120 + 37, 184 + 12)    # Back
        self.await_gone(user[0], "player set-up screen")
        d.click(menu[1], panel[0] + 31 + 65, panel[1] + 112 + 16)  # Exit
        self.await_gone(menu[0], "main menu")
        intro_id, intro = self.await_window("thank-you", (272, 128), centred=True)
        d.click(intro, 103 + 37, 88 + 12)       # Close
        self.expect_end("after Close")

    def expect_end(self, after):
        """The program must end, with status 0, within a few seconds."""
        try:
            status = self.process.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end {after}")
        if status != 0:
            raise Failure(f"the program ended with status {status} {after}")
        print(f"ok: the program ended with status 0 {after}")


def play_session(shots, make_player, helper=None, numbers=range(90, 140)):
    """Starts a display, numbered from numbers (and a helper on it, such as a window manager), lets the
    player made by make_player(display) play, and reports a failure with what the program printed.
    Gives the exit status."""
    display = Display(shots, numbers)
    service = player = None
    try:
        service = helper(display) if helper else None
        player = make_player(display)
        player.play()
    except Failure as failure:
        print(f"FAILED: {failure}")
        if player:
            player.finish()
            with open(os.path.join(shots, "program-output.txt")) as log:
                output = log.read().strip()
            if output:
                print("program output:\n" + output)
        return 1
    finally:
        if player:
            player.finish()
        if service:
            service.close()
        display.close()
    return 0


def main():
    args = player_arguments(__doc__, windows=True)
    status = missing_status(missing_tools(("Xvfb", "xdotool", "import")))
    if status is not None:
        return status
    os.makedirs(args.shots, exist_ok=True)
    for old in os.listdir(args.shots):
        if old.endswith(".png"):
            os.remove(os.path.join(args.shots, old))
    if args.windows:
        os.makedirs(args.windows, exist_ok=True)

    status = play_session(args.shots, lambda display: Player(display, os.path.abspath(args.program),
                                                             os.path.abspath(args.cues), args.windows))
    if status == 0:
        print(f"pictures in {args.shots}")
    return status

if __name__ == "__main__":
    sys.exit(main())
