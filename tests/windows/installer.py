#!/usr/bin/env python3
"""The Windows installer under Wine, as a player and an administrator use it, one case a run, each in a fresh
Wine prefix of its own, stopped by `wineserver -k` on that prefix:

  silent     /S installs every file of the game's folder and nothing more into %LOCALAPPDATA%\\Programs\\Gallopix,
             the Start-menu shortcut (its target, working folder and icon, read through IShellLinkW) and the
             app list's entry (read with `wine reg query`); prints the installer's size, the installed size and
             the time of the install
  shortcut   the game started as its shortcut starts it shows its menu, and a race's jingle is heard at Go
             through a private PulseAudio, from the default cues in the shortcut's working folder
  accent     the same, installed by /S /D= into a folder whose name holds a blank and an accent
  upgrade    an older version's installer (the same script, an older version number and a folder with a file
             more and a file changed), then this one: one app-list entry, this version's files and only those;
             this one again with files and the shortcut removed repairs them
  uninstall  /S uninstalls: no file, shortcut or key of ours is left; the player's own files stay, with the
             folders that hold them; prints the time of the uninstall
  portable   the portable zip holds the game's folder; unpacked into a folder with a blank in its name, the
             game started there as Explorer starts it (in its own folder) shows its menu and plays its jingle
  pages-en, pages-de, pages-fr, pages-es
             the installer's pages in that Windows language, walked by mouse from the welcome to the finish,
             each page's texts read back, a picture of each kept; "Start Gallopix" on the finish page starts
             the game in its folder

Exit status: 0 passed, 1 failed, 77 skipped when a tool is missing (a failure when CI is set).
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winegame import (DESKTOP_H, DESKTOP_W, SOUND_TOOLS, TOOLS, Failure, WineGame,  # noqa: E402
                      missing_status, outcome)

UNINSTALL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
KEY = UNINSTALL + r"\Gallopix"
UNINSTALLER = "uninstall.exe"
PUBLISHER = "Gallopix developers"
SHORTCUT = r"Microsoft\Windows\Start Menu\Programs\Gallopix.lnk"  # under %APPDATA%
ACCENT_FOLDER = "C:\\Jeux de Léa\\Gallopix"
BLUE = (0, 0, 255)  # the main menu's panel
MENU_PANEL = (DESKTOP_W // 2 - 95, DESKTOP_H // 2 - 80)

# The texts of each page that show it is that page and in that language (NSIS's own words, and ours).
PAGES = {
    "en": {"caption": "Gallopix Setup", "welcome": "Welcome to Gallopix Setup", "next": "&Next >",
           "licence": "License Agreement", "agree": "I &Agree", "folder": "Choose Install Location",
           "install": "&Install", "finish": "Completing Gallopix Setup", "start": "&Start Gallopix",
           "done": "&Finish"},
    "de": {"caption": "Installation von Gallopix", "welcome": "Willkommen zur Installation von Gallopix",
           "next": "&Weiter >", "licence": "Lizenzabkommen", "agree": "&Annehmen",
           "folder": "Zielverzeichnis auswählen", "install": "&Installieren",
           "finish": "Die Installation von Gallopix wird abgeschlossen", "start": "Gallopix &starten",
           "done": "&Fertigstellen"},
    "fr": {"caption": "Installation de Gallopix",
           "welcome": "Bienvenue dans le programme d'installation de Gallopix", "next": "&Suivant >",
           "licence": "Licence utilisateur", "agree": "J'a&ccepte", "folder": "Choisissez le dossier d'installation",
           "install": "&Installer", "finish": "Fin de l'installation de Gallopix", "start": "&Lancer Gallopix",
           "done": "&Fermer"},
    "es": {"caption": "Instalación de Gallopix", "welcome": "Bienvenido al Asistente de Instalación de Gallopix",
           "next": "&Siguiente >", "licence": "Acuerdo de licencia", "agree": "A&cepto",
           "folder": "Elegir lugar de instalación", "install": "&Instalar",
           "finish": "Completando el Asistente de Instalación de Gallopix", "start": "&Iniciar Gallopix",
           "done": "&Terminar"},
}
LOCALES = {"en": "en_US.UTF-8", "de": "de_DE.UTF-8", "fr": "fr_FR.UTF-8", "es": "es_ES.UTF-8"}


def folder_files(root):
    """Every file under root, as paths relative to it with '/'."""
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def folder_bytes(root):
    return sum(os.path.getsize(os.path.join(root, f)) for f in folder_files(root))


def mib(size):
    return f"{size / 1048576:.1f} MiB"


class Prefix:
    """A Wine prefix: made by boot(), programs run in it by wine(), ended by close() (`wineserver -k` on it)."""

    def __init__(self, path, env=None):
        self.path = path
        base = dict(env) if env else dict(os.environ)
        if env is None:
            base.pop("DISPLAY", None)  # a silent installer needs no display
        base.update(WINEPREFIX=path, WINEARCH="win64", WINEDLLOVERRIDES="mscoree=d;mshtml=d",
                    WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
        self.env = base

    def boot(self):
        done = subprocess.run(["wineboot", "-i"], env=self.env, capture_output=True, text=True, timeout=180)
        if done.returncode != 0:
            raise Failure(f"wineboot -i failed: {done.stderr.strip()[-500:]}")
        self.wait()

    def wait(self):
        """Until every program of the prefix has ended: the uninstaller goes on in a copy of itself, and the
        installer waits for the old uninstaller."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=300)

    def wine(self, *args, timeout=180):
        return subprocess.run(["wine", *args], env=self.env, capture_output=True, timeout=timeout,
                              encoding="utf-8", errors="replace")

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)

    def expand(self, variable):
        """A Windows environment variable as Windows gives it."""
        return self.wine("cmd", "/c", f"echo %{variable}%").stdout.strip()

    def unix(self, path):
        done = subprocess.run(["winepath", "-u", path], env=self.env, capture_output=True, text=True, timeout=60)
        if done.returncode != 0 or not done.stdout.strip():
            raise Failure(f"winepath -u {path!r} failed: {done.stderr.strip()}")
        return done.stdout.strip()

    def windows(self, path):
        done = subprocess.run(["winepath", "-w", path], env=self.env, capture_output=True, text=True, timeout=60)
        if done.returncode != 0 or not done.stdout.strip():
            raise Failure(f"winepath -w {path!r} failed: {done.stderr.strip()}")
        return done.stdout.strip()

    def reg(self, key):
        """The values of a key as {name: (type, data)}; None when there is no such key."""
        done = self.wine("reg", "query", key)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.splitlines():
            parts = line.strip().split("    ")
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
        return values

    def entries(self):
        """The app list's per-user entries that name Gallopix: {subkey: DisplayName}."""
        done = self.wine("reg", "query", UNINSTALL, "/s")
        found, key = {}, None
        for line in done.stdout.splitlines():
            if line.startswith("HKEY_"):
                key = line.strip()
            elif line.strip().startswith("DisplayName") and "gallopix" in line.lower():
                found[key] = line.split("REG_SZ")[-1].strip()
        return found

    def run_installer(self, installer, *args):
        """Runs an installer (or uninstaller) to its end; gives its time in seconds."""
        began = time.monotonic()
        done = self.wine(installer, *args, timeout=300)
        self.wait()
        took = time.monotonic() - began
        if done.returncode != 0:
            raise Failure(f"{os.path.basename(installer)} {' '.join(args)} ended with {done.returncode}: "
                          f"{done.stderr.strip()[-300:]}")
        return took

    def shortcut(self, wintool):
        """The Start-menu shortcut as IShellLinkW reads it: {target, arguments, working, icon}; None if absent."""
        path = self.expand("APPDATA") + "\\" + SHORTCUT
        if not os.path.exists(self.unix(path)):
            return None
        done = self.wine(wintool, "shortcut", path)
        if done.returncode != 0:
            raise Failure(f"wintool could not read {path}: {done.stderr.strip()}")
        return dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)


