"""What a real screen reader said: Orca's debug log, read as it grows, and its time stamps."""

import os
import re
import time
from datetime import datetime

from basics import Failure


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
