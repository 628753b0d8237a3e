"""The game's page in a real headless Chromium, for the tests that import this module.

Site serves a folder with Python's own static web server on 127.0.0.1 at a free port (the server picks it
and says which). Chromium starts Debian's chromium headless with a profile folder of its own and its DevTools
port picked by itself (read back from the profile's DevToolsActivePort), and drives one page through the
DevTools protocol over its WebSocket: the viewport and device pixel ratio, the browser's languages, clicks,
keys and typed text as the page's own input events, pictures of the page (Frame, as the Windows tests read
pixels), JavaScript values and the accessibility tree. With sound=True it plays into a private PulseAudio
with a null sink (the Windows tests' SoundServer), whose monitor a Recorder (recording.py) records.

Everything is started here and stopped by its process id, in reverse order, by Browser.close().

    with Browser(folder, size=(1024, 768)) as browser:
        browser.open("index.html")
        browser.click(512, 400)
        frame = browser.grab()

Exit status of the tests built on it: 0 passed, 1 failed, 77 skipped when a tool is missing (a failure when
CI is set): missing_status() and outcome(), shared with the Windows tests.
"""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))

import recording  # noqa: E402
from winegame import Failure, Frame, SoundServer, _stop, close, fresh_pictures, missing_status, outcome  # noqa: E402,F401 (shared with the tests)

TOOLS = ("chromium", "convert")
SOUND_TOOLS = ("pulseaudio", "pactl", "parec")


def websocket_missing():
    """The exit status when Python's WebSocket client is missing (as missing_status()), else None."""
    try:
        import websocket  # noqa: F401
    except ImportError:
        in_ci = bool(os.environ.get("CI"))
        print(f"{'FAILED' if in_ci else 'skipped'}: python3-websocket not installed for {sys.executable}")
        return 1 if in_ci else 77
    return None


def chromium_program():
    """The browser: GALLOPIX_CHROMIUM where set, else chromium on PATH."""
    return os.environ.get("GALLOPIX_CHROMIUM") or shutil.which("chromium")


class Site:
    """A folder served at http://127.0.0.1:<port>/ by `python3 -m http.server`, on the port it picked."""

    def __init__(self, folder, log):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"],
            stdout=subprocess.PIPE, stderr=log, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"port (\d+)", line)
        if not found:
            _stop(self.process)
            raise Failure(f"the web server did not say its port: {line!r}")
        self.port = int(found.group(1))
        self.url = f"http://127.0.0.1:{self.port}/"
        # The rest of what it prints (nothing more than the requests, on stderr) is not waited on.
        threading.Thread(target=self.process.stdout.read, daemon=True).start()

    def close(self):
        _stop(self.process)


# DevTools' key events: the DOM key, its code, Windows' key number, and the text it types.
KEYS = {
    "Return": ("Enter", "Enter", 13, "\r"), "Enter": ("Enter", "Enter", 13, "\r"),
    "space": (" ", "Space", 32, " "), "Tab": ("Tab", "Tab", 9, ""), "Escape": ("Escape", "Escape", 27, ""),
    "BackSpace": ("Backspace", "Backspace", 8, ""), "F1": ("F1", "F1", 112, ""),
    "Left": ("ArrowLeft", "ArrowLeft", 37, ""), "Up": ("ArrowUp", "ArrowUp", 38, ""),
    "Right": ("ArrowRight", "ArrowRight", 39, ""), "Down": ("ArrowDown", "ArrowDown", 40, ""),
}
MODIFIERS = {"alt": (1, "Alt", "AltLeft", 18), "ctrl": (2, "Control", "ControlLeft", 17),
             "shift": (8, "Shift", "ShiftLeft", 16)}


def key_of(name):
    """A key's DevTools description: one of KEYS, or a letter or digit."""
    if name in KEYS:
        return KEYS[name]
    if len(name) == 1 and name.isalnum():
        return name, ("Key" + name.upper()) if name.isalpha() else ("Digit" + name), ord(name.upper()), name
    raise ValueError(f"no such key: {name}")


