#!/usr/bin/env python3
"""Each window of the game names the game to the desktop and carries its icon at every size, as drawn.

The real program runs in a virtual X display under openbox; on the main menu, the player set-up, the
betting screen and the race screen (the last two set their icons themselves) the window's properties are
read with xprop, where docks and task bars read them:
- WM_CLASS names the game: its class is the desktop entry's StartupWMClass (packaging/gallopix.desktop.in),
  by which docks put the window under the game's launcher;
- _NET_WM_ICON holds the icon at each size the package installs (16, 32, 48, 64, 128 and 256 px), each
  exactly as drawn for that size (assets/pictures/icon.xpm at 32 px, assets/icons/icon_<size>.xpm at the
  others), never one size scaled to another.
The race screen is closed with Alt+F4, the game left as a player leaves it, and it must end with status 0.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool, openbox or xprop here).
"""

import os
import re
import sys
import time

from harness import (SIZES, Failure, Player, WindowManager, arguments, fresh_folder, missing_status, missing_tools,
                     play_session)

ICON_SIZES = (16, 32, 48, 64, 128, 256)


def drawn_icon(assets, size):
    """The icon of that size as drawn (an XPM of one character a pixel and #RRGGBB colours): its pixels
    as 0xAARRGGBB, row by row."""
    path = os.path.join(assets, "pictures", "icon.xpm") if size == 32 else os.path.join(assets, "icons",
                                                                                        f"icon_{size}.xpm")
    with open(path) as xpm:
        strings = re.findall(r'"([^"]*)"', xpm.read())
    width, height, colours, per_pixel = (int(v) for v in strings[0].split()[:4])
    if (width, height, per_pixel) != (size, size, 1):
        raise Failure(f"{path} is not a {size} x {size} picture of one character a pixel")
    palette = {}
    for entry in strings[1:1 + colours]:
        found = re.fullmatch(r"(.)\s+c\s+#([0-9A-Fa-f]{6})", entry)
        if not found:
            raise Failure(f"{path}: cannot read the colour {entry!r}")
        palette[found.group(1)] = 0xFF000000 | int(found.group(2), 16)
    return [palette[c] for row in strings[1 + colours:1 + colours + height] for c in row]


def startup_class(entry):
    """The StartupWMClass of the desktop entry (None when it has none)."""
    with open(entry) as desktop:
        found = re.search(r"^StartupWMClass=(.*)$", desktop.read(), re.M)
    return found.group(1).strip() if found else None


def window_icons(display, wid):
    """The window's _NET_WM_ICON as xprop reads it: {(width, height): pixels}, in the order given."""
    said = display.run("xprop", "-id", wid, "-len", "4000000", "-notype", "-f", "_NET_WM_ICON", "32c", " $0+",
                       "_NET_WM_ICON")
    if "not found" in said or "no such atom" in said:
        raise Failure(f"the window has no _NET_WM_ICON: {said.strip()}")
    words = [int(v) for v in said.split(None, 1)[1].replace(",", " ").split()]
    icons = {}
    while len(words) >= 2:
        width, height = words[0], words[1]
        icons[(width, height)] = words[2:2 + width * height]
        words = words[2 + width * height:]
    return icons


def window_class(display, wid):
    """The window's WM_CLASS as (instance, class)."""
    said = display.run("xprop", "-id", wid, "WM_CLASS")
    names = re.findall(r'"([^"]*)"', said)
    if len(names) != 2:
        raise Failure(f"the window's WM_CLASS is not an instance and a class: {said.strip()}")
    return tuple(names)


class Identity(Player):
    def __init__(self, display, args):
        self.assets, self.entry = args.assets, args.desktop_entry
        super().__init__(display, args.program, args.cues)

    def check(self, wid, what):
        wanted = startup_class(self.entry)
        if not wanted:
            raise Failure(f"{self.entry} names no StartupWMClass")
        instance, name = window_class(self.display, wid)
        if name != wanted or instance.lower() != wanted.lower():
            raise Failure(f"the {what} has WM_CLASS {instance!r}, {name!r}; the desktop entry's StartupWMClass "
                          f"is {wanted!r}")
        icons = window_icons(self.display, wid)
        sizes = sorted(icons)
        if sizes != [(s, s) for s in ICON_SIZES]:
            raise Failure(f"the {what}'s _NET_WM_ICON has the sizes {sizes}, not {list(ICON_SIZES)}")
        for size in ICON_SIZES:
            shown, drawn = icons[(size, size)], drawn_icon(self.assets, size)
            wrong = sum(a != b for a, b in zip(shown, drawn)) + abs(len(shown) - len(drawn))
            if wrong:
                raise Failure(f"the {what}'s {size} px icon differs from the one drawn in {wrong} of {size * size} "
                              "pixels")
        print(f"ok: the {what} has WM_CLASS {instance!r}, {name!r} and the icon at {', '.join(map(str, ICON_SIZES))} px"
              ", as drawn")

    def play(self):
        d = self.display
        menu_id, menu = self.await_window("main menu", SIZES["menu"])
        self.check(menu_id, "main menu")
        d.press(menu, "menu", "BTGo")
        user_id, user = self.await_window("player set-up", SIZES["set-up"], centred=True)
        self.check(user_id, "player set-up")
        d.press(user, "set-up", "RadioGroup1Item1")  # "1 Player"
        d.fill(user, "set-up", "Edit1", "Ann")
        d.press(user, "set-up", "BtGo")
        bet_id, bet = self.await_window("betting", SIZES["betting"], centred=True)
        self.check(bet_id, "betting screen")
        d.press(bet, "betting", "BtGo")
        run_id, _ = self.await_window("race", SIZES["race"], exclude={bet_id})
        self.check(run_id, "race screen")
        d.activate(run_id, "race screen")
        time.sleep(0.1)
        d.key("alt+F4")  # the window manager's close command
        self.await_gone(run_id, "race screen")
        d.press(bet, "betting", "BTClose")  # Back
        self.await_gone(bet_id, "betting screen")
        d.press(user, "set-up", "BTClose")  # Back
        self.await_gone(user_id, "player set-up")
        d.press(menu, "menu", "BtClose")  # the door
        intro_id, _ = self.await_window("thank-you", SIZES["thank-you"])
        d.activate(intro_id, "thank-you screen")
        d.key("Return")  # Close, which has the focus
        self.expect_end("after Enter on the thank-you screen")


def main():
    args = arguments(__doc__, extra=[
        ("--assets", dict(required=True, help="the assets folder, holding pictures/icon.xpm and icons/")),
        ("--desktop-entry", dict(required=True, help="the desktop entry the package installs (its .in file)"))])
    status = missing_status(missing_tools(("Xvfb", "xdotool", "import", "openbox", "xprop")))
    if status is not None:
        return status
    fresh_folder(args.shots)
    return play_session(args.shots, lambda display, _: Identity(display, args), services=(WindowManager,),
                        numbers=range(200, 215))


if __name__ == "__main__":
    sys.exit(main())