def expect(condition, what):
    if not condition:
        raise Failure(what)
    print(f"ok: {what}")


def check_installed(prefix, folder, stage, version, wintool):
    """The install in folder (a Windows path) is the game's folder and the uninstaller, with the shortcut
    and the app list's entry; gives the entry's values."""
    unix = prefix.unix(folder)
    installed, staged = folder_files(unix), folder_files(stage)
    expect(installed == staged | {UNINSTALLER},
           f"{folder} holds the game's {len(staged)} files and the uninstaller, nothing else"
           + (f" (missing {sorted(staged - installed)[:5]}, more {sorted(installed - staged - {UNINSTALLER})[:5]})"
              if installed != staged | {UNINSTALLER} else ""))
    differing = [f for f in sorted(staged) if not filecmp.cmp(os.path.join(stage, f), os.path.join(unix, f), False)]
    expect(not differing, f"each file is the game folder's own{f' (not: {differing[:5]})' if differing else ''}")

    link = prefix.shortcut(wintool)
    expect(link is not None, "the Start menu holds the shortcut Gallopix")
    program = folder + "\\Gallopix.exe"
    print(f"shortcut: {link}")
    expect(link["target"].lower() == program.lower(), f"the shortcut starts {program}")
    expect(link["arguments"] == "", "with no arguments")
    expect(link["working"].lower() == folder.lower(), f"in its folder {folder}, where the default cues are")
    expect(link["icon"].lower() == program.lower() + ",0", "with the program's own icon")

    values = prefix.reg(KEY)
    expect(values is not None, f"the app list's entry {KEY} is there")
    print("app-list entry:")
    for name in sorted(values):
        print(f"  {name} = {values[name][1]} ({values[name][0]})")
    wants = {"DisplayName": ("REG_SZ", "Gallopix"), "DisplayVersion": ("REG_SZ", version),
             "Publisher": ("REG_SZ", PUBLISHER), "DisplayIcon": ("REG_SZ", program + ",0"),
             "InstallLocation": ("REG_SZ", folder),
             "UninstallString": ("REG_SZ", f'"{folder}\\{UNINSTALLER}"'),
             "QuietUninstallString": ("REG_SZ", f'"{folder}\\{UNINSTALLER}" /S'),
             "NoModify": ("REG_DWORD", "0x1"), "NoRepair": ("REG_DWORD", "0x1")}
    for name, want in wants.items():
        got = values.get(name)
        expect(got is not None and got[0] == want[0] and got[1].lower() == want[1].lower(),
               f"{name} is {want[1]}" + (f" (it is {got})" if got is None or got[1].lower() != want[1].lower() else ""))
    size = values.get("EstimatedSize", ("", "0x0"))
    kib = int(size[1], 16) if size[0] == "REG_DWORD" else 0
    real = folder_bytes(stage) / 1024
    expect(abs(kib - real) <= 1, f"EstimatedSize is the game folder's {real:.0f} KiB (it is {kib})")
    return values


