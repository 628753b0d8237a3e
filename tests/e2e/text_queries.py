#!/usr/bin/env python3
"""Every text query a screen reader, a braille driver or a test tool may send, on every text field, answers at once.

Through the real accessibility bus (pyatspi, in a private D-Bus session, under openbox in a virtual X
display), each of the four name fields of the set-up screen and the four stake fields of the betting screen
is given texts from empty to long (set through the bus, as an assistive tool edits). For each, at every
offset from -1 to one past the end and for every boundary (character, word, sentence, line; start and
end), the text at, before and after the offset is asked for: each answer must come within the time limit,
be the field's own text between the offsets it gives, and match the plain rules of pieces (a word runs to
the start of the next one; at the end of the text a character is empty, a word or line the last one).
The text and its attribute runs must reach the last character. A query that hangs the game fails here.

Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing; with CI set, a missing tool fails).
"""

import sys
import time

import screen_reader
from harness import SIZES, Failure, run_test

DISPLAYS = range(170, 190)
LIMIT = 1.0  # seconds any one query may take (a frozen game never answers)

NAMES = ["", "B", "Bo", "Bob", "NoName1", "Ann & Bo", "  two  words  ", "Dr. Who? Yes! Fine.", "x" * 60]
STAKES = ["", "0", "8", "80", "123", "2147483647", "99999999999"]


def piece_starts(text, boundary):
    n = len(text)
    if boundary == "char":
        return list(range(n))
    starts = [0] if n else []
    for i in range(1, n):
        if text[i].isspace() or not text[i - 1].isspace():
            continue
        if boundary == "word":
            starts.append(i)
        elif boundary == "sentence":
            before = text[:i].rstrip()
            if before and before[-1] in ".!?":
                starts.append(i)
    return starts


def piece_at(text, offset, boundary):
    n = len(text)
    if offset < 0:
        return 0, 0
    if offset > n:
        return n, n
    if offset == n:
        if boundary == "char" or n == 0:
            return n, n
        offset = n - 1
    starts = piece_starts(text, boundary)
    start = max(s for s in starts if s <= offset)
    later = [s for s in starts if s > offset]
    return start, later[0] if later else n


def piece_before(text, offset, boundary):
    if offset < 0 or offset > len(text):
        return piece_at(text, offset, boundary)
    start, _ = piece_at(text, offset, boundary)
    return (0, 0) if start == 0 else piece_at(text, start - 1, boundary)


def piece_after(text, offset, boundary):
    n = len(text)
    if offset < 0:
        return 0, 0
    if offset >= n:
        return n, n
    _, end = piece_at(text, offset, boundary)
    return (n, n) if end >= n else piece_at(text, end, boundary)


class Asker(screen_reader.Reader):
    """Drives the game to its text fields and asks each every text query."""

    def timed(self, what, call, *args):
        started = time.monotonic()
        try:
            answer = call(*args)
        except Exception as error:
            raise Failure(f"{what}: no answer ({error})")
        took = time.monotonic() - started
        if took > LIMIT:
            raise Failure(f"{what}: answered after {took:.2f} s")
        self.slowest = max(self.slowest, took)
        self.queries += 1
        return answer

    def ask_all(self, field, label, texts):
        pyatspi = screen_reader.pyatspi
        boundaries = {
            "char": [pyatspi.TEXT_BOUNDARY_CHAR],
            "word": [pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_WORD_END],
            "sentence": [pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_SENTENCE_END],
            "line": [pyatspi.TEXT_BOUNDARY_LINE_START, pyatspi.TEXT_BOUNDARY_LINE_END],
        }
        queries = [("at", "getTextAtOffset", piece_at), ("before", "getTextBeforeOffset", piece_before),
                   ("after", "getTextAfterOffset", piece_after)]
        for text in texts:
            self.timed(f"{label}: set {text!r}", field.queryEditableText().setTextContents, text)
            reading = field.queryText()
            n = self.timed(f"{label}: characterCount", lambda: reading.characterCount)
            whole = self.timed(f"{label}: getText", reading.getText, 0, -1)
            if n != len(text) or whole != text:
                raise Failure(f"{label} holding {text!r} reads {whole!r} ({n} characters)")
            for offset in range(0, n + 1):
                _, start, end = self.timed(f"{label} {text!r}: attribute run at {offset}",
                                           reading.getAttributeRun, offset, False)
                if n and offset < n and not (start <= offset < end and end == n):
                    raise Failure(f"{label} {text!r}: the attribute run at {offset} is {start}..{end}, "
                                  f"which stops short of the last character")
            for name, kinds in boundaries.items():
                for kind in kinds:
                    for where, call, rule in queries:
                        for offset in range(-1, n + 2):
                            what = f"{label} {text!r}: {name} {where} {offset} ({kind})"
                            got, start, end = self.timed(what, getattr(reading, call), offset, kind)
                            want = rule(text, offset, name)
                            if (start, end) != want or got != text[want[0]:want[1]]:
                                raise Failure(f"{what}: {got!r} {start}..{end}, not "
                                              f"{text[want[0]:want[1]]!r} {want[0]}..{want[1]}")

    def play(self):
        self.slowest = 0.0
        self.queries = 0
        self.await_window("main menu", SIZES["menu"])
        self.main_menu()
        self.display.key("Return")
        self.await_window("player set-up", SIZES["set-up"], centred=True)
        user = self.active_window((screen_reader.pyatspi.ROLE_PANEL, "Number Player"))
        for player in range(1, 5):
            field = self.find(user, screen_reader.pyatspi.ROLE_TEXT, name=f"Player {player}")
            self.ask_all(field, f"name field {player}", NAMES)
            self.timed("name set", field.queryEditableText().setTextContents, f"P{player}")
        print(f"ok: the four name fields answered every query")

        self.tab_to(screen_reader.pyatspi.ROLE_RADIO_BUTTON, "1 Player")
        self.display.key("space")
        self.tab_to(screen_reader.pyatspi.ROLE_PUSH_BUTTON, "Go")
        self.display.key("Return")
        self.await_window("betting", SIZES["betting"], centred=True)
        bet = self.active_window((screen_reader.pyatspi.ROLE_PANEL, "P1"))
        stakes = [o for o in self.walk(bet)
                  if screen_reader.role(o) == screen_reader.pyatspi.ROLE_TEXT and o.name.endswith("'s bet")]
        if len(stakes) != 4:
            raise Failure(f"the betting screen holds {len(stakes)} stake fields")
        for field in stakes:
            self.ask_all(field, f"stake field {field.name!r}", STAKES)
        print(f"ok: {self.queries} queries on eight fields, the slowest answered in {self.slowest * 1000:.1f} ms")


if __name__ == "__main__":
    sys.exit(run_test(__doc__, screen_reader.TOOLS, reader=True, services=screen_reader.SERVICES, numbers=DISPLAYS,
                      make_player=lambda display, args, _: Asker(display, args.program, args.cues)))
