#!/usr/bin/env python3
"""The game's real page in headless Chromium, played as a player plays it. One case a run:

walk           a whole two-player game by mouse and keys at 1024 x 768 (the Windows game test's walk, through
               the page): each screen where its layout table puts it, probed by its pixels; a picture of each
cues           the cues heard through a private PulseAudio: the jingle at Go, hoof beats 800 ms apart, the
               fanfare in place of the winning tick's, Pause's hoof beats cutting the jingle off (the Windows
               cue test's measures)
missing-cue    move.wav missing on the server: one error box at the first tick, the race running on under it
               to its win box, and no second report in the next race
language       the browser's language German gives the German game; a damaged German .qm leaves it English
sizes          an 800 x 600 viewport, 1920 x 1080, and a device pixel ratio of 2: every screen inside the page,
               the menu filling it, the others centred
accessibility  Chromium's accessibility tree of the menu, the set-up and the betting screens

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from browser import (SOUND_TOOLS, TOOLS, Failure, Recorder, close, fresh_pictures, missing_status,  # noqa: E402
                     named_nodes, outcome, recording as rec, websocket_missing)
from page import BLUE, FACE, SILVER, Page, PageWalk, key, screen_of, wine  # noqa: E402

import cues as heard_cues  # noqa: E402  (tests/windows/cues.py: what a recording of two races must hold)

FIRST_SOUND_MS = 300.0  # how much later than its tick the page's first sound, the jingle at Go, may start


def to_race(walk, players=1):
    """From the main menu to a race screen, by mouse: one player betting 10 on horse 1."""
    menu = walk.main_menu()
    walk.click(menu, "BTGo")
    user, _ = walk.screen("set-up", "player set-up", FACE)
    walk.click(user, f"RadioGroup1Item{players}")
    walk.click(user, "BtGo")
    bet, _ = walk.screen("betting", "betting screen", SILVER)
    walk.click(bet, "RadioButton1")
    walk.fill(bet, "Edit1", "10")
    walk.click(bet, "BtGo")
    race, _ = walk.await_race(bet)
    return bet, race


def await_box_time(walk, what, known=(), timeout=60):
    """Waits for a box none of the known ones; gives it and the time it was first seen."""
    deadline = time.monotonic() + timeout
    while True:
        found = [w for w in walk.game.boxes(walk.sizes) if key(w) not in known]
        if found:
            seen = time.time()
            # As it stands once the page has drawn it, moved by its frame if it was placed without one.
            time.sleep(0.2)
            size = (found[-1]["width"], found[-1]["height"])
            now = [w for w in walk.game.boxes(walk.sizes) if key(w) not in known and (w["width"], w["height"]) == size]
            return (now or found)[-1], seen
        if time.monotonic() > deadline:
            raise Failure(f"no {what} within {timeout} s")
        time.sleep(0.02)


def case_walk(args):
    with Page(args.site, args.shots) as page:
        walk = PageWalk(page, args.shots, args.screens)
        try:
            walk.play()
        except Failure:
            walk.picture("failure")
            # What the page said last, where the game may have told why.
            for level, text in page.console[-20:]:
                print(f"page console ({level}): {text}")
            raise


def case_cues(args):
    with Page(args.site, args.shots) as page:
        walk = PageWalk(page, args.shots)
        bet, race = to_race(walk)
        recorder = Recorder(page)
        if not recorder.started():
            raise Failure("the recorder got nothing from the null sink's monitor")
        time.sleep(0.5)
        go = time.time()
        walk.click(race, "BTRun", pause=0)
        _, box_seen = await_box_time(walk, "win box", timeout=90)
        walk.picture("win-box")
        time.sleep(2.5)  # the fanfare plays out, and 2 s of silence after it
        page.key("Return")
        walk.await_no_box("win box")
        walk.click(race, "BTClose")
        bet, _ = walk.screen("betting", "betting screen after the race", SILVER)
        walk.click(bet, "RadioButton1")
        walk.fill(bet, "Edit1", "5")
        walk.click(bet, "BtGo")
        race, _ = walk.await_race(bet)
        go2 = time.time()
        walk.click(race, "BTRun", pause=0)
        time.sleep(0.1)  # Pause a quarter of a second after Go, well inside the jingle
        pause = time.time()
        walk.click(race, "Btpush", pause=0)
        time.sleep(2.0)
        unpause = time.time()
        walk.click(race, "Btpush")
        _, box2_seen = await_box_time(walk, "second win box", timeout=90)
        time.sleep(2.5)
        samples = recorder.stop()
    path = os.path.join(args.shots, "races.wav")
    rec.write_wav(path, samples)
    print(f"kept: {path} ({len(samples) / rec.RATE:.1f} s, peak {rec.loudest(samples):.3f})")
    # A page's first sound also starts the browser's audio output, which on a busy machine takes up to a few
    # hundred milliseconds more than a sound driver's start: the first tick may come that much sooner after
    # the jingle. Every later tick keeps the desktop's 800 ms, to the same 50 ms.
    heard = heard_cues.Heard(samples, recorder, args.site, first_cue_ms=FIRST_SOUND_MS)
    for start, end in rec.stretches(samples):
        print(f"  sound {rec.ms_of(start):.1f}..{rec.ms_of(end):.1f} ms")
    heard_cues.first_race(None, heard, go, box_seen)
    heard_cues.paused_race(heard, go2, pause, unpause, box2_seen)


def case_missing_cue(args):
    with Page(args.site, args.shots, without=("move.wav",)) as page:
        walk = PageWalk(page, args.shots)
        bet, race = to_race(walk)
        go = time.time()
        walk.click(race, "BTRun")
        error, seen = await_box_time(walk, "error box", timeout=10)
        if seen - go > 3.0:
            raise Failure(f"the first box came {seen - go:.1f} s after Go, not at the first tick")
        walk.centred(error, "error box")
        walk.picture("error-box")
        start = walk.positions(page.grab(), race)
        time.sleep(1.7)  # two ticks under the box
        if walk.positions(page.grab(), race) == start:
            raise Failure("the race stopped under the error box")
        win, _ = await_box_time(walk, "win box over the error box", known=(key(error),), timeout=90)
        walk.centred(win, "win box over the error box")
        shown = page.boxes(walk.sizes)
        if key(error) not in [key(w) for w in shown]:
            raise Failure("the error box went away as the race ended")
        top = max(shown, key=lambda w: w["z"])
        if key(top) != key(win) or top["blocked"]:
            raise Failure(f"the win box does not stand over the error box, ready for its OK: the boxes {shown}")
        walk.picture("both-boxes")
        print(f"ok: the error box {error['width']}x{error['height']} {seen - go:.1f} s after Go; the race ran on "
              f"under it to the win box {win['width']}x{win['height']}")
        if error["width"] <= win["width"]:
            raise Failure(f"the first box of the race is {error['width']} pixels wide, no wider than the win box: "
                          "not the error box")
        page.key("Return")
        time.sleep(0.5)
        page.key("Return")
        walk.await_no_box("win box and error box")
        walk.click(race, "BTClose")
        bet, _ = walk.screen("betting", "betting screen after the race", SILVER)
        walk.click(bet, "RadioButton1")
        walk.fill(bet, "Edit1", "5")
        walk.click(bet, "BtGo")
        race, _ = walk.await_race(bet)
        walk.click(race, "BTRun")
        box, _ = await_box_time(walk, "second race's box", timeout=90)
        if (box["width"], box["height"]) != (win["width"], win["height"]):
            raise Failure(f"the next race showed a box of {box['width']}x{box['height']}, not the win box: "
                          "move.wav was reported twice in one run")
        print("ok: the next race ends with the win box alone: move.wav reported once a run")


def set_up_picture(site, keep, languages, damaged=()):
    """The set-up screen's pixels, with the browser's languages given."""
    with Page(site, keep, languages=languages, damaged=damaged) as page:
        walk = PageWalk(page, keep)
        menu = walk.main_menu()
        walk.click(menu, "BTGo")
        user, frame = walk.screen("set-up", "player set-up", FACE)
        page.picture(os.path.join(keep, f"set-up-{languages[0]}{'-damaged' if damaged else ''}.png"), user.rect())
        said = page.evaluate("navigator.languages")
        return wine.pixels(frame, user.rect()), said


def case_language(args):
    english, _ = set_up_picture(args.site, args.shots, ("en-US", "en"))
    german, said = set_up_picture(args.site, args.shots, ("de-DE", "de"))
    if said[:1] != ["de-DE"]:
        raise Failure(f"the browser's languages are {said}, not German")
    differing = sum(a != b for a, b in zip(english, german))
    if differing < 200:
        raise Failure(f"with the browser's language German the set-up screen differs from the English one in "
                      f"{differing} pixels: it is not German")
    print(f"ok: with navigator.languages {said} the set-up screen is German ({differing} pixels unlike English)")
    german_qm = [os.path.relpath(os.path.join(folder, name), args.site) for folder, _, names in os.walk(args.site)
                 for name in names if name == "gallopix_de.qm"]
    if not german_qm:
        raise Failure(f"the folder {args.site} holds no gallopix_de.qm")
    damaged, _ = set_up_picture(args.site, args.shots, ("de-DE", "de"), damaged=german_qm)
    differing = sum(a != b for a, b in zip(english, damaged))
    if differing:
        raise Failure(f"with a damaged gallopix_de.qm the set-up screen differs from the English one in "
                      f"{differing} pixels")
    print("ok: with a damaged gallopix_de.qm the German browser's game is English")


def inside(window, size, what):
    left, top, width, height = window["left"], window["top"], window["width"], window["height"]
    if left < 0 or top < 0 or left + width > size[0] or top + height > size[1]:
        raise Failure(f"the {what} at {left},{top} size {width}x{height} is cut off by the {size[0]}x{size[1]} page")


def case_sizes(args):
    for size, scale in (((800, 600), 1), ((1920, 1080), 1), ((1024, 768), 2)):
        name = f"{size[0]}x{size[1]}{'@2' if scale == 2 else ''}"
        with Page(args.site, args.shots, size=size, scale=scale) as page:
            window = page.await_window("main menu", size, timeout=90)
            frame = page.grab()
            if (frame.width, frame.height) != (size[0] * scale, size[1] * scale):
                raise Failure(f"{name}: the picture is {frame.width}x{frame.height}")
            left, top = round(size[0] / 2 - 95), round(size[1] / 2 - 80)
            for x, y in ((left + 4, top + 4), (left + 186, top + 156)):
                if not close(frame.pixel(x * scale, y * scale), BLUE):
                    raise Failure(f"{name}: the menu's panel is not blue at {x},{y}: {frame.pixel(x * scale, y * scale)}")
            page.picture(os.path.join(args.shots, f"menu-{name}.png"))
            menu = screen_of("menu", window)
            page.click(*menu.point("BTGo"))
            user = page.await_window("player set-up", wine.LAYOUT["set-up"]["size"])
            inside(user, size, "player set-up")
            screen = screen_of("set-up", user)
            frame = page.grab()
            for control in ("BtGo", "BTClose", "Edit4"):
                x, y, w, h = screen.area(control)
                corner = frame.pixel(x * scale, (y + h // 2) * scale)
                if close(corner, FACE):
                    raise Failure(f"{name}: the set-up screen's {control} has no edge at {x},{y + h // 2}")
            page.picture(os.path.join(args.shots, f"set-up-{name}.png"))
            page.click(*screen.point("RadioGroup1Item1"))
            page.click(*screen.point("BtGo"))
            bet = page.await_window("betting screen", wine.LAYOUT["betting"]["size"])
            inside(bet, size, "betting screen")
            page.picture(os.path.join(args.shots, f"betting-{name}.png"))
            print(f"ok: {name}: the menu fills the page, the set-up and betting screens stand centred inside it")


# What the desktop's screen reader reads of each screen's controls (their accessible names). Qt's layer in the
# page makes a button a <button> holding its name, which Chromium's tree reads as the desktop does; a group
# box a <div> holding its name as text. Radio buttons and text fields become <input> elements, which the
# layer gives no accessible name: those the test reports, beside what the desktop reads, and requires only
# that they are there, one for each control.
PLAYER = "<i>Ann</i>"  # a name a player may type, which must stay text in the page
NAMED = {
    "menu": [("button", "Go! To Gallopix"), ("button", "Help,About"), ("button", "Exit")],
    "set-up": [("button", "Go"), ("button", "Back")],
    "betting": [("button", "Go"), ("button", "Back")],
}
UNNAMED = {  # role, how many, what the desktop reads
    "set-up": [("radio", 4, "1 Player ... 4 Player"), ("textbox", 4, "the labels' texts: Name 1 ... Name 4")],
    "betting": [("radio", 20, "Horse1, 1 - 38 ..."), ("textbox", 4, f"{PLAYER}'s bet ...")],
}
ROLES = {"radio": ("radio", "RadioButton"), "textbox": ("textbox", "TextField"), "button": ("button",)}


def tree_of(page, what):
    nodes = named_nodes(page.accessibility_tree())
    print(f"{what}: the accessibility tree holds")
    for role, name in nodes:
        if role not in ("none", "generic", "InlineTextBox", "LineBreak"):
            print(f"  {role}: {name!r}")
    return nodes


def holds(nodes, screen, what):
    missing = [f"{role} {name!r}" for role, name in NAMED[screen]
               if not any(r in ROLES[role] and n == name for r, n in nodes)]
    if missing:
        raise Failure(f"{what}: the accessibility tree holds no {', '.join(missing)}")
    for role, least, desktop in UNNAMED.get(screen, ()):
        found = [n for r, n in nodes if r in ROLES[role]]
        if len(found) < least:
            raise Failure(f"{what}: the accessibility tree holds {len(found)} {role} elements, not {least}")
        print(f"  {what}: {len(found)} {role} elements named {sorted(set(found))}; the desktop reads {desktop}")


def case_accessibility(args):
    with Page(args.site, args.shots) as page:
        walk = PageWalk(page, args.shots)
        menu = walk.main_menu()
        before = tree_of(page, "the menu, before a screen reader asks")
        if ("button", "Enable Screen Reader") not in before:
            raise Failure("the menu offers a screen reader no button to turn Qt's accessibility on")
        page.enable_screen_reader()
        time.sleep(0.5)
        holds(tree_of(page, "the menu"), "menu", "the menu")
        walk.click(menu, "BTGo")
        user, _ = walk.screen("set-up", "player set-up", FACE)
        walk.click(user, "RadioGroup1Item2")
        walk.fill(user, "Edit1", PLAYER)
        time.sleep(0.3)
        holds(tree_of(page, "the set-up screen"), "set-up", "the set-up screen")
        walk.click(user, "BtGo")
        walk.screen("betting", "betting screen", SILVER)
        time.sleep(0.3)
        nodes = tree_of(page, "the betting screen")
        holds(nodes, "betting", "the betting screen")
        markup = page.count(".qt-window-a11y-container i")
        if markup:
            raise Failure(f"the player's name {PLAYER!r} became markup in the page: {markup} <i> elements")
        if not any(PLAYER in name for _, name in nodes):
            raise Failure(f"the accessibility tree does not hold the player's name {PLAYER!r} as text")
        print(f"ok: the buttons by the desktop's names; the player's name {PLAYER!r} stays text")


CASES = {"walk": case_walk, "cues": case_cues, "missing-cue": case_missing_cue, "language": case_language,
         "sizes": case_sizes, "accessibility": case_accessibility}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--site", required=True, help="the folder to publish: index.html, the game, its cues")
    parser.add_argument("--layout", required=True, help="the program that prints where each screen's controls stand")
    parser.add_argument("--shots", required=True, help="folder for the pictures and recordings")
    parser.add_argument("--screens", help="folder for a picture of each screen alone")
    args = parser.parse_args()
    tools = TOOLS + (SOUND_TOOLS if args.case == "cues" else ())
    status = missing_status(tools) or websocket_missing()
    if status is not None:
        return status
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        in_ci = bool(os.environ.get("CI"))
        print(f"{'FAILED' if in_ci else 'skipped'}: no page in {args.site}")
        return 1 if in_ci else 77
    wine.read_layout(os.path.abspath(args.layout))
    fresh_pictures(args.shots)
    if args.screens:
        os.makedirs(args.screens, exist_ok=True)
    return outcome(lambda: CASES[args.case](args), f"; pictures in {args.shots}")


if __name__ == "__main__":
    sys.exit(main())