# -- the cases ------------------------------------------------------------------------------------------------


def silent(args, work):
    prefix = Prefix(os.path.join(work, "prefix"))
    try:
        prefix.boot()
        took = prefix.run_installer(args.installer, "/S")
        folder = prefix.expand("LOCALAPPDATA") + "\\Programs\\Gallopix"
        check_installed(prefix, folder, args.stage, args.version, args.wintool)
        installed = folder_bytes(prefix.unix(folder))
        print(f"benchmark: the installer {mib(os.path.getsize(args.installer))} (aim: at most 15 MiB), "
              f"installed {mib(installed)}, a silent install under Wine {took:.1f} s")
    finally:
        prefix.close()


def uninstall(args, work):
    prefix = Prefix(os.path.join(work, "prefix"))
    try:
        prefix.boot()
        prefix.run_installer(args.installer, "/S")
        folder = prefix.expand("LOCALAPPDATA") + "\\Programs\\Gallopix"
        unix = prefix.unix(folder)
        # The player's own: a note in the game's folder and a font beside ours.
        own = {"notes.txt": b"Ann owes Bob 50\r\n", "fonts/MyFace.ttf": b"not ours"}
        for name, data in own.items():
            with open(os.path.join(unix, name), "wb") as f:
                f.write(data)
        took = prefix.run_installer(os.path.join(unix, UNINSTALLER), "/S")
        left = folder_files(unix) if os.path.isdir(unix) else set()
        ours = folder_files(args.stage) | {UNINSTALLER}
        expect(not (left & ours), f"no file of ours is left{f' ({sorted(left & ours)[:5]})' if left & ours else ''}")
        expect(left == set(own), f"the player's own files stay: {sorted(left)}")
        for name, data in own.items():
            with open(os.path.join(unix, name), "rb") as f:
                expect(f.read() == data, f"{name} is as the player left it")
        folders = sorted(d for d, _, _ in os.walk(unix))
        expect(folders == [unix, os.path.join(unix, "fonts")],
               f"only the folders that hold them stay ({[os.path.relpath(d, unix) for d in folders]})")
        expect(prefix.shortcut(args.wintool) is None, "the shortcut is gone")
        expect(prefix.reg(KEY) is None, "the app list's entry is gone")
        expect(os.path.isdir(os.path.dirname(unix)), "the Programs folder it was in stays")
        print(f"benchmark: a silent uninstall under Wine {took:.1f} s")
    finally:
        prefix.close()


