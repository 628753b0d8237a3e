#!/usr/bin/env python3
"""The Debian package: built by CPack, checked, installed with apt, played, and removed again.

1. cpack -G DEB; the desktop entry passes desktop-file-validate, the metainfo appstreamcli validate
   --no-net, the package lintian with no error; it holds the icon at every size, each its own drawing.
   It speaks French, German and Spanish: a translation of the screens for each in the data folder and no
   test pseudo-language, Qt's own translations recommended, and the desktop entry and the metainfo
   translated in each.
2. apt installs the package, the shipped languages' translations alone. Started as the desktop entry
   says, the game shows its full-screen menu; its help boxes are captioned "gallopix", the title the
   program takes from its file name, as in the build folder; Exit, the thank-you screen and Close end it
   with status 0.
3. On a Wayland desktop the launcher runs the game through the X server when there is one, on Wayland
   when there is none, and keeps a platform the player names (seen in the line said when neither answers).
4. Started by name from a terminal in an empty folder, the game runs in its data folder and a whole
   race plays with its cues found: the box that comes up is the win message, not an error box.
5. Started from a folder that holds a cue of the player's own, the game runs in that folder.
6. The package, and whatever apt installed with it, is purged, also when a step fails.

Needs root (apt). Exit status: 0 passed, 1 failed, 77 skipped (a tool missing, or not root; with CI
set, those fail instead).
"""

import argparse
import glob
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import SIZES, Failure, Player, play_session, read_layout  # noqa: E402
from real_window import WholeGame  # noqa: E402

PACKAGE = "gallopix"
LAUNCHER = "/usr/games/gallopix"
DATA_FOLDER = "/usr/share/games/gallopix"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
LANGUAGES = ("fr", "de", "es")
TRANSLATIONS_FOLDER = f"{DATA_FOLDER}/translations"
PSEUDO_LANGUAGE = "en_XA"  # the tests' own, never shipped
QM_MAGIC = bytes.fromhex("3cb86418caef9c95cd211cbf60a1bddd")  # how every lrelease file begins
TOOLS = ("dpkg-deb", "desktop-file-validate", "appstreamcli", "lintian", "apt-get", "Xvfb", "xdotool", "import",
         "compare")


class Interrupted(Exception):
    pass


def run(args, timeout=600, **kwargs):
    """Runs a command, prints what it said, and gives the finished process."""
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    output = (done.stdout + done.stderr).strip()
    print(f"$ {' '.join(args)}" + (f"\n{output}" if output else ""))
    return done


def check(condition, what):
    if not condition:
        raise Failure(what)
    print(f"ok: {what}")


# ------------------------------------------------------------------------------------------------
# 1. The package and its checks


def build_package(cpack, build, work):
    done = run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", work])
    debs = glob.glob(os.path.join(work, f"{PACKAGE}_*.deb"))
    check(done.returncode == 0 and len(debs) == 1, "cpack made one package")
    deb = debs[0]
    print(f"package: {os.path.basename(deb)}, {os.path.getsize(deb)} bytes")
    return deb


