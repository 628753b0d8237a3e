#!/usr/bin/env python3
"""The game's cues under Wine, heard: the real program in a Windows desktop on a private display, Wine's
PulseAudio driver playing into a private PulseAudio with a null sink, whose monitor is recorded.

One game, two races by mouse:
- the first: the jingle sounds whole at Go; the hoof beats follow it, one at every race tick, 800 ms apart,
  each whole; the fanfare sounds whole at the tick that finds the winner, in place of that tick's hoof beats,
  as the win box shows; after it, silence.
- the second: Go, and Pause pressed a quarter of a second later: the hoof beats of Pause cut the jingle off
  (what is left of it is silent), and no tick sounds while the race is paused; Un Pause sounds them again, the
  ticks go on 800 ms apart, and the fanfare ends the race.
A second game, started in a folder holding every cue but move.wav: the first tick shows one error box (the
system's own reason inside the game's line, read back as the box copies it with Ctrl+C, and kept as a
picture), and the race runs on under it to its win
box; the jingle and the fanfare still sound, and nothing else. The next race of the same run shows no error
box again: a cue that cannot be opened is reported once per file per run.

The recordings and pictures are kept in --keep. Exit status: 0 passed, 1 failed, 77 skipped when a tool
is missing (a failure when CI is set).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import recording as rec  # noqa: E402
from winegame import DESKTOP_H, DESKTOP_W, SOUND_TOOLS, TOOLS, Failure, WineGame, missing_status, outcome  # noqa: E402

TICK_MS = 800.0
ON_TIME_MS = 50.0   # how far a tick's cue may stray from 800 ms after the one before (PulseAudio's 10 ms steps)
# The run's first cue, the jingle, also loads the system's sound driver, and may start that much later, so the
# first tick after it may come as much sooner.
FIRST_CUE_MS = 100.0
# The winning tick first opens, starts and closes its hoof beats, then opens the fanfare, the longest cue: the
# fanfare may start that much later than a tick's hoof beats (17 to 32 ms later, measured).
WINNING_TICK_MS = 80.0
SKIP = rec.samples_of(10)  # the monitor may miss the first sink step of a new stream: matched from 10 ms on
OPENING = rec.samples_of(150)
ACTIVE_CAPTION, INACTIVE_CAPTION, FRAME = (50, 150, 250), (128, 128, 128), (245, 245, 245)
RACE_RED = (128, 0, 0)
WIN_BOX_WIDEST = 200  # the win box says a few words; an error box's line is far wider
# The game's line for a cue it cannot open, around Windows' own reason for a missing file.
EXPECTED_ERROR = ('Cannot open the sound "move.wav": Cannot find the specified file. Make sure the path and '
                  'filename are correct.')


def centred(size):
    """Where a window of this client size stands: the game centres its screens and Wine draws them with
    no frame of their own."""
    return (DESKTOP_W - size[0]) // 2, (DESKTOP_H - size[1]) // 2


SETUP, BETTING, RACE = centred((231, 217)), centred((427, 321)), centred((427, 321))
# Points of the controls, from the screens' layout tables: the menu's Go, the set-up screen's "1 Player"
# and Go, the betting screen's Go, the race screen's Go (where Pause then stands) and Back.
MENU_GO = (DESKTOP_W // 2 - 95 + 31 + 65, DESKTOP_H // 2 - 80 + 16 + 25)
ONE_PLAYER = (SETUP[0] + 14 + 8 + 8, SETUP[1] + 8 + 16 + 8)
SETUP_GO = (SETUP[0] + 40 + 37, SETUP[1] + 184 + 12)
BET_GO = (BETTING[0] + 136 + 37, BETTING[1] + 280 + 12)
RACE_GO = (RACE[0] + 176 + 37, RACE[1] + 284 + 12)
RACE_BACK = (RACE[0] + 176 + 37, RACE[1] + 285 + 12)
RACE_TRACK = (RACE[0] + 8 + 100, RACE[1] + 8 + 40)  # the track between two lanes' rails


def boxes(frame):
    """The boxes on the display, as (left, top, width, active): a caption's first row, found down the
    display's middle column (every box is centred on it), the frame's colour just above it."""
    found = []
    x = DESKTOP_W // 2
    for y in range(150, DESKTOP_H - 150):
        colour = frame.pixel(x, y)
        if colour not in (ACTIVE_CAPTION, INACTIVE_CAPTION) or frame.pixel(x, y - 1) != FRAME:
            continue
        left, right = x, x
        while left > 0 and frame.pixel(left - 1, y) == colour:
            left -= 1
        while right < DESKTOP_W - 1 and frame.pixel(right + 1, y) == colour:
            right += 1
        if right - left >= 60:
            found.append((left, y, right - left + 1, colour == ACTIVE_CAPTION))
    return found


class Session:
    """One game under Wine with its sound recorded, and the times of the player's clicks."""

    def __init__(self, program, cues, keep, name, clipboard=None):
        self.game = WineGame(program, cues=cues, sound=True, log=os.path.join(keep, f"{name}-output.txt"))
        self.clipboard = clipboard
        self.keep, self.name = keep, name
        self.recorder = None
        self.samples = None

    def __enter__(self):
        self.game.start()
        return self

    def __exit__(self, kind, *_):
        if kind is not None and self.game.running():
            self.picture("failed")  # what the display showed when the test failed
        if self.recorder and self.samples is None:
            self.recorder.stop()
        self.game.stop()

    def picture(self, what):
        self.game.picture(os.path.join(self.keep, f"{self.name}-{what}.png"))

    def await_screen(self, what, test, timeout=30.0):
        self.game.wait_for(test, what, timeout=timeout, every=0.1)
        time.sleep(0.3)  # let it paint

    def to_race(self):
        """From the menu to a race screen of one player, by mouse."""
        g = self.game
        self.await_screen("main menu", lambda f: f.pixel(*MENU_GO) != (0, 0, 0), timeout=60)
        g.click(*MENU_GO)
        self.await_screen("player set-up screen", lambda f: f.pixel(SETUP[0] + 2, SETUP[1] + 2) != (0, 0, 0))
        g.click(*ONE_PLAYER)
        g.click(*SETUP_GO)
        self.await_screen("betting screen", lambda f: f.pixel(BETTING[0] + 2, BETTING[1] + 2) != (0, 0, 0))
        self.another_race()

    def another_race(self):
        """From the betting screen to a new race screen."""
        self.game.click(*BET_GO)
        self.await_screen("race screen", lambda f: f.pixel(*RACE_TRACK) == RACE_RED)

    def back_to_betting(self):
        self.game.click(*RACE_BACK)
        self.await_screen("betting screen", lambda f: f.pixel(*RACE_TRACK) != RACE_RED)

    def record(self):
        self.recorder = rec.Recorder(self.game.sound.base)
        if not self.recorder.started():
            raise Failure("the recorder of the sink's monitor got nothing")

    def press_go(self, again_after=None):
        """Presses Go (and, after again_after seconds, the button in its place: Pause); gives the wall-clock
        times of the presses."""
        g = self.game
        g.move(*RACE_GO)
        time.sleep(0.5)
        times = [time.time()]
        g.xdo("click", "1")
        if again_after is not None:
            time.sleep(again_after)
            times.append(time.time())
            g.xdo("click", "1")
        return times

    def press_again(self):
        """Presses the button under the pointer (Pause or Un Pause); gives when."""
        when = time.time()
        self.game.xdo("click", "1")
        return when

    def await_box(self, known=(), timeout=40.0):
        """Waits for a box that is none of the known ones (by their left and top); gives it and when it was seen."""
        def new(frame):
            fresh = [b for b in boxes(frame) if b[:2] not in [k[:2] for k in known]]
            return fresh[0] if fresh else None
        box = self.game.wait_for(new, "box", timeout=timeout, every=0.05)
        return box, time.time()

    def box_text(self):
        """The text of the box that has the focus, as it copies it to Windows' clipboard (Ctrl+C), the lines
        of its text joined with blanks."""
        self.game.key("ctrl+c")
        time.sleep(0.3)
        done = subprocess.run(["wine", self.clipboard], env=self.game.env, capture_output=True, timeout=60)
        if done.returncode != 0:
            raise Failure(f"no text on the clipboard after Ctrl+C on the box (status {done.returncode})")
        return " ".join(done.stdout.decode("utf-8", errors="replace").split())

    def stop_recording(self):
        self.samples = self.recorder.stop()
        path = os.path.join(self.keep, f"{self.name}.wav")
        rec.write_wav(path, self.samples)
        print(f"kept: {path} ({len(self.samples) / rec.RATE:.1f} s, peak {rec.loudest(self.samples):.3f})")
        return self.samples


