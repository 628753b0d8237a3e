"""The screen reader a blind player hears the game through: Orca, in the test's private session, speaking
in espeak-ng's voice into a private sound server and writing what it says to its debug log."""

import os
import shutil
import subprocess
import tempfile
import time

from basics import Failure, stop
from servers import SYSTEM_PYTHON, AccessibilityBus
from speech import SpeechLog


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