def check_package(deb, work):
    root = os.path.join(work, "root")
    run(["dpkg-deb", "-x", deb, root])
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    check("fonts-liberation2" in depends and "libqt6widgets6" in depends,
          "it depends on the screens' font and on the libraries the program links")
    recommends = [name.strip() for name in run(["dpkg-deb", "-f", deb, "Recommends"]).stdout.split(",")]
    check("qt6-wayland" in recommends, "it recommends Qt's Wayland platform plugin, for a desktop with no X server")
    check("qt6-translations-l10n" in recommends, "it recommends Qt's own translations, for the standard buttons")
    desktop = os.path.join(root, "usr/share/applications/gallopix.desktop")
    validated = run(["desktop-file-validate", desktop])
    check(validated.returncode == 0 and not validated.stdout.strip(),
          "desktop-file-validate passes the desktop entry with nothing to say")
    metainfo = glob.glob(os.path.join(root, "usr/share/metainfo/*.metainfo.xml"))
    check(len(metainfo) == 1, "one metainfo file")
    check(run(["appstreamcli", "validate", "--no-net", metainfo[0]]).returncode == 0,
          "appstreamcli validate --no-net passes the metainfo")
    lintian = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", deb])
    check(lintian.returncode == 0 and not any(line.startswith("E:") for line in lintian.stdout.splitlines()),
          "lintian reports no error")
    check(os.access(os.path.join(root, LAUNCHER.lstrip("/")), os.X_OK), f"{LAUNCHER} is there to start")
    for cue in ("happy.wav", "move.wav", "victory.wav"):
        check(os.path.getsize(os.path.join(root, DATA_FOLDER.lstrip("/"), cue)) > 44, f"{cue} is in {DATA_FOLDER}")
    check(os.path.exists(os.path.join(root, "usr/share/man/man6/gallopix.6.gz")), "the manual page is there")
    check_languages(root, desktop, metainfo[0])

    icons = {}
    for size in ICON_SIZES:
        path = os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/gallopix.png")
        with open(path, "rb") as f:
            header = f.read(24)
        width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
        check(header[:8] == b"\x89PNG\r\n\x1a\n" and (width, height) == (size, size), f"a {size} px icon")
        icons[size] = path
    # A larger icon blown up from the 32 px one would equal it scaled up pixel for pixel.
    for size in (64, 128, 256):
        enlarged = os.path.join(work, f"enlarged-{size}.png")
        run(["convert", icons[32], "-scale", f"{size}x{size}", enlarged])
        differ = run(["compare", "-metric", "AE", icons[size], enlarged, "null:"])
        count = float((differ.stderr.strip().split() or ["0"])[0])
        check(count > size * size // 20, f"the {size} px icon is drawn at its size ({count:.0f} pixels differ "
              f"from the 32 px one enlarged)")


def desktop_fields(path):
    """The keys of a desktop entry's one group, localized ones as "Comment[fr]"."""
    with open(path, encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line and not line.startswith("#"))


def check_languages(root, desktop, metainfo):
    """Each shipped language's translation of the screens, and of the desktop entry and the metainfo."""
    for language in LANGUAGES:
        path = os.path.join(root, TRANSLATIONS_FOLDER.lstrip("/"), f"gallopix_{language}.qm")
        try:
            with open(path, "rb") as f:
                head = f.read(len(QM_MAGIC))
        except FileNotFoundError:
            head = None
        check(head == QM_MAGIC, f"{TRANSLATIONS_FOLDER}/gallopix_{language}.qm is a Qt translation"
              + ("" if head == QM_MAGIC else " (missing)" if head is None else f" (it begins {head!r})"))
    pseudo = [os.path.relpath(os.path.join(folder, name), root) for folder, _, names in os.walk(root)
              for name in names if PSEUDO_LANGUAGE.lower() in name.lower().replace("-", "_")]
    check(not pseudo, f"no file of the test pseudo-language {PSEUDO_LANGUAGE} ({pseudo})")

    # The desktop entry: the name stays, the rest is each language's own words; keywords end with ';'.
    fields = desktop_fields(desktop)
    wrong = []
    for language in LANGUAGES:
        for key in ("Name", "GenericName", "Comment", "Keywords"):
            value = fields.get(f"{key}[{language}]", "")
            if key == "Name":
                fine = value == fields["Name"]
            else:
                fine = bool(value) and value != fields[key] and (key != "Keywords" or value.endswith(";"))
            if not fine:
                wrong.append(f"{key}[{language}]={value!r}")
    check(not wrong, f"the desktop entry has Name, GenericName, Comment and Keywords in {', '.join(LANGUAGES)} "
          f"({'; '.join(wrong) or 'all there'})")

    # The metainfo: every translatable text the software centres show, in each language, paragraph for paragraph.
    component = ElementTree.parse(metainfo).getroot()
    lang_key = "{http://www.w3.org/XML/1998/namespace}lang"

    def texts(elements, language):
        return [" ".join((e.text or "").split()) for e in elements if e.get(lang_key) == language]

    places = {"name": component.findall("name"), "summary": component.findall("summary"),
              "description": component.findall("description/p"),
              "release": component.findall("releases/release/description/p")}
    for number, screenshot in enumerate(component.findall("screenshots/screenshot"), 1):
        places[f"screenshot {number}"] = screenshot.findall("caption")
    places["keywords"] = component.findall("keywords/keyword")
    wrong = []
    for language in LANGUAGES:
        for place, elements in places.items():
            english, translated = texts(elements, None), texts(elements, language)
            if place == "name":
                fine = translated == english
            elif place == "keywords":
                fine = bool(translated) and all(translated)
            else:
                fine = len(translated) == len(english) and all(translated) and translated != english
            if not fine:
                wrong.append(f"{place} [{language}]: {translated}" if place == "name" or translated == english
                             else f"{place} [{language}]: {len(translated)} texts for {len(english)}")
    check(not wrong, f"the metainfo has the name, summary, description, release notes, captions and keywords "
          f"in {', '.join(LANGUAGES)} ({'; '.join(wrong) or 'all there'})")
    qt = [(e.get("type"), (e.text or "").strip()) for e in component.findall("translation")]
    check(qt == [("qt", "gallopix")], f"the metainfo names the Qt translation gallopix ({qt})")