class Heard:
    """What one recording holds, measured against the cues."""

    def __init__(self, samples, recorder, cue_folder, first_cue_ms=FIRST_CUE_MS):
        self.samples, self.recorder = samples, recorder
        self.first_cue_ms = first_cue_ms  # how much later than its tick the run's first cue may start
        self.cues = {name: rec.read_cue(os.path.join(cue_folder, name + ".wav")) for name in ("happy", "move", "victory")}
        self.lengths = {name: rec.audible_length(cue) for name, cue in self.cues.items()}

    def at(self, when):
        return self.recorder.sample_at(when)

    def find(self, name, start, end):
        """Where cue name starts in [start, end) and how well its opening matches there."""
        at, score = rec.find_cue(self.samples, self.cues[name][SKIP:], start + SKIP, end + SKIP, OPENING)
        return at - SKIP, score

    def expect(self, name, start, end, what):
        at, score = self.find(name, start, end)
        if score < 0.6:
            raise Failure(f"{what}: no {name}.wav between {rec.ms_of(start):.0f} and {rec.ms_of(end):.0f} ms of the "
                          f"recording (best match {score:.2f} at {rec.ms_of(at):.0f} ms)")
        return at, score

    def whole(self, name, at, until, what):
        """The cue sounds for at least 90% of its audible length, or of the time until the next cue cut it."""
        length = min(self.lengths[name], until - at) if until else self.lengths[name]
        sounded = rec.sounded_length(self.samples, self.cues[name], at, length)
        step = rec.samples_of(10)
        if sounded < (length - length % step) * 9 // 10 - step:
            raise Failure(f"{what}: {name}.wav sounds {rec.ms_of(sounded):.0f} ms of {rec.ms_of(length):.0f} ms")
        return sounded

    def silent(self, start, end, what):
        peak = rec.loudest(self.samples, start, end)
        if peak > rec.AUDIBLE:
            loud = next(i for i in range(start, end) if abs(self.samples[i]) > rec.AUDIBLE)
            raise Failure(f"{what}: sound (peak {peak:.3f}) at {rec.ms_of(loud):.0f} ms, "
                          f"{rec.ms_of(loud - start):.0f} ms into a stretch that should be silent")

    def ticks(self, start_at, what, first_cue=False):
        """The race's ticks from the cue at start_at: hoof beats, each 800 ms after the one before, until the
        fanfare, 800 ms after the last of them. Gives the hoof beats' onsets and the fanfare's. The first
        interval may be first_cue_ms short when the cue at start_at was the run's first."""
        beats, previous = [], start_at
        tick = rec.samples_of(TICK_MS)
        window = rec.samples_of(self.first_cue_ms + 100)
        while True:
            near = previous + tick
            move_at, move_score = self.find("move", near - window, near + window)
            win_at, win_score = self.find("victory", near - window, near + window)
            if max(move_score, win_score) < 0.6:
                later, score = self.find("victory", near, near + rec.samples_of(2000))
                where = (f"; the fanfare {rec.ms_of(later - near):.0f} ms later" if score >= 0.6 else "")
                raise Failure(f"{what}: tick {len(beats) + 1}, about {rec.ms_of(near):.0f} ms, sounds neither hoof "
                              f"beats nor the fanfare (best matches {move_score:.2f}, {win_score:.2f}){where}")
            at, name = (win_at, "victory") if win_score > move_score else (move_at, "move")
            interval = rec.ms_of(at - previous)
            print(f"  {name}.wav at {rec.ms_of(at):.1f} ms ({interval:.1f} ms after the cue before; match "
                  f"{max(move_score, win_score):.3f})")
            allowed = self.first_cue_ms if first_cue and not beats else ON_TIME_MS
            late = WINNING_TICK_MS if name == "victory" else 0.0
            if not -allowed <= interval - TICK_MS <= allowed + late:
                raise Failure(f"{what}: {name}.wav of tick {len(beats) + 1} starts {interval:.0f} ms after the cue "
                              f"before it, not {TICK_MS:.0f} ms")
            if name == "victory":
                if not beats:
                    raise Failure(f"{what}: the fanfare at the first tick; this race should run longer")
                return beats, at
            # The winning tick plays its hoof beats, then opens the fanfare, which cuts them off: where the
            # opening takes a while (Wine on a busy machine), the hoof beats sound first, and the fanfare
            # follows within the same tick, well before the next one would be due. The fanfare is looked for
            # up to the end of the next tick's window too: one on time at the next tick matches best there,
            # where only a part of its opening would fall inside a search that ended before it.
            fanfare_at, fanfare_score = self.find("victory", at + rec.samples_of(20), at + tick + window)
            if fanfare_score >= 0.6 and fanfare_at < at + tick - rec.samples_of(ON_TIME_MS):
                print(f"  victory.wav at {rec.ms_of(fanfare_at):.1f} ms, {rec.ms_of(fanfare_at - at):.1f} ms into the "
                      f"winning tick, after its hoof beats (match {fanfare_score:.3f})")
                self.whole("move", at, fanfare_at, f"{what}, the winning tick's hoof beats")
                if not beats:
                    raise Failure(f"{what}: the fanfare at the first tick; this race should run longer")
                return beats, fanfare_at
            self.whole("move", at, None, f"{what}, tick {len(beats) + 1}")
            beats.append(at)
            previous = at
            if len(beats) > 40:
                raise Failure(f"{what}: no fanfare after 40 ticks")


