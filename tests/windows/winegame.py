"""The real Windows program under Wine, played as a player plays it, for the tests that import this module.

WineGame starts a private X server (Xvfb, its number picked by -displayfd), a fresh Wine prefix of its own
(64-bit, no Mono or Gecko prompt), optionally a private PulseAudio (SoundServer) that Wine's driver plays
into, and the game inside a Windows desktop window, `wine explorer /desktop=Gallopix,1024x768 Gallopix.exe`,
whose working folder holds the cues. The desktop stands at the display's corner, so a point of the desktop is
the same point of the display. A test then clicks (a move, a pause, a click: a move and click in one go is
missed under Wine), types, presses keys, takes pictures (picture()) and reads pixels (grab(), pixel()).
stop() ends everything by process id: the game's Wine server by `wineserver -k` on its own prefix.

    with WineGame(program, cues=folder) as game:
        game.start()
        game.click(512, 400)
        game.picture("shots/01-menu.png")
        assert game.pixel(10, 10) == (0, 0, 0)

Windows inside the desktop are no X windows: find them by their pixels (find_window(), which looks for a
window frame around a client area of the given size).

Exit status of the tests built on it: 0 passed, 1 failed, 77 skipped when a tool is missing (a failure when
CI is set, where the set-up installs everything): see missing_status().
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

DESKTOP_W, DESKTOP_H = 1024, 768
TOOLS = ("Xvfb", "xdotool", "import", "convert", "wine", "wineboot", "wineserver")
SOUND_TOOLS = ("pulseaudio", "pactl", "parec")
CUES = ("happy.wav", "move.wav", "victory.wav")


class Failure(Exception):
    """What a test reports when the game does not do what a player expects."""


def missing_status(tools=TOOLS):
    """None when every tool is here; else says which are missing and gives the exit status: 1 when CI is
    set, 77 (skipped) elsewhere."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if not missing:
        return None
    in_ci = bool(os.environ.get("CI"))
    print(f"{'FAILED' if in_ci else 'skipped'}: {', '.join(missing)} not installed")
    return 1 if in_ci else 77


def fresh_pictures(folder):
    """The folder for a test's pictures, made where it is missing, without the pictures of an earlier run."""
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.endswith(".png"):
            os.remove(os.path.join(folder, old))


def outcome(checks, after=""):
    """Runs a test's checks: prints "FAILED: why" and gives 1 where one fails, else prints how long they took
    (and after) and gives 0."""
    began = time.monotonic()
    try:
        checks()
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print(f"passed in {time.monotonic() - began:.0f} s{after}")
    return 0


