"""What every real-window test of the game shares: the private servers, the program, clicks, pictures, the report.

- The command line every test takes, and its exit status: 0 passed, 1 failed, 77 skipped when a tool is
  missing (a failure instead when CI is set, where the set-up script installs everything).
- The private servers, each started here and stopped by its process id: Xvfb (Display), openbox
  (WindowManager), weston (Compositor), the accessibility bus (AccessibilityBus), Orca with its own
  PulseAudio (ScreenReader), and a D-Bus session of the test's own (private_session).
- The program in a folder of its own holding the cues (Program), played on a display (Player).
- Where each control stands (CONTROLS and point()), so that every click comes from one table.
- One pixel comparison (differing(), changed_area()).
- play_session(): a display, its servers and the player, a failure reported with what the program said.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from datetime import datetime

SCREEN_W, SCREEN_H = 1024, 768
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, the one that has pyatspi and Orca
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
INSIDE = "GALLOPIX_PRIVATE_SESSION"  # set once a test runs inside its own D-Bus session
CUES = ("happy.wav", "move.wav", "victory.wav")


class Failure(Exception):
    pass


# ------------------------------------------------------------------------------------------------
# Where the controls stand

# Each screen's client size, and its controls as (parent, left, top, width, height): the parent is another
# control of the same screen, or None for the window itself.
SIZES = {"menu": (SCREEN_W, SCREEN_H), "set-up": (231, 217), "betting": (427, 321), "race": (427, 321),
         "thank-you": (272, 128)}
CONTROLS = {
    "menu": {
        "Panel1": (None, 64, 96, 190, 160),  # moved to the middle of the window when it is sized
        "BTGo": ("Panel1", 31, 16, 130, 50),
        "BtAbout": ("Panel1", 31, 72, 130, 33),
        "BtClose": ("Panel1", 31, 112, 130, 33),
    },
    "set-up": {
        "RadioGroup1": (None, 14, 8, 203, 57),
        # The group's items, two columns filled column by column: 1 and 2 on the left, 3 and 4 on the right.
        **{f"RadioGroup1Item{i + 1}": ("RadioGroup1", 8 + (i // 2) * 96, 16 + (i % 2) * 18, 90, 17)
           for i in range(4)},
        **{f"Edit{i + 1}": (None, 79, 72 + 24 * i, 121, 22) for i in range(4)},
        "BtGo": (None, 40, 184, 75, 25),
        "BTClose": (None, 120, 184, 75, 25),
    },
    "betting": {
        "BtGo": (None, 136, 280, 75, 25),
        "BTClose": (None, 216, 280, 75, 25),
        **{f"BoxBet{b + 1}": (None, 25 + 192 * (b % 2), 8 + 136 * (b // 2), 185, 130) for b in range(4)},
        # Each box holds the same controls: horses 1 to 5 of box b are RadioButton(5b + 1) to (5b + 5),
        # its stake field Edit(b + 1), its ratios Label(9 + 5b) to (13 + 5b).
        **{f"RadioButton{5 * b + h + 1}": (f"BoxBet{b + 1}", 24, 15 + 16 * h, 65, 17)
           for b in range(4) for h in range(5)},
        **{f"Edit{b + 1}": (f"BoxBet{b + 1}", 33, 101, 48, 22) for b in range(4)},
        **{f"Label{9 + 5 * b + h}": (f"BoxBet{b + 1}", 120, 16 + 16 * h, 32, 14) for b in range(4) for h in range(5)},
    },
    "race": {
        "BTRun": (None, 176, 284, 75, 25),
        "Btpush": (None, 176, 284, 75, 25),
        "BTClose": (None, 176, 285, 75, 25),
    },
    "thank-you": {
        "Button1": (None, 25, 88, 75, 25),
        "Button2": (None, 103, 88, 75, 25),
    },
}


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
# The command line, missing tools and the report


def arguments(doc, shots=True, windows=False, extra=()):
    """The command line a real-window test takes: the program, its cue folder, a folder for pictures; extra
    holds (flag, keywords) pairs of the test's own."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--cues", required=True, help="folder holding happy.wav, move.wav, victory.wav")
    if shots:
        parser.add_argument("--shots", required=True, help="folder for the pictures of each step")
    if windows:
        parser.add_argument("--windows", help="folder for a picture of each screen")
    for flag, keywords in extra:
        parser.add_argument(flag, **keywords)
    args = parser.parse_args()
    args.program, args.cues = os.path.abspath(args.program), os.path.abspath(args.cues)
    return args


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