def first_race(session, heard, go, box_seen):
    """Go, the ticks and the win, heard."""
    what = "first race"
    start = heard.at(go)
    happy_at, score = heard.expect("happy", start, start + rec.samples_of(1500), f"{what}, Go")
    onset = heard.recorder.time_of(happy_at)
    print(f"ok: the jingle at Go: {(onset - go) * 1000:.0f} ms after the click (match {score:.3f})")
    heard.whole("happy", happy_at, happy_at + rec.samples_of(TICK_MS), f"{what}, the jingle")
    beats, win_at = heard.ticks(happy_at, what, first_cue=True)
    intervals = [rec.ms_of(b - a) for a, b in zip([happy_at] + beats, beats + [win_at])]
    print(f"ok: {len(beats)} hoof beats, each whole, then the fanfare; intervals {min(intervals):.1f}..."
          f"{max(intervals):.1f} ms")
    heard.whole("victory", win_at, None, f"{what}, the fanfare")
    # The winning tick plays its hoof beats and the fanfare at once: the fanfare cuts them off before
    # they sound, so its opening is the fanfare alone.
    _, alone = rec.find_cue(heard.samples, heard.cues["victory"][SKIP:], win_at + SKIP - 4, win_at + SKIP + 5,
                            rec.samples_of(200))
    if alone < 0.99:
        raise Failure(f"{what}: the fanfare's opening matches it only {alone:.3f}: the winning tick's hoof beats "
                      "sound under it")
    shown = box_seen - heard.recorder.time_of(win_at)
    if not -0.1 <= shown <= 1.5:
        raise Failure(f"{what}: the win box was seen {shown * 1000:.0f} ms after the fanfare's onset")
    print(f"ok: the fanfare whole at the win (its opening alone, match {alone:.3f}), the win box seen "
          f"{shown * 1000:.0f} ms after its onset")
    end = win_at + heard.lengths["victory"] + rec.samples_of(20)
    heard.silent(end, end + rec.samples_of(2000), f"{what}, after the fanfare")
    print("ok: silence for 2 s after the fanfare")