def make_older(args, work, version):
    """An installer of an older version from the same script: the game's folder with a file more (in a folder
    of its own) and its licence text changed."""
    stage = os.path.join(work, "older", "Gallopix")
    shutil.copytree(args.stage, stage)
    os.makedirs(os.path.join(stage, "extras"))
    with open(os.path.join(stage, "extras", "old-notes.txt"), "w") as f:
        f.write("only in the older version\n")
    with open(os.path.join(stage, "licenses", "Gallopix", "LICENSE.txt"), "a") as f:
        f.write("\nthe older version's copy\n")
    lists = os.path.join(work, "older")
    for command in ([args.cmake, f"-DSTAGE={stage}", f"-DOUT={lists}", "-P", args.lists],
                    [args.makensis, "-V2", f"-DGALLOPIX_VERSION={version}", f"-DGALLOPIX_STAGE={stage}",
                     f"-DGALLOPIX_FILES={lists}", f"-DGALLOPIX_OUTFILE={lists}/older-setup.exe", args.script]):
        done = subprocess.run(command, capture_output=True, text=True, timeout=300)
        if done.returncode != 0:
            raise Failure(f"{os.path.basename(command[0])} failed: {(done.stdout + done.stderr).strip()[-800:]}")
    return os.path.join(lists, "older-setup.exe"), stage


def upgrade(args, work):
    older_version = "0.9.0"
    older, older_stage = make_older(args, work, older_version)
    prefix = Prefix(os.path.join(work, "prefix"))
    try:
        prefix.boot()
        prefix.run_installer(older, "/S")
        folder = prefix.expand("LOCALAPPDATA") + "\\Programs\\Gallopix"
        unix = prefix.unix(folder)
        expect(os.path.exists(os.path.join(unix, "extras", "old-notes.txt")) and
               prefix.reg(KEY)["DisplayVersion"][1] == older_version, f"version {older_version} is installed")

        took = prefix.run_installer(args.installer, "/S")
        entries = prefix.entries()
        expect(len(entries) == 1, f"after the upgrade the app list has one Gallopix entry ({entries})")
        check_installed(prefix, folder, args.stage, args.version, args.wintool)
        expect(not os.path.exists(os.path.join(unix, "extras")), "the older version's own folder is gone")
        print(f"benchmark: an upgrade under Wine {took:.1f} s")

        # The same version again repairs what is broken.
        broken = ["Qt6Gui.dll", "translations/gallopix_de.qm"]
        for name in broken:
            os.remove(os.path.join(unix, name))
        os.remove(prefix.unix(prefix.expand("APPDATA") + "\\" + SHORTCUT))
        with open(os.path.join(unix, "Gallopix.exe"), "r+b") as f:
            f.truncate(1000)
        prefix.run_installer(args.installer, "/S")
        expect(len(prefix.entries()) == 1, "after the same version again the app list still has one entry")
        check_installed(prefix, folder, args.stage, args.version, args.wintool)
        print(f"ok: the same version again repaired {broken}, a damaged Gallopix.exe and the shortcut")
    finally:
        prefix.close()


def jingle_at_go(game, stage, keep, name):
    """Plays up to a race of one player by mouse, at the points the cue test clicks, and listens at Go: the
    jingle, happy.wav, must be heard, found in the recording by the cue test's own measure."""
    import cues
    rec = cues.rec

    def await_screen(what, test):
        game.wait_for(test, what, timeout=30, every=0.1)
        time.sleep(0.3)

    game.click(*cues.MENU_GO)
    await_screen("player set-up screen", lambda f: f.pixel(cues.SETUP[0] + 2, cues.SETUP[1] + 2) != (0, 0, 0))
    game.click(*cues.ONE_PLAYER)
    game.click(*cues.SETUP_GO)
    await_screen("betting screen", lambda f: f.pixel(cues.BETTING[0] + 2, cues.BETTING[1] + 2) != (0, 0, 0))
    game.click(*cues.BET_GO)
    await_screen("race screen", lambda f: f.pixel(*cues.RACE_TRACK) == cues.RACE_RED)
    recorder = rec.Recorder(game.sound.base)
    if not recorder.started():
        raise Failure("the recorder of the sink's monitor got nothing")
    try:
        game.move(*cues.RACE_GO)
        time.sleep(0.5)
        go = time.time()
        game.xdo("click", "1")
        time.sleep(3.0)
    finally:
        samples = recorder.stop()
    rec.write_wav(os.path.join(keep, f"{name}-go.wav"), samples)
    game.picture(os.path.join(keep, f"{name}-race.png"))
    jingle = rec.read_cue(os.path.join(stage, "happy.wav"))
    at = recorder.sample_at(go)
    found, score = rec.find_cue(samples, jingle[cues.SKIP:], max(0, at - rec.samples_of(200)),
                                at + rec.samples_of(1500), cues.OPENING)
    expect(score >= 0.6, f"the jingle is heard at Go (match {score:.2f} at {rec.ms_of(found - cues.SKIP - at):.0f} "
                         f"ms after the click; peak {rec.loudest(samples):.3f})")


