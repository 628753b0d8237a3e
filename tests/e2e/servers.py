"""The private servers of the real-window tests, each started here and stopped by its process id: Xvfb
(Display), openbox (WindowManager), weston (Compositor), the accessibility bus (AccessibilityBus) (Orca with
its own PulseAudio is in reader.py); the tools they need, and a D-Bus session of the test's own
(private_session)."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from basics import SCREEN_H, SCREEN_W, Failure, stop
from program import point

SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, the one that has pyatspi and Orca
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
INSIDE = "GALLOPIX_PRIVATE_SESSION"  # set once a test runs inside its own D-Bus session


def missing_tools(tools, reader=False):
    """The tools of the list not installed here; with reader, also what reads the accessibility bus."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if reader:
        if not os.access(BUS_LAUNCHER, os.X_OK):
            missing.append(BUS_LAUNCHER)
        # The voice: without its module speech-dispatcher falls back to one that plays a recorded message for
        # every utterance, and stalls the screen reader while it plays.
        if not any(glob.glob(f"/usr/lib/{arch}speech-dispatcher-modules/sd_espeak-ng") for arch in ("", "*/")):
            missing.append("speech-dispatcher-espeak-ng")
        if not os.access(SYSTEM_PYTHON, os.X_OK) or subprocess.run(
                [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
            missing.append("python3-pyatspi")
    return missing


def missing_status(missing):
    """None when nothing is missing; else says what is and gives the exit status: a failure in CI, where
    the set-up script installs everything, and a skip (77) elsewhere."""
    if not missing:
        return None
    in_ci = bool(os.environ.get("CI"))
    print(f"{'FAILED' if in_ci else 'skipped'}: {', '.join(missing)} not installed "
          "(bash scripts/setup.sh --tests installs them)")
    return 1 if in_ci else 77


def private_session(missing, report=missing_status):
    """None inside the test's own D-Bus session. Outside it: the status report(missing) gives for missing
    tools, or the status of this script run again inside a session of its own (ended with it), by Debian's
    Python."""
    if os.environ.get(INSIDE):
        return None
    status = report(missing)
    if status is not None:
        return status
    env = dict(os.environ, **{INSIDE: "1"})
    return subprocess.run(["dbus-run-session", "--", SYSTEM_PYTHON, os.path.abspath(sys.argv[0])] + sys.argv[1:],
                          env=env).returncode


class Display:
    """An Xvfb server with helpers over xdotool, xwininfo and ImageMagick's import. below: rows of the
    server's screen under the game's screen, where the pointer can go outside a window that fills the
    game's screen (weston's, nested)."""

    def __init__(self, shots, numbers=range(90, 140), below=0):
        self.shots = shots
        self.step = 0
        self.number = None
        self.server = None
        for number in numbers:
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            server = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", f"{SCREEN_W}x{SCREEN_H + below}x24", "-noreset", "-nolisten",
                 "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env = dict(os.environ, DISPLAY=f":{number}")
            self.env.pop("WAYLAND_DISPLAY", None)
            self.env.pop("QT_QPA_PLATFORM", None)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and server.poll() is None:
                if subprocess.run(["xdpyinfo"] if shutil.which("xdpyinfo") else ["xwininfo", "-root"],
                                  env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                    # Another test may have taken the number a moment earlier: then the display that answered
                    # is that test's, and this server is about to give up. The lock names the server that won.
                    if self._locked_by(number) == server.pid:
                        self.number, self.server = number, server
                        return
                    break
                time.sleep(0.05)
            stop(server)
        raise Failure("could not start Xvfb")

    @staticmethod
    def _locked_by(number):
        """The process id in the display's lock file, or None."""
        try:
            with open(f"/tmp/.X{number}-lock") as lock:
                return int(lock.read().strip())
        except (OSError, ValueError):
            return None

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

    def point(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))

    def activate(self, wid, what, timeout=10.0):
        """Makes the window the active one, as a player's click on it does, and waits until the window manager
        says it is, asking again each second: a key the window manager acts on (Alt+F4) is then meant for
        that window, and a window that never becomes active is a failure of its own, not a close that
        went nowhere."""
        deadline = time.monotonic() + timeout
        while True:
            self.run("xdotool", "windowactivate", wid, check=False)
            tried = time.monotonic() + 1.0
            while time.monotonic() < tried:
                if self.active() == wid:
                    return
                time.sleep(0.05)
            if time.monotonic() > deadline:
                raise Failure(f"the {what} never became the active window (the active one is {self.active()})")

    def active(self):
        """The window the window manager says is active (as xdotool prints window ids), or ''."""
        return self.run("xdotool", "getactivewindow", check=False).strip()

    def click(self, window, x, y):
        """Clicks at a point of a window's client area."""
        self.point(window[0] + x, window[1] + y)
        self.run("xdotool", "click", "1")

    def press(self, window, screen, name):
        """Clicks a control of the screen shown in the window."""
        self.click(window, *point(screen, name))

    def fill(self, window, screen, name, text):
        """Clicks a text field of the screen shown in the window and types the text over what it holds."""
        self.press(window, screen, name)
        self.key("ctrl+a")
        self.type(text)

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


class WindowManager:
    """openbox on the display."""

    def __init__(self, display):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=display.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if "_NET_SUPPORTING_WM_CHECK" in display.run("xprop", "-root", check=False):
                return
            time.sleep(0.05)
        stop(self.process)
        raise Failure("openbox did not start")

    def close(self):
        stop(self.process)


WESTON_INI = """[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff204060
animation=none
startup-animation=none
close-animation=none
focus-animation=none

[input-method]
path=
"""


class Compositor:
    """weston nested in the display's Xvfb, with its own runtime folder; with xwayland, its X server too.
    The display needs a strip below weston's window (Display's below, at least STRIP rows) for enter_pointer.
    """

    STRIP = 16

    def __init__(self, display, xwayland):
        self.display = display
        self.native = not xwayland
        self.folder = tempfile.mkdtemp(prefix="gallopix-weston-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(self.folder, "weston.ini")
        with open(config, "w") as ini:
            ini.write(WESTON_INI)
        self.socket = f"gallopix-{os.getpid()}"
        self.log = os.path.join(self.folder, "weston.log")
        command = ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={SCREEN_W}",
                   f"--height={SCREEN_H}", f"--socket={self.socket}", "--debug", f"--config={config}",
                   f"--log={self.log}"]
        if xwayland:
            command.append("--xwayland")
        self.process = subprocess.Popen(command, env=dict(display.env, XDG_RUNTIME_DIR=self.runtime),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.x_display = None
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and self.process.poll() is None:
            said = open(self.log).read() if os.path.exists(self.log) else ""
            ready = os.path.exists(os.path.join(self.runtime, self.socket)) and "launching" in said
            if xwayland:
                found = re.search(r"xserver listening on display (:\d+)", said)
                self.x_display = found.group(1) if found else None
                ready = ready and self.x_display is not None
            if ready:
                time.sleep(0.5)  # the desktop shell draws the background
                return
            time.sleep(0.05)
        said = open(self.log).read()[-2000:] if os.path.exists(self.log) else ""
        self.close()
        raise Failure("weston did not start: " + said)

    def enter_pointer(self, at):
        """Takes the pointer out of weston's window into the strip below it, and back in at a point.

        weston's X11 backend follows the X pointer by relative motion from where it last entered the window.
        On a busy machine the first entry, as weston's window maps, is now and then taken before weston is
        ready for it: weston then holds its pointer elsewhere than the X pointer (offset by the first move
        after it, and clamped at the edges), and every click lands beside its spot. A fresh entry, made once
        weston runs, sets its pointer where the X pointer is."""
        self.display.point(at[0], SCREEN_H + self.STRIP // 2)
        self.display.point(*at)

    def game_environment(self):
        """What the program is started with: natively weston's Wayland socket, else weston's X server."""
        env = {k: v for k, v in self.display.env.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        if self.native:
            env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland")
        else:
            env.update(DISPLAY=self.x_display, QT_QPA_PLATFORM="xcb")
        return env

    def picture(self, path):
        """A picture of weston's whole output, by its screenshooter."""
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["weston-screenshooter"], cwd=folder, timeout=20, capture_output=True,
                           env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket))
            made = [f for f in os.listdir(folder) if f.endswith(".png")]
            if not made:
                raise Failure("weston-screenshooter wrote no picture")
            shutil.move(os.path.join(folder, made[0]), path)

    def close(self):
        stop(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)


class AccessibilityBus:
    """The accessibility bus of the private D-Bus session, started by its launcher and stopped by its id,
    marked as a screen reader marks it when it starts (the flags of org.a11y.Status set true; with
    gsettings, the desktop's accessibility settings on as well)."""

    def __init__(self, env, flags=("ScreenReaderEnabled",), gsettings=False):
        self.env = env
        self.process = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Asked whether the launcher owns its name yet (asking the bus itself would start a second one).
        ask = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"]
        deadline = time.monotonic() + 15
        while "boolean true" not in self.run(*ask).stdout:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise Failure("the accessibility bus did not come up")
            time.sleep(0.05)
        if gsettings:
            for key in ("org.gnome.desktop.interface toolkit-accessibility",
                        "org.gnome.desktop.a11y.applications screen-reader-enabled"):
                self.run("gsettings", "set", *key.split(), "true")
        for flag in flags:
            self.run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                     "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", f"string:{flag}",
                     "variant:boolean:true")

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20)

    def close(self):
        stop(self.process)