def paused_race(heard, go, pause, unpause, box_seen):
    """Go, Pause at once, Un Pause later, the ticks and the win, heard."""
    what = "second race"
    start = heard.at(go)
    happy_at, _ = heard.expect("happy", start, start + rec.samples_of(1500), f"{what}, Go")
    near = happy_at + rec.samples_of((pause - go) * 1000)
    move_at, _ = heard.expect("move", near - rec.samples_of(100), near + rec.samples_of(600), f"{what}, Pause")
    into = rec.ms_of(move_at - happy_at)
    if into >= rec.ms_of(heard.lengths["happy"]) - 50:
        raise Failure(f"{what}: Pause's hoof beats start {into:.0f} ms after the jingle, not into it")
    heard.whole("happy", happy_at, move_at, f"{what}, the jingle until Pause")
    heard.whole("move", move_at, None, f"{what}, Pause")
    after = move_at + heard.lengths["move"] + rec.samples_of(20)
    heard.silent(after, max(after, happy_at + heard.lengths["happy"]), f"{what}, the rest of the jingle after Pause")
    print(f"ok: Pause's hoof beats cut the jingle off {into:.0f} ms into it; the rest of the jingle is silent")
    resumed = heard.at(unpause)
    heard.silent(after, resumed, f"{what}, paused")
    print(f"ok: no tick sounds in the {rec.ms_of(resumed - after):.0f} ms paused")
    unpause_at, _ = heard.expect("move", resumed - rec.samples_of(50), resumed + rec.samples_of(1000), f"{what}, Un Pause")
    beats, win_at = heard.ticks(unpause_at, what)
    heard.whole("victory", win_at, None, f"{what}, the fanfare")
    shown = box_seen - heard.recorder.time_of(win_at)
    if not -0.1 <= shown <= 1.5:
        raise Failure(f"{what}: the win box was seen {shown * 1000:.0f} ms after the fanfare's onset")
    print(f"ok: Un Pause's hoof beats, {len(beats)} ticks 800 ms apart, the fanfare whole at the win")