def fresh_folder(folder):
    """Makes the folder, with no picture left from an earlier run."""
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.endswith(".png"):
            os.remove(os.path.join(folder, old))


def stop(process):
    """Ends a process started here, by its id: politely, then for sure."""
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def play_session(shots, make_player, services=(), numbers=range(90, 140), failed=None):
    """Starts a display numbered from numbers, the services on it in order (each made by service(display)),
    and the player made by make_player(display, services); lets it play; stops everything in reverse order.
    A failure is reported with what the program printed; failed(services), where given, may give another
    status for it. Gives the exit status."""
    display = Display(shots, numbers)
    started = []
    player = None
    try:
        for service in services:
            started.append(service(display))
        player = make_player(display, started)
        player.play()
    except Failure as failure:
        print(f"FAILED: {failure}")
        status = failed(started) if failed else None
        if status is not None:
            return status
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
        for service in reversed(started):
            service.close()
        display.close()
    return 0


# ------------------------------------------------------------------------------------------------
# Pictures


def magick(a, b, area, *tail):
    """Runs ImageMagick on the black-and-white picture of where a and b differ (within area). Colours
    alone count: weston's pictures carry an alpha channel that varies from one picture to the next where a
    frame's shadow falls on nothing. Pictures of different sizes are a failure."""
    crop = ["-alpha", "off"] + (["-crop", "{2}x{3}+{0}+{1}".format(*area), "+repage"] if area else [])
    done = subprocess.run(["convert", "(", a, *crop, ")", "(", b, *crop, ")", "-format", "%wx%h\\n",
                           "-write", "info:", "-compose", "difference", "-composite", "-colorspace", "gray",
                           "-threshold", "0", *tail], capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise Failure(f"cannot compare {a} and {b}: {done.stderr.strip()}")
    lines = done.stdout.strip().splitlines()
    if len(lines) < 3 or lines[0] != lines[1]:
        raise Failure(f"{a} and {b} are not of one size: {' and '.join(lines[:2])}")
    return lines[2].strip()


def differing(a, b, area=None):
    """How many pixels differ between two pictures (within area, as (x, y, w, h))."""
    return round(float(magick(a, b, area, "-format", "%[fx:mean*w*h]", "info:")))


def changed_area(a, b, area=None):
    """The rectangle (x, y, w, h) holding every pixel that differs between two pictures (within area), or
    None when they are the same there."""
    if differing(a, b, area) == 0:
        return None
    # A black border keeps the trimmed box honest when a corner pixel differs too.
    found = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)",
                     magick(a, b, area, "-bordercolor", "black", "-border", "1", "-format", "%@", "info:"))
    if not found:
        raise Failure(f"cannot compare {a} and {b}")
    w, h, x, y = (int(v) for v in found.groups())
    x, y = x - 1, y - 1
    if area:
        x, y = x + area[0], y + area[1]
    return (x, y, w, h)


# ------------------------------------------------------------------------------------------------
# The private servers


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
            stop(server)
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

    def point(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))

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
    """weston nested in the display's Xvfb, with its own runtime folder; with xwayland, its X server too."""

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


SPEECH = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?(?: ?\{.*\})?$", re.S)
KEY = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - KEYBOARD_EVENT")
ORCA_TOOLS = ("Xvfb", "xdotool", "import", "openbox", "xprop", "dbus-run-session", "dbus-send", "gsettings",
              "pulseaudio", "pactl", "orca", "speech-dispatcher", "espeak-ng")


def clock(stamp):
    """Seconds since midnight of one of Orca's log's time stamps."""
    t = datetime.strptime(stamp, "%H:%M:%S.%f")
    return t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6