def menu_shows(game, keep, name):
    def panel(frame):
        x, y = MENU_PANEL
        return all(frame.pixel(x + dx, y + dy) == BLUE for dx, dy in ((4, 4), (186, 4), (4, 156), (186, 156)))
    game.wait_for(panel, "main menu", timeout=60)
    time.sleep(0.5)
    game.picture(os.path.join(keep, f"{name}-menu.png"))
    print("ok: the game's menu shows")


def from_shortcut(args, work, folder=None):
    """Installs (into folder, when given, by /D=), then starts the game as the shortcut starts it."""
    name = "accent" if folder else "shortcut"
    game = WineGame(args.installer, sound=True, log=os.path.join(args.keep, f"{name}-output.txt"))
    prefix = Prefix(game.prefix)
    try:
        prefix.boot()
        if folder:
            # As an administrator types it: /D= last and unquoted, blanks and all, which only a command
            # line given whole keeps so (wine would quote an argument with a blank).
            prefix.run_installer("cmd", "/c", f"{prefix.windows(args.installer)} /S /D={folder}")
        else:
            prefix.run_installer(args.installer, "/S")
        link = prefix.shortcut(args.wintool)
        expect(link is not None, "the Start menu holds the shortcut Gallopix")
        print(f"shortcut: {link}")
        if folder:
            expect(link["target"] == folder + "\\Gallopix.exe", f"the game is in {folder}")
            expect(os.path.exists(os.path.join(prefix.unix(folder), "happy.wav")), "with its cues")
        game.program = prefix.unix(link["target"])
        # Where Windows starts a program whose shortcut names no working folder: not the game's folder.
        if link["working"]:
            game.work = prefix.unix(link["working"])
        prefix.close()
        game.start()
        menu_shows(game, args.keep, name)
        jingle_at_go(game, args.stage, args.keep, name)
    finally:
        prefix.close()
        game.stop()


def portable(args, work):
    game = WineGame(args.installer, sound=True, log=os.path.join(args.keep, "portable-output.txt"))
    try:
        unpacked = os.path.join(game.folder, "Spiele von Ann")
        with zipfile.ZipFile(args.zip) as archive:
            names = {n for n in archive.namelist() if not n.endswith("/")}
            archive.extractall(unpacked)
        staged = {"Gallopix/" + f for f in folder_files(args.stage)}
        extra = "" if names == staged else f" (missing {sorted(staged - names)[:5]}, more {sorted(names - staged)[:5]})"
        expect(names == staged, f"the zip holds the game's folder Gallopix/, its {len(staged)} files, no more{extra}")
        folder = os.path.join(unpacked, "Gallopix")
        differing = [f for f in sorted(folder_files(args.stage))
                     if not filecmp.cmp(os.path.join(args.stage, f), os.path.join(folder, f), False)]
        expect(not differing, f"each file is the game folder's own{f' (not: {differing[:5]})' if differing else ''}")
        print(f"benchmark: the portable zip {mib(os.path.getsize(args.zip))}")
        game.program = os.path.join(folder, "Gallopix.exe")
        game.work = folder
        game.start()
        menu_shows(game, args.keep, "portable")
        jingle_at_go(game, args.stage, args.keep, "portable")
    finally:
        game.stop()


def windows(game, wintool):
    """The windows of the game's desktop: [(class, (left, top, width, height), text)], top-level ones first."""
    out = os.path.join(game.prefix, "drive_c", "windows.txt")
    if os.path.exists(out):
        os.remove(out)
    subprocess.run(["wine", "explorer", f"/desktop=Gallopix,{DESKTOP_W}x{DESKTOP_H}", wintool, "windows",
                    "C:\\windows.txt"], env=game.env, capture_output=True, timeout=60)
    found = []
    if os.path.exists(out):
        with open(out, encoding="utf-8", errors="replace") as f:
            for line in f:
                kind, _, rest = line.rstrip("\n").partition("=")
                parts = rest.split("|", 2)
                if len(parts) == 3:
                    found.append((parts[0], tuple(int(v) for v in parts[1].split(",")), " ".join(parts[2].split())))
    return found


