"""A real screen reader, Orca, listening to the game in a private session: the pieces it needs and its log.

Inside a D-Bus session of the caller's own (dbus-run-session): a private PulseAudio server with a null sink
for the speech, the accessibility bus, the settings that tell programs a screen reader runs, and Orca
writing every utterance to its debug log. Everything started here is stopped by its process id, the
speech-dispatcher that Orca starts on its own included (found by the private folder it runs in).
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
from datetime import datetime

from real_window import Failure, missing_tools, stop

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, the one Orca and pyatspi belong to
SPEECH = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?(?: ?\{.*\})?$", re.S)
KEY = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - KEYBOARD_EVENT")


def missing_orca_tools():
    missing = missing_tools(("Xvfb", "xdotool", "import", "openbox", "xprop", "dbus-run-session", "dbus-send",
                             "gsettings", "pulseaudio", "pactl", "orca", "speech-dispatcher", "espeak-ng"))
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    if not os.access(SYSTEM_PYTHON, os.X_OK) or subprocess.run(
            [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
        missing.append("python3-pyatspi")
    return missing


def clock(stamp):
    """Seconds since midnight of one of the log's time stamps."""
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
    """PulseAudio, the accessibility bus and Orca on a display, in the caller's private D-Bus session."""

    def __init__(self, display, log_path):
        self.display = display
        self.processes = []  # started here, stopped in reverse order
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
            self.start_bus()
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

    def start_bus(self):
        self.processes.append(subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=self.display.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        ask = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"]
        deadline = time.monotonic() + 15
        while "boolean true" not in self.run(*ask).stdout:
            if time.monotonic() > deadline or self.processes[-1].poll() is not None:
                raise Failure("the accessibility bus did not come up")
            time.sleep(0.05)
        for key in ("org.gnome.desktop.interface toolkit-accessibility",
                    "org.gnome.desktop.a11y.applications screen-reader-enabled"):
            self.run("gsettings", "set", *key.split(), "true")
        for flag in ("IsEnabled", "ScreenReaderEnabled"):
            self.run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                     "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", f"string:{flag}",
                     "variant:boolean:true")

    def start_orca(self, log_path):
        settings = os.path.join(self.folder, "orca")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "orca-customizations.py"), "w") as custom:
            custom.write("from orca import debug\ndebug.debugFile.reconfigure(line_buffering=True)\n")
        if os.path.exists(log_path):
            os.remove(log_path)
        self.log = SpeechLog(log_path)
        self.orca_output = open(log_path + ".stderr", "w")
        self.processes.append(subprocess.Popen(
            [SYSTEM_PYTHON, shutil.which("orca"), "--replace", "-u", settings, f"--debug-file={log_path}"],
            env=self.display.env, stdout=self.orca_output, stderr=subprocess.STDOUT))
        self.log.await_line(r"Screen reader on", 0, timeout=60, what="Screen reader on.")

    def close(self):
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
