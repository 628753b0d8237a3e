"""The game as the real-window tests run it: where each control stands, read from the program's layout
printer (read_layout(), SIZES, CONTROLS, area(), point()); the program in a folder of its own holding the
cues (Program); and on an X display, with its windows as a player sees them (Player)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from basics import SCREEN_H, SCREEN_W, Failure, stop

CUES = ("happy.wav", "move.wav", "victory.wav")

# ------------------------------------------------------------------------------------------------
# Where the controls stand

# Each screen's client size, and its controls as (parent, left, top, width, height): the parent is another
# control of the same screen, or None for the window itself. Filled by read_layout() from the tables the
# screens are built from; a width or height of 0 is the control's own (a label as large as its caption).
SIZES = {}
CONTROLS = {}


def read_layout(printer):
    """Runs the program's layout printer and fills SIZES and CONTROLS from what it prints. A screen of
    size 0 x 0 fills the display; the menu's panel stands where it starts until menu_panel() moves it."""
    done = subprocess.run([printer], capture_output=True, text=True, timeout=20)
    if done.returncode != 0:
        raise Failure(f"the layout printer {printer} failed: {done.stderr.strip()}")
    for screen, table in json.loads(done.stdout).items():
        SIZES[screen] = tuple(table["size"]) if any(table["size"]) else (SCREEN_W, SCREEN_H)
        CONTROLS[screen] = {name: tuple(place) for name, place in table["controls"].items()}


def menu_panel(width=SCREEN_W, height=SCREEN_H):
    """Where the menu puts its button panel in a window of that size: in the middle."""
    return round(width / 2 - 95), round(height / 2 - 80)


def area(screen, name):
    """A control's rectangle (left, top, width, height) within its window's client area."""
    parent, left, top, width, height = CONTROLS[screen][name]
    if screen == "menu" and name == "Panel1":
        left, top = menu_panel()
    if parent is not None:
        outer = area(screen, parent)
        left, top = left + outer[0], top + outer[1]
    return left, top, width, height


def point(screen, name):
    """Where a click on a control lands, within its window: a radio button's round box, else the middle."""
    left, top, width, height = area(screen, name)
    if name.startswith("Radio") and name != "RadioGroup1":
        return left + 8, top + height // 2
    return left + width // 2, top + height // 2


# ------------------------------------------------------------------------------------------------
# The program


class Program:
    """The game started in a folder of its own that holds the cues (or in a folder given), its output kept
    in the pictures' folder as program-output.txt; stopped by its id if it is still running at the end."""

    def __init__(self, command, cues, env, shots, folder=None, remove_folder=True):
        self.folder = folder or tempfile.mkdtemp(prefix="gallopix-e2e-")
        self.remove_folder = remove_folder
        for cue in CUES if cues else ():
            source = os.path.join(cues, cue)
            if os.path.exists(source):
                shutil.copy(source, self.folder)
            else:
                print(f"note: {source} is missing; the cue will be reported and the game goes on", file=sys.stderr)
        self.log = open(os.path.join(shots, "program-output.txt"), "w")
        self.process = subprocess.Popen(command, cwd=self.folder, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def finish(self):
        if self.process.poll() is None:
            stop(self.process)
        self.log.close()
        if self.remove_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def expect_end(self, after):
        """The program must end, with status 0, within a few seconds."""
        try:
            status = self.process.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end {after}")
        if status != 0:
            raise Failure(f"the program ended with status {status} {after}")
        print(f"ok: the program ended with status 0 {after}")


class Player(Program):
    """The program on an X display, with what a player sees of it: its windows and where they stand, and
    the way from the betting screen out of the program. Each test gives it the play() that play_session()
    runs."""

    def __init__(self, display, program, cues, windows_dir=None, arguments=(), command=None, env=None,
                 folder=None, remove_folder=True):
        self.display = display
        self.windows_dir = windows_dir
        super().__init__(command or [program, *arguments], cues, env or display.env, display.shots, folder,
                         remove_folder)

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

    def leave(self, bet, user, menu):
        """From the betting screen to the program's end by mouse: Back (or Close), Back, Exit, Close.
        Each screen is given as (window id, geometry)."""
        d = self.display
        d.press(bet[1], "betting", "BTClose")  # "Close" after a race
        self.await_gone(bet[0], "betting screen")
        d.press(user[1], "set-up", "BTClose")
        self.await_gone(user[0], "player set-up screen")
        d.press(menu[1], "menu", "BtClose")
        self.await_gone(menu[0], "main menu")
        _, intro = self.await_window("thank-you", SIZES["thank-you"], centred=True)
        d.press(intro, "thank-you", "Button2")
        self.expect_end("after Close")