def _stop(process, wait=5):
    """Ends a process started here, by its id: politely, then for sure."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(wait)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Frame:
    """One picture of the whole display, its pixels readable as (r, g, b)."""

    def __init__(self, ppm):
        # A binary PPM: "P6", width, height, maximum, each after white space, then the pixels.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            if ppm[at:at + 1] == b"#":
                at = ppm.index(b"\n", at)
                continue
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise Failure(f"unexpected picture format {fields}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[at + 1:]

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise Failure(f"pixel {x},{y} lies outside the {self.width}x{self.height} display")
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])

    def row(self, y, x0=0, x1=None):
        return [self.pixel(x, y) for x in range(x0, self.width if x1 is None else x1)]


class SoundServer:
    """A private PulseAudio with a null sink, anonymous access and no autospawn; record() takes what Wine
    plays into it from the sink's monitor."""

    def __init__(self, folder):
        self.folder = os.path.join(folder, "pulse-home")
        os.makedirs(os.path.join(self.folder, "runtime"), mode=0o700, exist_ok=True)
        client = os.path.join(self.folder, "client.conf")
        with open(client, "w") as conf:
            conf.write("autospawn = no\n")
        self.env = {"XDG_RUNTIME_DIR": os.path.join(self.folder, "runtime"),
                    "PULSE_RUNTIME_PATH": os.path.join(self.folder, "runtime", "pulse"),
                    "PULSE_SERVER": f"unix:{self.folder}/runtime/pulse/native",
                    "PULSE_CLIENTCONFIG": client, "PULSE_COOKIE": os.path.join(self.folder, "cookie")}
        self.server = None
        self.recorder = None

    def start(self, env):
        """Starts the server with the environment given (the display's) and waits until it answers."""
        self.base = dict(env, HOME=self.folder, **self.env)
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-level=error",
             "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix auth-anonymous=1",
             "--load=module-always-sink"],
            env=self.base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while subprocess.run(["pactl", "info"], env=self.base, capture_output=True).returncode != 0:
            if time.monotonic() > deadline or self.server.poll() is not None:
                raise Failure("the private PulseAudio server did not start")
            time.sleep(0.1)
        subprocess.run(["pactl", "set-default-sink", "null"], env=self.base, capture_output=True)

    def record(self, path):
        """Starts recording the null sink's monitor into path: raw signed 16-bit little-endian, 44100 Hz, mono."""
        self.output = open(path, "wb")
        self.recorder = subprocess.Popen(
            ["parec", "--device=null.monitor", "--latency-msec=20", "--format=s16le", "--rate=44100",
             "--channels=1"], env=self.base, stdout=self.output, stderr=subprocess.DEVNULL)

    def stop_recording(self):
        _stop(self.recorder)
        self.recorder = None
        self.output.close()

    def close(self):
        if self.recorder:
            self.stop_recording()
        _stop(self.server)
        self.server = None