# ------------------------------------------------------------------------------------------------
# 2 to 4. The installed game


def desktop_command():
    """The command line and the folder the desktop entry starts the game with."""
    fields = {}
    with open("/usr/share/applications/gallopix.desktop") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            fields.setdefault(key, value)
    return shlex.split(fields["Exec"]), fields.get("Path")


class Installed(Player):
    """The installed game, started by a command line in a folder, like a player would start it."""

    def __init__(self, display, command, folder, remove_folder=True):
        env = dict(display.env, HOME=folder, PATH="/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games")
        super().__init__(display, None, None, command=command, env=env, folder=folder, remove_folder=remove_folder)

    def working_folder(self):
        return os.readlink(f"/proc/{self.process.pid}/cwd")


class FromDesktop(Installed):
    """Menu, the help box and its caption, Exit, thank-you, Close, status 0."""

    def play(self):
        d = self.display
        menu_id, menu = self.await_window("main menu", SIZES["menu"])
        d.press(menu, "menu", "BtAbout")  # the help button
        for which in ("help", "credits"):  # two boxes, one after the other
            box_id, box = self.await_box({menu_id}, timeout=20)
            caption = d.run("xdotool", "getwindowname", box_id).strip()
            check(caption == "gallopix", f"the {which} box is captioned {caption!r}")
            d.point(box[0] + box[2] // 2, box[1] + 5)
            d.key("Return")
            self.await_gone(box_id, f"{which} box")
        d.press(menu, "menu", "BtClose")  # Exit
        self.await_gone(menu_id, "main menu")
        intro_id, intro = self.await_window("thank-you", SIZES["thank-you"], centred=True)
        d.press(intro, "thank-you", "Button2")  # Close
        self.expect_end("after Close")


class FromTerminal(Installed, WholeGame):
    """The real-window test's whole game from an empty folder: the race's box must be the win message, not an
    error box."""

    def await_box(self, known, timeout):
        wid, geometry = super().await_box(known, timeout)
        if len(known) > 1:  # the race is on: the box is the win message, or an error box
            picture = os.path.join(self.display.shots, "race-box.png")
            self.display.window_picture(geometry, picture)
            # The error box shows a stop sign: a patch of strong red that the win message has nowhere.
            red = self.display.run("convert", picture, "-fx", "r > 0.6 && g < 0.3 && b < 0.3 ? 1 : 0",
                                   "-format", "%[fx:mean*w*h]", "info:")
            # ImageMagick 7.1 (Debian 13) prints a line "list" of its own before the figure under -fx.
            red = float(red.split()[-1])
            check(red < 20, f"the race's box is the win message, no error box ({red:.0f} red pixels)")
            check(self.working_folder() == DATA_FOLDER, f"the game runs in {DATA_FOLDER}")
        return wid, geometry


class OwnCues(Installed):
    def play(self):
        self.await_window("main menu", SIZES["menu"])
        check(self.working_folder() == os.path.realpath(self.folder), "with a cue of the player's own in the "
              "folder, the game runs there")


def play_installed(shots):
    def session(name, make):
        folder = os.path.join(shots, name)
        os.makedirs(folder, exist_ok=True)
        print(f"== {name}")
        if play_session(folder, lambda display, _: make(display)) != 0:
            raise Failure(f"{name}: see above and the pictures in {folder}")

    command, path = desktop_command()
    print(f"desktop entry: {command}, folder {path}")
    session("desktop-entry", lambda display: FromDesktop(display, command, path or tempfile.mkdtemp(prefix="home-"),
                                                          remove_folder=not path))
    session("terminal", lambda display: FromTerminal(display, ["gallopix"], tempfile.mkdtemp(prefix="empty-")))

    def own_cues(display):
        folder = tempfile.mkdtemp(prefix="own-cues-")
        shutil.copy(os.path.join(DATA_FOLDER, "move.wav"), folder)
        return OwnCues(display, ["gallopix"], folder)
    session("own-cues", own_cues)


# ------------------------------------------------------------------------------------------------
# Installing and removing


def installed_packages():
    listing = subprocess.run(["dpkg-query", "-W", "-f", "${Package}:${Architecture} ${db:Status-Abbrev}\n"],
                             capture_output=True, text=True, check=True).stdout
    return {line.split()[0] for line in listing.splitlines() if len(line.split()) > 1 and line.split()[1] == "ii"}


APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300", "-o", "Dpkg::Use-Pty=0"]
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")


def launcher_chooses_the_platform():
    """On a Wayland desktop the launcher runs the game through the desktop's X server when there is one,
    on Wayland when there is none, and keeps a platform the player names; the game's one line on a display
    that does not answer shows which it tried."""
    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    cases = (
        ("Wayland and X", dict(base, WAYLAND_DISPLAY="gallopix-none", DISPLAY=":1999"), 'at DISPLAY ":1999"',
         ("Wayland",)),
        ("Wayland alone", dict(base, WAYLAND_DISPLAY="gallopix-none"), 'at WAYLAND_DISPLAY "gallopix-none"',
         ("X server", "DISPLAY is unset")),
        ("Wayland chosen", dict(base, WAYLAND_DISPLAY="gallopix-none", DISPLAY=":1999", QT_QPA_PLATFORM="wayland"),
         'at WAYLAND_DISPLAY "gallopix-none"', ("X server", "DISPLAY is unset")),
    )
    with tempfile.TemporaryDirectory() as folder:
        for name, env, tried, untried in cases:
            done = run([LAUNCHER], cwd=folder, env=dict(env, XDG_RUNTIME_DIR=folder), timeout=60)
            said = [line for line in done.stderr.splitlines() if line.startswith("gallopix:")]
            check(done.returncode == 1 and len(said) == 1 and tried in said[0] and not any(u in said[0] for u in untried),
                  f"{name}: the launcher's game tries {tried} alone ({said})")


def install_and_play(deb, shots):
    before = installed_packages()
    if any(name.split(":")[0] == PACKAGE for name in before):
        raise Failure(f"{PACKAGE} is installed already; remove it first (apt-get purge {PACKAGE})")
    try:
        done = run(APT + ["install", "--no-install-recommends", os.path.abspath(deb)], env=APT_ENV, timeout=900)
        check(done.returncode == 0, "apt installed the package")
        installed = sorted(os.listdir(TRANSLATIONS_FOLDER)) if os.path.isdir(TRANSLATIONS_FOLDER) else []
        check(installed == sorted(f"gallopix_{language}.qm" for language in LANGUAGES),
              f"{TRANSLATIONS_FOLDER} holds the shipped languages alone ({installed})")
        launcher_chooses_the_platform()
        play_installed(shots)
    finally:
        added = sorted(installed_packages() - before)
        if added:
            run(APT + ["purge"] + added, env=APT_ENV, timeout=900)
        left = installed_packages() - before
        check(not left and not os.path.exists(LAUNCHER) and not os.path.exists(DATA_FOLDER),
              f"removed again: {', '.join(added) or 'nothing was installed'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--build", required=True, help="the build folder, with CPackConfig.cmake")
    parser.add_argument("--layout", required=True, help="the build's printer of where each screen's controls stand")
    parser.add_argument("--shots", required=True, help="folder for the pictures of each step")
    args = parser.parse_args()

    in_ci = bool(os.environ.get("CI"))
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing or os.geteuid() != 0:
        why = f"{', '.join(missing)} not installed" if missing else "installing the package needs root"
        print(f"{'FAILED' if in_ci else 'skipped'}: {why} (bash scripts/setup.sh --tests installs the tools)")
        return 1 if in_ci else 77

    # A stop by ctest's time limit or by hand still removes the package.
    def interrupted(signum, _frame):
        raise Interrupted(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGINT, interrupted)

    shutil.rmtree(args.shots, ignore_errors=True)
    os.makedirs(args.shots)
    work = tempfile.mkdtemp(prefix="gallopix-package-")
    try:
        read_layout(os.path.abspath(args.layout))  # the package's program is built from these same tables
        deb = build_package(args.cpack, args.build, work)
        check_package(deb, work)
        install_and_play(deb, args.shots)
    except (Failure, Interrupted, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
