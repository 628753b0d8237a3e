"""The screen reader a blind player hears the game through: Orca, in the test's private session, speaking
in espeak-ng's voice into a private sound server and writing what it says to its debug log (ScreenReader);
the player who plays by keys and checks what it says (Listener); and a whole game heard through it, played
once more when Orca stalls (play_heard)."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from basics import Failure, stop
from program import Player
from servers import SYSTEM_PYTHON, AccessibilityBus, WindowManager
from speech import SpeechLog

STALLED = "stalled"
# The words Orca says for a button's role: "push button" (Orca 43), "button" (Orca 48), in English.
BUTTON = r"(?:push )?button"


# Orca's launcher allows one Orca for each user: it will not start while another of the user's processes
# is named orca, and with --replace it kills every one of them. Two tests that listen at once (two build
# folders, two legs) would then silence each other. Each test's Orca has a D-Bus session, an accessibility
# bus, a sound server, settings and a runtime folder of its own, so the launcher runs here with that one
# check left out, and nothing else changed.
BESIDE_OTHERS = """import sys
launcher = sys.argv[1]
sys.argv = sys.argv[1:]
scope = {"__name__": "orca_launcher", "__file__": launcher}
exec(compile(open(launcher).read(), launcher, "exec"), scope)
scope["otherOrcas"] = lambda: []
sys.exit(scope["main"]())
"""


class ScreenReader:
    """A real screen reader on the display, in the caller's private D-Bus session: a private PulseAudio
    server with a null sink for the speech, the accessibility bus, and Orca writing every utterance to its
    debug log. Everything started here is stopped by its process id, the speech-dispatcher that Orca
    starts on its own included (found by the private folder it runs in)."""

    def __init__(self, display, log_path, started="Screen reader on."):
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
            self.start_orca(log_path, started)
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

    def start_orca(self, log_path, started):
        """Starts Orca and waits until it has said `started`, its first words, in the desktop's language."""
        settings = os.path.join(self.folder, "orca")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "orca-customizations.py"), "w") as custom:
            custom.write("from orca import debug\ndebug.debugFile.reconfigure(line_buffering=True)\n")
        if os.path.exists(log_path):
            os.remove(log_path)
        self.log = SpeechLog(log_path)
        self.orca_output = open(log_path + ".stderr", "w")
        self.orca = subprocess.Popen(
            [SYSTEM_PYTHON, "-c", BESIDE_OTHERS, shutil.which("orca"), "-u", settings, f"--debug-file={log_path}"],
            env=self.display.env, stdout=self.orca_output, stderr=subprocess.STDOUT)
        self.log.await_line(re.escape(started), 0, timeout=60, what=started)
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


class Listener(Player):
    """Plays by keys and checks what Orca says after each; each test gives it the play() of its game."""

    def __init__(self, display, program, cues, reader):
        self.reader = reader
        self.speech = reader.log
        self.last_printed = 0
        super().__init__(display, program, cues)

    def tab_to(self, button, role=BUTTON):
        """Presses Tab until Orca has just said the control named `button` with the role `role` (a pattern
        for the words after its name), twelve times at most."""
        for _ in range(12):
            if any(re.match(rf"{re.escape(button)} {role}", t) for t in self.speech.since(self.speech.mark() - 3)):
                return
            self.step(f"Tab towards {button}", ["Tab"], r".")
        raise Failure(f"Tab never reached {button}")

    def step(self, what, keys, *patterns, timeout=15.0, mark=None, once=None):
        """Presses keys (a "type:" key types its text) and waits until Orca has said a line matching each
        pattern, in order; gives the matches and prints what was said. With once, a text that Orca must say
        exactly once in the step."""
        mark = self.speech.mark() if mark is None else mark
        for key in keys:
            if key.startswith("type:"):
                self.display.type(key[5:])
            else:
                self.display.key(key)
            time.sleep(0.15)
        found = []
        rest = ""  # what the line that matched the last pattern says after the match
        for pattern in patterns:
            # The next pattern is looked for in the rest of the line that matched this one, then in the lines
            # after it: a reader may say a control's name and its state in one line ("2 Player selected radio
            # button.", Orca 48) or in two ("2 Player", "selected", Orca 43).
            hit = re.search(pattern, rest.lstrip(), re.S)
            if hit:
                found.append(hit)
                rest = rest.lstrip()[hit.end():]
                continue
            found.append(self.speech.await_line(pattern, mark, timeout, what=f"{pattern} ({what})"))
            for index, (_, text) in enumerate(self.speech.spoken[mark:], start=mark):
                hit = re.search(pattern, text, re.S)
                if hit:
                    mark = index + 1
                    rest = text[hit.end():]
                    break
        time.sleep(0.4 if patterns else 0.8)  # the rest of what this step makes Orca say
        said = [text for text in self.speech.since(self.last_printed)]
        self.last_printed = self.speech.mark()
        print(f"step: {what}\n  Orca says: " + " | ".join(said), flush=True)
        if once is not None and sum(" ".join(text.split()).count(once) for text in said) != 1:
            raise Failure(f"{once!r} is not said once ({what}): {said}")
        return found

    def spoken_since(self, mark, pattern):
        """(time, text) of each line Orca said since mark that matches pattern."""
        self.speech.update()
        return [(t, text) for t, text in self.speech.spoken[mark:] if re.search(pattern, text, re.S)]


def play_heard(args, make_listener, numbers, desktop=None, started="Screen reader on."):
    """A whole game played by the Listener that make_listener(display, reader) makes, on a display numbered
    from numbers, under openbox and Orca, whose log is kept as args.log (and its pictures beside it). With
    desktop, variables set for the whole desktop, Orca and the game included (its language; None unsets one),
    and started, the words Orca says first in that language. Orca blocks now and then, on a loaded machine,
    waiting for its speech server to stop speaking: not the game's doing, so a game that stalls so is played
    once more. Gives the exit status."""
    status = _play_heard(args, make_listener, numbers, desktop, started)
    if status == STALLED:
        print("note: Orca stopped working for 10 s or more (its speech server did not answer); playing again; "
              f"its log of the stalled game: {args.log}.stalled")
        os.replace(args.log, args.log + ".stalled")
        status = _play_heard(args, make_listener, numbers, desktop, started)
    return 1 if status == STALLED else status


def _play_heard(args, make_listener, numbers, desktop, started):
    # Imported here: harness imports this module.
    from harness import play_session

    log = os.path.abspath(args.log)
    shots = os.path.splitext(log)[0] + "-shots"
    os.makedirs(shots, exist_ok=True)
    begun = time.monotonic()

    def window_manager(display):
        for name, value in (desktop or {}).items():
            if value is None:
                display.env.pop(name, None)
            else:
                display.env[name] = value
        return WindowManager(display)

    status = play_session(shots, lambda display, services: make_listener(display, services[1]),
                          services=(window_manager, lambda display: ScreenReader(display, log, started)),
                          numbers=numbers,
                          failed=lambda services: STALLED if len(services) > 1 and services[1].log.stalled() else None)
    print(f"Orca's log of the game: {args.log} ({time.monotonic() - begun:.0f} s)")
    return status