class Browser:
    """One headless Chromium showing one page of a site, driven through DevTools.

    folder: what the site serves; size: the viewport (CSS pixels); scale: the device pixel ratio;
    languages: the browser's languages, first the one it prefers (e.g. ("de-DE", "de")); sound: play into a
    private PulseAudio (self.sound); keep: where the browser's and the server's output go; display: the
    environment of an X display (DISPLAY) to show a real browser window on, its page sized to size, in place
    of a headless one."""

    def __init__(self, folder, size=(1024, 768), scale=1, languages=("en-US", "en"), sound=False, keep=None,
                 display=None):
        self.size, self.scale, self.languages, self.display = size, scale, languages, display
        self.home = tempfile.mkdtemp(prefix="gallopix-web-")
        self.keep = keep or self.home
        os.makedirs(self.keep, exist_ok=True)
        self.log = open(os.path.join(self.keep, "browser-output.txt"), "w")
        self.site = self.chromium = self.socket = self.sound = None
        self.next_id = 0
        self.events = []
        self.console = []  # what the page wrote to its console, as (level, text)
        try:
            self.site = Site(folder, self.log)
            env = dict(os.environ, HOME=self.home, LANGUAGE=":".join(languages).replace("-", "_"), **(display or {}))
            if sound:
                self.sound = SoundServer(self.home)
                self.sound.start(env)
                env.update(self.sound.base)
            self._start(env)
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    # -- starting and stopping ----------------------------------------------------------------------

    def _start(self, env):
        profile = os.path.join(self.home, "profile")
        # The closed network refuses Chromium's own connections: none is made. As root (a container or CI)
        # Chromium starts only without its sandbox; a player's browser keeps it.
        flags = [] if self.display else ["--headless=new"]
        flags += ["--remote-debugging-port=0", f"--user-data-dir={profile}", "--no-first-run",
                 "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-quic", "--disable-gpu", "--disable-extensions",
                 "--hide-scrollbars",
                 f"--window-size={self.size[0]},{self.size[1]}", f"--force-device-scale-factor={self.scale}",
                 f"--lang={self.languages[0]}", f"--accept-lang={','.join(self.languages)}"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.chromium = subprocess.Popen([chromium_program(), *flags, "about:blank"], env=env,
                                         stdout=self.log, stderr=subprocess.STDOUT)
        ports = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not (os.path.exists(ports) and len(open(ports).read().split()) >= 2):
            if self.chromium.poll() is not None or time.monotonic() > deadline:
                raise Failure("Chromium did not start its DevTools port; see browser-output.txt")
            time.sleep(0.05)
        port = int(open(ports).read().split()[0])
        while True:
            pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
            pages = [p for p in pages if p.get("type") == "page"]
            if pages or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        if not pages:
            raise Failure("Chromium shows no page")
        import websocket
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                                  suppress_origin=True)
        for domain in ("Page", "Runtime"):
            self.call(f"{domain}.enable")
        if self.display:
            self._fit_window()
        else:
            self.call("Emulation.setDeviceMetricsOverride", width=self.size[0], height=self.size[1],
                      deviceScaleFactor=self.scale, mobile=False)
        self.call("Emulation.setUserAgentOverride", userAgent=self.evaluate("navigator.userAgent"),
                  acceptLanguage=",".join(self.languages))
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)

    def _fit_window(self):
        """A real window: its outer size made what the page needs to be size, beside the browser's own bars."""
        window = self.call("Browser.getWindowForTarget")["windowId"]
        for _ in range(3):
            inner = self.evaluate("[window.innerWidth, window.innerHeight, window.outerWidth, window.outerHeight]")
            if inner[:2] == list(self.size):
                return
            self.call("Browser.setWindowBounds", windowId=window, bounds={
                "left": 0, "top": 0, "width": self.size[0] + inner[2] - inner[0],
                "height": self.size[1] + inner[3] - inner[1], "windowState": "normal"})
            time.sleep(0.5)
        raise Failure(f"the browser's window does not give its page {self.size}: {inner}")

    def close(self):
        """Stops the browser, the sound server and the web server, each by its process id."""
        if self.socket:
            try:
                self.socket.close()
            except Exception:
                pass
            self.socket = None
        _stop(self.chromium)
        if self.sound:
            self.sound.close()
            self.sound = None
        if self.site:
            self.site.close()
            self.site = None
        if self.log:
            self.log.close()
            self.log = None
        shutil.rmtree(self.home, ignore_errors=True)

    def running(self):
        return self.chromium is not None and self.chromium.poll() is None

    # -- DevTools -------------------------------------------------------------------------------------

    def _receive(self, timeout):
        self.socket.settimeout(timeout)
        message = json.loads(self.socket.recv())
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"].get("args", [])
            self.console.append((message["params"]["type"], " ".join(str(a.get("value", a.get("description", "")))
                                                                      for a in args)))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append(("exception", details.get("exception", {}).get("description", details.get("text"))))
        return message

    def call(self, method, timeout=60, **params):
        """Calls a DevTools method on the page; gives its result. Events that come meanwhile are kept."""
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"DevTools did not answer {method} within {timeout} s")
            import websocket
            try:
                message = self._receive(left)
            except websocket.WebSocketTimeoutException:
                raise Failure(f"DevTools did not answer {method} within {timeout} s") from None
            if message.get("id") == ident:
                if "error" in message:
                    raise Failure(f"DevTools refused {method}: {message['error'].get('message')}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds):
        """Takes in what the page sends for a while (what it prints among it), without asking it anything: a
        page whose thread is busy answers nothing, but its console still comes."""
        import websocket
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            try:
                message = self._receive(left)
            except websocket.WebSocketTimeoutException:
                return
            if "method" in message and message["method"] != "Runtime.consoleAPICalled":
                self.events.append(message)

    def evaluate(self, expression, timeout=60):
        """A JavaScript expression's value in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure(f"the page could not evaluate {expression!r}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def open(self, path="index.html", wait=True):
        """Loads the site's page at path; with wait, until its load event. Gives the time it was asked for."""
        self.events.clear()
        asked = time.time()
        self.call("Page.navigate", url=self.site.url + path)
        if wait:
            self.await_event("Page.loadEventFired", 60)
        return asked

    def await_event(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for message in self.events:
                if message.get("method") == method:
                    self.events.remove(message)
                    return message.get("params", {})
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"no {method} within {timeout} s")
            try:
                message = self._receive(min(left, 1.0))
            except Exception as error:  # the socket's own timeout
                if "timed out" in str(error).lower():
                    continue
                raise
            if "method" in message:
                self.events.append(message)

    # -- what a player does ---------------------------------------------------------------------------

    def move(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)

    def click(self, x, y, pause=0.2):
        """A click of the left button at a point of the viewport (CSS pixels), as the page receives it: the
        pointer moves there, rests a moment as a hand does, presses and lets go."""
        self.move(x, y)
        time.sleep(0.05)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1, clickCount=1)
        time.sleep(0.05)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", buttons=0,
                  clickCount=1)
        time.sleep(pause)

    def key(self, *names):
        """Presses each key in turn: a name of KEYS or a letter, with modifiers joined by + ("ctrl+q", "alt+b")."""
        for name in names:
            *held, last = name.split("+") if len(name) > 1 else [name]
            bits = 0
            for modifier in held:
                bit, key, code, number = MODIFIERS[modifier.lower()]
                bits |= bit
                self.call("Input.dispatchKeyEvent", type="rawKeyDown", modifiers=bits, key=key, code=code,
                          windowsVirtualKeyCode=number)
            key, code, number, text = key_of(last)
            if bits & ~8:
                text = ""  # a shortcut types nothing
            self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", modifiers=bits, key=key,
                      code=code, windowsVirtualKeyCode=number, text=text, unmodifiedText=text)
            self.call("Input.dispatchKeyEvent", type="keyUp", modifiers=bits, key=key, code=code,
                      windowsVirtualKeyCode=number)
            for modifier in reversed(held):
                bit, key, code, number = MODIFIERS[modifier.lower()]
                bits &= ~bit
                self.call("Input.dispatchKeyEvent", type="keyUp", modifiers=bits, key=key, code=code,
                          windowsVirtualKeyCode=number)
            time.sleep(0.05)

    def type(self, text):
        """Types the text a key at a time."""
        for letter in text:
            shifted = 8 if letter.isupper() else 0
            # A sign has no key number of its own here: those of "&" and "'" would be the arrow keys'.
            key, code, number, _ = key_of(letter) if letter.isascii() and letter.isalnum() else \
                KEYS["space"] if letter == " " else (letter, "", 0, letter)
            self.call("Input.dispatchKeyEvent", type="keyDown", modifiers=shifted, key=letter, code=code,
                      windowsVirtualKeyCode=number, text=letter, unmodifiedText=letter)
            self.call("Input.dispatchKeyEvent", type="keyUp", modifiers=shifted, key=letter, code=code,
                      windowsVirtualKeyCode=number)
        time.sleep(0.05)

    # -- what a player sees ---------------------------------------------------------------------------

    def png(self, clip=None):
        """A picture of the viewport (or of clip, (x, y, w, h) in CSS pixels), PNG, at the device's pixels."""
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(x=clip[0], y=clip[1], width=clip[2], height=clip[3], scale=1)
        deadline = time.monotonic() + 10
        while True:
            try:
                return base64.b64decode(self.call("Page.captureScreenshot", **params)["data"])
            except Failure as refused:  # a page still being replaced by the next has no picture yet
                if "Not attached" not in str(refused) or time.monotonic() > deadline:
                    raise
                time.sleep(0.01)

    def grab(self, clip=None):
        """The viewport's pixels (or clip's, (x, y, w, h) in CSS pixels) as a Frame, one pixel a device pixel."""
        done = subprocess.run(["convert", "png:-", "-alpha", "off", "-depth", "8", "ppm:-"], input=self.png(clip),
                              capture_output=True, timeout=30)
        if done.returncode != 0:
            raise Failure(f"convert failed: {done.stderr.decode(errors='replace').strip()}")
        return Frame(done.stdout)

    def picture(self, path, crop=None):
        with open(path, "wb") as out:
            out.write(self.png(crop))

    def wait_for(self, test, what, timeout=20.0, every=0.2):
        """Takes pictures until test(frame) gives something true; gives it (or the frame, when it gives True)."""
        deadline = time.monotonic() + timeout
        while True:
            frame = self.grab()
            found = test(frame)
            if found:
                return frame if found is True else found
            if time.monotonic() > deadline:
                raise Failure(f"no {what} within {timeout:.0f} s")
            time.sleep(every)

    def accessibility_tree(self):
        """Chromium's whole accessibility tree of the page: its nodes, as DevTools gives them."""
        self.call("Accessibility.enable")
        return self.call("Accessibility.getFullAXTree")["nodes"]


def named_nodes(nodes):
    """The tree's nodes that are not ignored, as (role, name) pairs in the tree's order."""
    found = []
    for node in nodes:
        if node.get("ignored"):
            continue
        role = node.get("role", {}).get("value", "")
        name = node.get("name", {}).get("value", "")
        found.append((role, name))
    return found


class Recorder(recording.Recorder):
    """The private sound server's null sink recorded, noting when each piece arrived (recording.Recorder)."""

    def __init__(self, browser):
        super().__init__(browser.sound.base)
