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
accessibility  what a screen reader gets of the menu, the set-up and the betting screens (Chromium's
               accessibility tree, against the desktop readers' table), the race's notices and the paused race

Exit status: 0 passed, 1 failed, 77 skipped (a tool missing and CI unset).
"""

import argparse
import json
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from browser import (SOUND_TOOLS, TOOLS, Failure, Recorder, close, fresh_pictures, missing_status,  # noqa: E402
                     outcome, recording as rec, websocket_missing)
from page import ALL, BLUE, FACE, SILVER, Page, PageWalk, key, screen_of, wine  # noqa: E402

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


# What a screen reader gets of a screen in the page, against what the desktop's readers get (the readers'
# table, tests/support/readers/screens.json): every element the table lists for the screen's state, with its
# name, its description and whether it can be used, and no other element a reader stops at. Qt's layer in the
# page gives each control an element of its own, by the role of its control: the roles below are Chromium's
# for those elements (a label is a read-only text area there). The elements stand side by side in their
# window's container, not nested as the controls are.
READERS = os.path.join(HERE, "..", "support", "readers", "screens.json")
PAGE_ROLES = {"Client": ("group",), "Grouping": ("group",), "Button": ("button",), "RadioButton": ("radio",),
              "EditableText": ("textbox",), "StaticText": ("textbox",), "Graphic": ("image", "img")}
READ_ROLES = {role for roles in PAGE_ROLES.values() for role in roles}
PLAYER = "<i>Ann</i>"  # a name a player may type, which must stay text in the page
SECOND = "Bob"
PLACEHOLDER = re.compile(r"\{(\w+)\}")

# The readers' elements of the topmost window that no window blocks: the page's container of them.
A11Y_CONTAINER = """(() => %s('.qt-window').filter(w => w.isConnected && getComputedStyle(w).display !== 'none'
      && !w.classList.contains('blocked'))
    .sort((a, b) => (Number(getComputedStyle(b).zIndex) || 0) - (Number(getComputedStyle(a).zIndex) || 0))
    .map(w => w.querySelector('.qt-window-a11y-container'))[0])()""" % ALL


def readers_table(screen):
    with open(READERS, encoding="utf-8") as table:
        return next(s for s in json.load(table)["screens"] if s["screen"] == screen)["elements"]


def ax_value(node, field):
    return (node.get(field) or {}).get("value", "")


def window_elements(page, what):
    """The elements a reader walks in the top window, as Chromium's accessibility tree reads them."""
    found = page.call("Runtime.evaluate", expression=A11Y_CONTAINER)["result"]
    if "objectId" not in found:
        raise Failure(f"{what}: the page has no readers' container in its top window")
    page.call("Accessibility.enable")
    nodes = page.call("Accessibility.queryAXTree", objectId=found["objectId"])["nodes"]
    elements = []
    for node in nodes:
        role = ax_value(node, "role")
        if node.get("ignored") or role not in READ_ROLES:
            continue
        props = {p["name"]: p.get("value", {}).get("value") for p in node.get("properties", ())}
        elements.append({"role": role, "name": ax_value(node, "name"), "description": ax_value(node, "description"),
                         "value": ax_value(node, "value"), "disabled": bool(props.get("disabled"))})
    print(f"{what}: {len(elements)} elements")
    for e in elements:
        print(f"  {e['role']}: {e['name']!r}" + (f" ({e['description']!r})" if e["description"] else "")
              + (f" = {e['value']!r}" if e["value"] and e["role"] == "textbox" else "")
              + (" disabled" if e["disabled"] else ""))
    return elements


def pattern(template, bound):
    """A text of the table as a pattern: its known {words} filled in, the others to be read from the page."""
    parts, last = [], 0
    for word in PLACEHOLDER.finditer(template):
        parts.append(re.escape(template[last:word.start()]))
        name = word.group(1)
        parts.append(re.escape(str(bound[name])) if name in bound else f"(?P<{name}>.+)")
        last = word.end()
    parts.append(re.escape(template[last:]))
    return "".join(parts)


def unknown(template, bound):
    return sum(1 for w in PLACEHOLDER.finditer(template) if w.group(1) not in bound)


def holds(page, screen, state, what):
    """The top window's elements are the table's for the screen in this state: each listed element once, by
    its role, name, description and state, and nothing else a reader stops at. The words the test does not
    know (odds, money) are read from the first text that holds them and must then be the same everywhere."""
    elements = window_elements(page, what)
    bound = dict(state)
    pending = list(readers_table(screen))
    while pending:
        # The element with the fewest words still unknown first, the most of its text known among those.
        pending.sort(key=lambda e: (unknown(e["name"], bound) + unknown(e.get("description", ""), bound),
                                    -len(PLACEHOLDER.sub("", e["name"]))))
        want = pending.pop(0)
        enabled = want["enabled"]
        if isinstance(enabled, str):
            enabled = bound[enabled.strip("{}")]
        name, description = pattern(want["name"], bound), pattern(want.get("description", ""), bound)
        for element in elements:
            named = re.fullmatch(name, element["name"])
            described = re.fullmatch(description, element["description"])
            if (element["role"] in PAGE_ROLES[want["role"]] and named and described
                    and element["disabled"] != enabled):
                bound.update(named.groupdict())
                bound.update(described.groupdict())
                elements.remove(element)
                break
        else:
            known = {word: value for word, value in bound.items() if isinstance(value, str)}
            shown = {field: PLACEHOLDER.sub(lambda w: known.get(w.group(1), w.group(0)), want.get(field, ""))
                     for field in ("name", "description")}
            raise Failure(f"{what}: no {'/'.join(PAGE_ROLES[want['role']])} element for {want['path']} named "
                          f"{shown['name']!r}, described {shown['description']!r}, "
                          f"{'enabled' if enabled else 'disabled'}")
    if elements:
        raise Failure(f"{what}: elements the desktop's readers do not get: "
                      + ", ".join(f"{e['role']} {e['name']!r}" for e in elements))
    print(f"ok: {what}: the desktop's {len(readers_table(screen))} elements, by role, name, description and state")
    return bound


def field_values(page, name, what):
    """What the text boxes of this name hold (a label is one too, holding its name)."""
    return [e["value"] for e in window_elements(page, what) if e["role"] == "textbox" and e["name"] == name]


# What the top window's live region for polite notices holds.
SAID = """(() => { const c = %s; const r = c && c.querySelector('.qt-window-a11y-announcement-polite');
    return r ? r.textContent : null; })()""" % A11Y_CONTAINER


def await_said(page, said, what, timeout=20):
    """Waits for the page to say a notice like this; gives what it said."""
    deadline = time.monotonic() + timeout
    heard = None
    while time.monotonic() < deadline:
        heard = page.evaluate(SAID)
        if heard and said.fullmatch(heard):
            return heard
        time.sleep(0.05)
    raise Failure(f"{what}: the page's notices hold {heard!r}, nothing like {said.pattern!r}, within {timeout} s")


def case_accessibility(args):
    with Page(args.site, args.shots) as page:
        walk = PageWalk(page, args.shots)
        menu = walk.main_menu()
        if not page.enable_screen_reader():
            raise Failure("the menu offers a screen reader no button to turn Qt's accessibility on")
        time.sleep(0.5)
        holds(page, "menu", {}, "the menu")
        walk.click(menu, "BTGo")
        user, _ = walk.screen("set-up", "player set-up", FACE)
        time.sleep(0.3)
        closed = {f"playing{n}": False for n in range(1, 5)}
        holds(page, "set-up", {**closed, "chosen": False}, "the set-up screen as it opens")
        walk.click(user, "RadioGroup1Item2")
        walk.fill(user, "Edit1", PLAYER)
        walk.fill(user, "Edit2", SECOND)
        time.sleep(0.3)
        holds(page, "set-up", {**closed, "playing1": True, "playing2": True, "chosen": True},
              "the set-up screen with two players")
        typed = field_values(page, "Player 1", "the set-up screen's first field")
        if PLAYER not in typed:
            raise Failure(f"the first player's field reads none of {typed} in the page, not {PLAYER!r}")
        walk.click(user, "BtGo")
        bet, _ = walk.screen("betting", "betting screen", SILVER)
        time.sleep(0.3)
        players = {"player1": PLAYER, "player2": SECOND, "player3": "NoName3", "player4": "NoName4"}
        playing = {"playing1": True, "playing2": True, "playing3": False, "playing4": False}
        bound = holds(page, "betting", {**players, **playing, "back": "Back"}, "the betting screen")
        odds = [bound[f"odds{h}"] for h in range(1, 6)]
        if not all(o.isdigit() for o in odds):
            raise Failure(f"the betting screen's odds read {odds} in the page")
        markup = page.count(".qt-window-a11y-container i")
        if markup:
            raise Failure(f"the player's name {PLAYER!r} became markup in the page: {markup} <i> elements")
        print(f"ok: the odds {odds} and the money as the labels show them; the player's name {PLAYER!r} stays text")
        # The race, as the notices say it, wherever the focus is: the window's polite live region.
        walk.click(bet, "RadioButton1")
        walk.fill(bet, "Edit1", "10")
        walk.click(bet, "RadioButton6")
        walk.fill(bet, "Edit2", "10")
        walk.click(bet, "BtGo")
        race, _ = walk.await_race(bet)
        walk.click(race, "BTRun")
        said = await_said(page, re.compile(r"Horses? [0-9, and]+ leads?, .+"), "the race's first leader")
        walk.click(race, "Btpush")
        await_said(page, re.compile(re.escape("Race paused. Un Pause")), "the race paused")
        time.sleep(0.3)
        holds(page, "race-paused", {}, "the paused race")  # Go hidden, the track's lines and post given no one
        page.picture(os.path.join(args.shots, "race-paused.png"))  # the notices' text is nowhere to be seen
        print(f"ok: the race said {said!r}, then that it paused")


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