class SpeechLog:
    """Orca's debug log, read as it grows: what it said, each line with its time stamp."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.spoken = []  # (seconds since midnight, text), in the order said
        self.keys = []    # seconds since midnight of each key event Orca saw
        self.pending = None  # the start of an utterance of several lines

    def update(self):
        try:
            with open(self.path, errors="replace") as log:
                log.seek(self.offset)
                chunk = log.read()
        except FileNotFoundError:
            return
        end = chunk.rfind("\n") + 1  # a line still being written is read next time
        self.offset += len(chunk[:end].encode(errors="replace"))
        for line in chunk[:end].splitlines():
            # A text of several lines goes on in lines indented under the time stamp, up to its closing quote.
            if self.pending is not None:
                line = self.pending + "\n" + line[18:]
                self.pending = None
            elif line.startswith(" " * 18):
                continue
            if " - SPEECH OUTPUT: '" in line and not SPEECH.match(line):
                self.pending = line
                continue
            said = SPEECH.match(line)
            if said:
                self.spoken.append((clock(said.group(1)), said.group(2)))
            elif KEY.match(line):
                self.keys.append(clock(KEY.match(line).group(1)))

    def stalled(self, seconds=10.0):
        """True when Orca is stuck inside the handling of one event or key (it began it and wrote nothing
        more for that long): Orca's own fault, not the program's."""
        try:
            quiet = time.time() - os.path.getmtime(self.path)
            with open(self.path, errors="replace") as log:
                text = log.read()
        except OSError:
            return False
        return quiet >= seconds and text.rfind("\nvvvvv PROCESS ") > text.rfind("\n^^^^^ PROCESS ")

    def mark(self):
        """A place in what was said, for since() and await_line()."""
        self.update()
        return len(self.spoken)

    def since(self, mark):
        self.update()
        return [text for _, text in self.spoken[mark:]]

    def await_line(self, pattern, mark, timeout=15.0, what=None):
        """Waits until Orca says a line matching pattern after mark; gives the match."""
        deadline = time.monotonic() + timeout
        while True:
            for text in self.since(mark):
                found = re.search(pattern, text, re.S)
                if found:
                    return found
            if time.monotonic() > deadline:
                said = "\n    ".join(self.since(mark)) or "(nothing)"
                raise Failure(f"Orca did not say {what or pattern!r}; it said:\n    {said}")
            time.sleep(0.05)


class ScreenReader:
    """A real screen reader on the display, in the caller's private D-Bus session: a private PulseAudio
    server with a null sink for the speech, the accessibility bus, and Orca writing every utterance to its
    debug log. Everything started here is stopped by its process id, the speech-dispatcher that Orca
    starts on its own included (found by the private folder it runs in)."""

    def __init__(self, display, log_path):
        self.display = display
        self.processes = []  # started here, stopped in reverse order
        self.bus = None
        self.folder = tempfile.mkdtemp(prefix="gallopix-orca-")
        os.chmod(self.folder, 0o700)
        env = display.env
        env.update(XDG_RUNTIME_DIR=self.folder, HOME=self.folder, XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_DATA_HOME=os.path.join(self.folder, "data"), XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                   PULSE_SERVER=f"unix:{self.folder}/pulse/native", NO_AT_BRIDGE="0")
        for forced in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "GSETTINGS_BACKEND"):
            env.pop(forced, None)
        try:
            self.start_sound()
            self.bus = AccessibilityBus(env, flags=("IsEnabled", "ScreenReaderEnabled"), gsettings=True)
            self.start_orca(log_path)
        except BaseException:
            self.close()
            raise

    def run(self, *args):
        return subprocess.run(list(args), env=self.display.env, capture_output=True, text=True, timeout=20)

    def start_sound(self):
        self.processes.append(subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-null-sink sink_name=speech",
             "--load=module-native-protocol-unix", "--load=module-always-sink"],
            env=self.display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + 15
        while self.run("pactl", "info").returncode != 0:
            if time.monotonic() > deadline or self.processes[-1].poll() is not None:
                raise Failure("the private PulseAudio server did not start")
            time.sleep(0.1)
        self.run("pactl", "set-default-sink", "speech")

    def start_orca(self, log_path):
        settings = os.path.join(self.folder, "orca")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "orca-customizations.py"), "w") as custom:
            custom.write("from orca import debug\ndebug.debugFile.reconfigure(line_buffering=True)\n")
        if os.path.exists(log_path):
            os.remove(log_path)
        self.log = SpeechLog(log_path)
        self.orca_output = open(log_path + ".stderr", "w")
        self.orca = subprocess.Popen(
            [SYSTEM_PYTHON, shutil.which("orca"), "--replace", "-u", settings, f"--debug-file={log_path}"],
            env=self.display.env, stdout=self.orca_output, stderr=subprocess.STDOUT)
        self.log.await_line(r"Screen reader on", 0, timeout=60, what="Screen reader on.")
        # What Orca says reaches the sound server in espeak-ng's voice, as a player hears it.
        deadline = time.monotonic() + 15
        while "speech-dispatcher-espeak-ng" not in self.run("pactl", "list", "clients").stdout:
            if time.monotonic() > deadline:
                raise Failure("Orca's voice (speech-dispatcher's espeak-ng) never reached the sound server")
            time.sleep(0.2)

    def close(self):
        if getattr(self, "orca", None):
            stop(self.orca)
            self.orca = None
        if self.bus:
            self.bus.close()
            self.bus = None
        for process in reversed(self.processes):
            stop(process)
        self.processes.clear()
        self.stop_leftovers()
        if getattr(self, "orca_output", None):
            self.orca_output.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def stop_leftovers(self):
        """Stops what the pieces started on their own and left running (Orca's speech-dispatcher and its
        voice modules): the processes whose runtime folder is this session's private one."""
        marker = f"XDG_RUNTIME_DIR={self.folder}".encode()
        for _ in range(3):
            found = []
            for entry in os.listdir("/proc"):
                if not entry.isdigit() or int(entry) == os.getpid():
                    continue
                try:
                    with open(f"/proc/{entry}/environ", "rb") as environ:
                        if marker in environ.read().split(b"\0"):
                            found.append(int(entry))
                except OSError:
                    continue
            mine = [pid for pid in found if pid not in (os.getppid(),) and not self.is_ancestor(pid)]
            if not mine:
                return
            for pid in mine:
                try:
                    os.kill(pid, 15)
                except ProcessLookupError:
                    pass
            time.sleep(0.5)

    @staticmethod
    def is_ancestor(pid):
        """True for this process's parents (the session runner), which share no private folder anyway."""
        here = os.getpid()
        while here > 1:
            try:
                with open(f"/proc/{here}/stat") as stat:
                    here = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                return False
            if here == pid:
                return True
        return False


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
    """The program on an X display, with what a player sees of it: its windows and where they stand; a
    whole game by mouse (play(), which a test may replace by its own), and the way from the betting screen
    out of the program."""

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

    def play(self):
        """A whole game by mouse: menu Go, "2 Player", two names, Go; a pick and a stake for each player, Go;
        the race's Go until a horse wins, the win box answered with Enter; then Back, Back, Back, Exit and
        Close. Each window must come up at its size and place, and the program end with status 0."""
        d = self.display
        menu_id, menu = self.await_window("main menu", SIZES["menu"])
        if menu[:2] != (0, 0):
            raise Failure(f"the main menu is not at the screen's corner: {menu}")
        d.press(menu, "menu", "BTGo")

        user_id, user = self.await_window("player set-up", SIZES["set-up"], centred=True)
        d.press(user, "set-up", "RadioGroup1Item2")  # "2 Player"
        d.fill(user, "set-up", "Edit1", "Ann")
        d.fill(user, "set-up", "Edit2", "Bob")
        d.picture("names-typed")
        d.press(user, "set-up", "BtGo")

        bet_id, bet = self.await_window("betting", SIZES["betting"], centred=True)
        d.press(bet, "betting", "RadioButton1")  # player 1's horse 1
        d.press(bet, "betting", "RadioButton7")  # player 2's horse 2
        d.fill(bet, "betting", "Edit1", "10")  # player 1's stake
        d.fill(bet, "betting", "Edit2", "5")
        d.picture("stakes-typed")
        d.press(bet, "betting", "BtGo")

        run_id, run = self.await_window("race", SIZES["race"], centred=True, exclude={bet_id})
        d.press(run, "race", "BTRun")
        time.sleep(2.0)
        d.picture("race-running")
        box_id, box = self.await_box({menu_id, user_id, bet_id, run_id}, timeout=180)
        d.picture("race-won")
        if self.windows_dir:
            d.window_picture(run, os.path.join(self.windows_dir, "race-won.png"))
        print(f"ok: win message at {box[0]},{box[1]} size {box[2]}x{box[3]}")
        d.point(box[0] + box[2] // 2, box[1] + 5)
        d.key("Return")
        self.await_gone(box_id, "win message")
        d.press(run, "race", "BTClose")
        self.await_gone(run_id, "race screen")
        d.picture("after-the-race")

        self.leave((bet_id, bet), (user_id, user), (menu_id, menu))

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


def run_test(doc, tools, make_player, services=(), numbers=range(90, 140), windows=False, reader=False):
    """The whole of a test that plays one session: its command line, its tools (with reader, those of the
    accessibility bus too, and the session run inside a D-Bus session of its own), a fresh folder for the
    pictures, and the session, whose player make_player(display, args, services) makes. Gives the exit
    status."""
    args = arguments(doc, windows=windows)
    missing = missing_tools(tools, reader)
    status = private_session(missing) if reader else missing_status(missing)
    if status is not None:
        return status
    fresh_folder(args.shots)
    if windows and args.windows:
        os.makedirs(args.windows, exist_ok=True)
    status = play_session(args.shots, lambda display, started: make_player(display, args, started), services,
                          numbers)
    if status == 0:
        print(f"pictures in {args.shots}")
    return status