def await_texts(game, wintool, texts, what, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        seen = windows(game, wintool)
        shown = {text for _, _, text in seen}
        if all(t in shown for t in texts):
            return seen
        if time.monotonic() > deadline:
            raise Failure(f"{what}: no {[t for t in texts if t not in shown]} among {sorted(shown)}")
        time.sleep(0.5)


def press(game, seen, label):
    for kind, (left, top, width, height), text in seen:
        if kind == "Button" and text == label:
            game.click(left + width // 2, top + height // 2)
            return
    raise Failure(f"no button {label!r}")


def pages(args, work, language):
    texts = PAGES[language]
    locale = LOCALES[language]
    game = WineGame(args.installer, env={"LANG": locale, "LC_ALL": locale},
                    log=os.path.join(args.keep, f"pages-{language}-output.txt"))
    try:
        game.start()
        shot = lambda page: game.picture(os.path.join(args.keep, f"pages-{language}-{page}.png"))  # noqa: E731
        seen = await_texts(game, args.wintool, [texts["caption"], texts["welcome"], texts["next"]], "welcome page", 60)
        shot("1-welcome")
        print(f"ok: the welcome page, in {language}")
        press(game, seen, texts["next"])
        seen = await_texts(game, args.wintool, [texts["licence"], texts["agree"]], "licence page")
        shot("2-licence")
        expect(any("GNU GENERAL PUBLIC LICENSE" in t and "Version 3" in t for _, _, t in seen),
               "the licence page shows the GNU GPL version 3"
               + ("" if any("GNU GENERAL" in t for _, _, t in seen) else f" (its windows: {seen})"))
        press(game, seen, texts["agree"])
        seen = await_texts(game, args.wintool, [texts["folder"], texts["install"]], "folder page")
        folder = Prefix(game.prefix, game.env).expand("LOCALAPPDATA") + "\\Programs\\Gallopix"
        expect(any(kind == "Edit" and text.lower() == folder.lower() for kind, _, text in seen),
               f"the folder page proposes {folder}")
        shot("3-folder")
        press(game, seen, texts["install"])
        seen = await_texts(game, args.wintool, [texts["finish"], texts["start"], texts["done"]], "finish page", 120)
        shot("4-finish")
        print(f"ok: the finish page offers {texts['start']!r}")
        press(game, seen, texts["done"])  # with "Start Gallopix" ticked, as it comes
        menu_shows(game, args.keep, f"pages-{language}-5")
    finally:
        game.stop()


CASES = {"silent": silent, "uninstall": uninstall, "upgrade": upgrade, "shortcut": from_shortcut,
         "portable": portable,
         "accent": lambda args, work: from_shortcut(args, work, ACCENT_FOLDER),
         **{f"pages-{language}": (lambda language: lambda args, work: pages(args, work, language))(language)
            for language in PAGES}}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--installer", required=True, help="gallopix-<version>-windows-x64-setup.exe")
    parser.add_argument("--stage", required=True, help="the game's folder the installer was made of")
    parser.add_argument("--zip", required=True, help="gallopix-<version>-windows-x64.zip")
    parser.add_argument("--version", required=True)
    parser.add_argument("--wintool", required=True, help="wintool.exe")
    parser.add_argument("--script", required=True, help="the configured installer script, for an older version")
    parser.add_argument("--lists", required=True, help="installer-files.cmake")
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--makensis", required=True)
    parser.add_argument("--keep", required=True, help="folder for the pictures and the game's output")
    args = parser.parse_args()
    status = missing_status(TOOLS + SOUND_TOOLS + ("winepath", args.makensis))
    if status is not None:
        return status
    for path in (args.installer, args.zip, args.wintool):
        if not os.path.exists(path):
            print(f"FAILED: {path} is missing (cmake --build <build> --target installer)")
            return 1
    os.makedirs(args.keep, exist_ok=True)
    work = tempfile.mkdtemp(prefix=f"gallopix-installer-{args.case}-")
    try:
        return outcome(lambda: CASES[args.case](args, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