class WineGame:
    """The game in a Windows desktop under Wine on a private X display, in a prefix of its own.

    program: the game's .exe (its DLLs, plugins and translations beside it); cues: a folder whose cue files
    are copied into the game's working folder (none when None); sound: start a SoundServer the game plays
    into; env: more environment for Wine (e.g. LANG, LC_ALL); log: where the game's output goes.
    """

    def __init__(self, program, cues=None, sound=False, env=None, log=None):
        self.program = os.path.abspath(program)
        self.folder = tempfile.mkdtemp(prefix="gallopix-winegame-")
        self.prefix = os.path.join(self.folder, "prefix")
        self.work = os.path.join(self.folder, "work")
        os.makedirs(self.work)
        for cue in CUES if cues else ():
            if os.path.exists(os.path.join(cues, cue)):
                shutil.copy(os.path.join(cues, cue), self.work)
        self.sound = SoundServer(self.folder) if sound else None
        self.extra = dict(env or {})
        self.log_path = log or os.path.join(self.folder, "game-output.txt")
        self.xvfb = None
        self.game = None
        self.env = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    # -- starting and stopping ----------------------------------------------------------------------

    def start(self, timeout=60):
        """Starts the display, the sound server (if asked for), the prefix and the game; returns once the
        desktop window is on the display."""
        self._start_display()
        env = dict(os.environ, DISPLAY=self.display, WINEPREFIX=self.prefix, WINEARCH="win64",
                   WINEDLLOVERRIDES="mscoree=d;mshtml=d", WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
        env.pop("WAYLAND_DISPLAY", None)
        for name in [n for n in env if n.startswith("QT_")]:
            env.pop(name)
        if self.sound:
            self.sound.start(env)
            env.update(self.sound.base)
        env.update(self.extra)
        env["HOME"] = self.folder
        self.env = env
        boot = subprocess.run(["wineboot", "-i"], env=env, capture_output=True, text=True, timeout=120)
        if boot.returncode != 0:
            raise Failure(f"wineboot -i failed: {boot.stderr.strip()[-500:]}")
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        self.log = open(self.log_path, "w")
        self.game = subprocess.Popen(
            ["wine", "explorer", f"/desktop=Gallopix,{DESKTOP_W}x{DESKTOP_H}", self.program],
            cwd=self.work, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.xdo("search", "--onlyvisible", "--name", "Gallopix", check=False).strip():
                return
            if self.game.poll() is not None:
                raise Failure(f"wine ended (status {self.game.returncode}) before its desktop showed")
            time.sleep(0.2)
        raise Failure("the Wine desktop did not show")

    def _start_display(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{DESKTOP_W}x{DESKTOP_H}x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                piece = pipe.read(1)
                if not piece:
                    raise Failure("Xvfb ended before it told its display number")
                number += piece
        self.display = f":{int(number)}"

    def running(self):
        """Whether the game (the Windows desktop that holds it) is still running."""
        return self.game is not None and self.game.poll() is None

    def wait_end(self, timeout=20):
        """Waits for the game to end; gives wine's exit status (None if it did not end in time)."""
        try:
            return self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self):
        """What the game printed so far."""
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def stop(self):
        """Stops the game's Wine server (on its own prefix), the game, the sound server and the display."""
        if self.env is not None:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)
        _stop(self.game)
        if self.game is not None:
            self.log.close()
            self.game = None
        if self.sound:
            self.sound.close()
        _stop(self.xvfb)
        self.xvfb = None
        shutil.rmtree(self.folder, ignore_errors=True)

    # -- input ---------------------------------------------------------------------------------------

    def xdo(self, *args, check=True):
        done = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True, timeout=20)
        if check and done.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def move(self, x, y):
        self.xdo("mousemove", "--sync", str(x), str(y))

    def click(self, x, y, pause=0.5):
        """A move to the point, a pause, a click of the left button."""
        self.move(x, y)
        time.sleep(pause)
        self.xdo("click", "1")

    def key(self, *names):
        """Presses keys, each like xdotool names them: "Return", "F1", "ctrl+q"."""
        for name in names:
            self.xdo("key", name)
            time.sleep(0.1)

    def type(self, text):
        """Types ASCII text (Wine loses non-ASCII letters typed this way)."""
        self.xdo("type", "--delay", "40", text)

    # -- pictures ------------------------------------------------------------------------------------

    def grab(self):
        """A picture of the whole display to read pixels from."""
        done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=dict(os.environ, DISPLAY=self.display), capture_output=True, timeout=30)
        if done.returncode != 0:
            raise Failure(f"import failed: {done.stderr.decode(errors='replace').strip()}")
        return Frame(done.stdout)

    def pixel(self, x, y):
        return self.grab().pixel(x, y)

    def picture(self, path, crop=None):
        """Saves the whole display (or the rectangle crop = (x, y, width, height)) as a PNG."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        extra = ["-crop", "{2}x{3}+{0}+{1}".format(*crop), "+repage"] if crop else []
        done = subprocess.run(["import", "-window", "root", *extra, path],
                              env=dict(os.environ, DISPLAY=self.display), capture_output=True, timeout=30)
        if done.returncode != 0:
            raise Failure(f"import failed: {done.stderr.decode(errors='replace').strip()}")

    def wait_for(self, test, what, timeout=20.0, every=0.2):
        """Grabs the display until test(frame) gives something true, and gives that; a failure naming what
        (what is awaited, e.g. "the help box") when it does not within the timeout, or when the game ends."""
        deadline = time.monotonic() + timeout
        while True:
            frame = self.grab()
            found = test(frame)
            if found:
                return found
            if not self.running():
                raise Failure(f"the game ended while waiting for {what}")
            if time.monotonic() > deadline:
                raise Failure(f"{what}: not seen within {timeout:.0f} s")
            time.sleep(every)


def close(a, b, tolerance=8):
    """Whether two colours are the same but for a little rounding."""
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


if __name__ == "__main__":
    # By hand: starts the game and keeps a picture of its first screen.
    with WineGame(sys.argv[1], cues=sys.argv[2] if len(sys.argv) > 2 else None) as game:
        game.start()
        time.sleep(8)
        game.picture(sys.argv[3] if len(sys.argv) > 3 else "winegame.png")