def heard_race(session, cue_folder):
    """The first game: two races, recorded; gives the win box's width, to tell the error box from it."""
    session.to_race()
    session.record()
    go = session.press_go()[0]
    win_box, box_seen = session.await_box()
    session.picture("win-box")
    shown = boxes(session.game.grab())
    if len(shown) != 1 or win_box[2] > WIN_BOX_WIDEST:
        raise Failure(f"the first race shows the boxes {shown} (left, top, width, active), not the win box alone")
    time.sleep(2.5)  # the fanfare plays out, and 2 s of silence after it
    session.game.key("Return")
    session.back_to_betting()
    session.another_race()
    go2, pause = session.press_go(again_after=0.25)
    time.sleep(2.0)
    unpause = session.press_again()
    _, box2_seen = session.await_box()
    time.sleep(2.5)  # the recorder gets the last of the fanfare
    samples = session.stop_recording()
    heard = Heard(samples, session.recorder, cue_folder)
    for start, end in rec.stretches(samples):
        print(f"  sound {rec.ms_of(start):.1f}..{rec.ms_of(end):.1f} ms")
    first_race(session, heard, go, box_seen)
    paused_race(heard, go2, pause, unpause, box2_seen)
    return win_box[2]


def missing_cue(program, cue_folder, keep, win_width, clipboard):
    """The second game, without move.wav: one error box, the race running on under it, and no second box."""
    folder = tempfile.mkdtemp(prefix="gallopix-cues-")
    try:
        for cue in ("happy.wav", "victory.wav"):
            shutil.copy(os.path.join(cue_folder, cue), folder)
        with Session(program, folder, keep, "missing-move", clipboard) as session:
            session.to_race()
            session.record()
            go = session.press_go()[0]
            error, _ = session.await_box()
            if error[2] <= win_width:
                raise Failure(f"the first box of the race is {error[2]} pixels wide, no wider than the win box: "
                              "not the error box")
            session.picture("error-box")
            said = session.box_text()
            if EXPECTED_ERROR not in said:
                raise Failure(f"the error box says {said!r}, not {EXPECTED_ERROR!r}")
            print(f"ok: the error box at the first tick, {error[2]} pixels wide, says: {EXPECTED_ERROR}")
            # The race runs on under the report: the win box comes up over it, the error box still there.
            win, _ = session.await_box(known=[error])
            if win[2] != win_width:
                raise Failure(f"a second box {win[2]} pixels wide came up, not the win box ({win_width})")
            now = boxes(session.game.grab())
            if len(now) != 2 or error[:2] not in [b[:2] for b in now]:
                raise Failure(f"the error box went away as the race ended: boxes {now}")
            session.picture("both-boxes")
            print("ok: the race ran on under the error box to its win box")
            time.sleep(2.5)
            session.game.key("Return")  # the win box, on top
            session.game.wait_for(lambda f: len(boxes(f)) == 1, "the error box alone", timeout=10)
            session.game.key("Return")  # the error box
            session.game.wait_for(lambda f: not boxes(f), "no box", timeout=10)
            session.back_to_betting()
            session.another_race()
            session.press_go()
            box, _ = session.await_box()
            if box[2] != win_width:
                raise Failure(f"the next race showed a box {box[2]} pixels wide, not the win box: move.wav "
                              "was reported twice in one run")
            session.picture("second-race-win-box")
            print("ok: the next race of the run ends with the win box alone: move.wav reported once")
            time.sleep(2.5)
            samples = session.stop_recording()
        heard = Heard(samples, session.recorder, cue_folder)
        start = heard.at(go)
        happy_at, _ = heard.expect("happy", start, start + rec.samples_of(1500), "without move.wav, Go")
        found = rec.stretches(samples, gap_ms=100)
        if len(found) != 4:
            raise Failure(f"without move.wav the two races sound {len(found)} stretches, not jingle and fanfare "
                          f"twice: {[(round(rec.ms_of(s)), round(rec.ms_of(e))) for s, e in found]}")
        for (start, end), name in zip(found, ("happy", "victory", "happy", "victory")):
            at, score = heard.expect(name, start - rec.samples_of(30), start + rec.samples_of(30),
                                     f"without move.wav, the sound at {rec.ms_of(start):.0f} ms")
            heard.whole(name, at, None, f"without move.wav, {name}.wav at {rec.ms_of(at):.0f} ms")
        print("ok: without move.wav the jingle and the fanfare sound whole, and nothing else")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the game's Gallopix.exe")
    parser.add_argument("--cues", required=True, help="folder holding happy.wav, move.wav, victory.wav")
    parser.add_argument("--keep", required=True, help="folder for the recordings and pictures")
    parser.add_argument("--clipboard", required=True, help="clipboard_text.exe, which prints Windows' clipboard")
    args = parser.parse_args()
    status = missing_status(TOOLS + SOUND_TOOLS)
    if status is not None:
        return status
    os.makedirs(args.keep, exist_ok=True)

    def checks():
        with Session(args.program, args.cues, args.keep, "races") as session:
            win_width = heard_race(session, args.cues)
        missing_cue(args.program, args.cues, args.keep, win_width, args.clipboard)
    return outcome(checks)


if __name__ == "__main__":
    sys.exit(main())
