#!/usr/bin/env bash
# Installs the Debian packages that building and playing Gallopix need, or with --tests also those that
# testing needs, skipping what is there; --windows installs instead what building the game for Windows and
# testing it under Wine need (on Debian 13), and --web what building it for WebAssembly and running its tests
# under Node need (on Debian 13). --list prints the names it would want and installs nothing.
# Usage: setup.sh [--tests | --windows | --web] [--list]
set -euo pipefail

# Building and playing: the compiler and build tools, Qt's base, the cues' reader, the sound client, the font.
play=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev                      # Qt 6 Widgets
  qt6-l10n-tools                              # the translations, made by lrelease as the game builds
  qt6-translations-l10n                       # Qt's own words (a text field's menu) in the player's language
  libsndfile1-dev                             # reading the WAV cues
  libpulse-dev                                # playing them through the desktop's sound server
  fonts-liberation2                           # the screens' small sans serif
)

# Testing: everything the tests drive for real, the fuzz targets, the package and the pictures.
# "@clang@" stands for the version of the clang that is installed, or that the release would install.
tests=(
  git python3 libgtest-dev                    # the rules' tests and the real-window scripts
  qt6-tools-dev                               # Qt's CMake helpers for lupdate: the translations' tests
  xvfb xdotool x11-utils imagemagick openbox  # real-window tests and screenshots
  gnuplot-nox                                 # the README's odds plot (scripts/odds.sh)
  clang libfuzzer-@clang@-dev                 # fuzzing
  pulseaudio-utils sox                        # real-sound tests: pactl, parecord, and measuring recordings
  dbus at-spi2-core python3-pyatspi           # accessibility tests: a private session bus and AT-SPI
  dpkg-dev fakeroot file lintian              # the Debian package and its checks
  diffoscope-minimal                          # what differs between two builds of the same source
  faketime                                    # the second of two builds on another day's clock
  gpg gpg-agent                               # the release's signed sums, checked with a throwaway key
  desktop-file-utils appstream
  g++-i686-linux-gnu qemu-user                # the rules' tests on another processor (x87 arithmetic)
  weston xwayland qt6-wayland                 # the game on a Wayland compositor, native and through XWayland
  orca speech-dispatcher espeak-ng            # a real screen reader, speaking into a private sound server
  speech-dispatcher-espeak-ng                 # its voice: without it speech-dispatcher plays a stand-in message
  locales                                     # a German desktop's locale, made by the German screen-reader test
  libglib2.0-bin dconf-gsettings-backend      # gsettings, which tells programs that the screen reader runs
  dbus-x11                                    # dbus-launch: the bus a program starts where none runs
  pulseaudio pipewire pipewire-pulse wireplumber  # both sound servers desktops run, each a private instance
  mmdebstrap                                  # fresh Debian 12 and 13 roots: the play set-up there, every test on 13
)

# The game for Windows, built on Debian 13 (scripts/windows.sh): the cross compiler, the host's Qt as the
# cross build's tools, what building Qt's and libsndfile's sources needs, and Wine with a private X server
# and sound server to run it in.
windows=(
  g++ cmake ninja-build pkg-config xz-utils file
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools  # x86_64 Windows, posix threads
  qt6-base-dev qt6-base-dev-tools libgl-dev   # the host's Qt: moc, rcc and uic for the cross build
  qt6-tools-dev qt6-l10n-tools                # lrelease, whose .qm files Windows reads as they are
  qt6-translations-l10n                       # Qt's own words, the same files on every system
  libsndfile1-dev                             # the build's own cue synthesiser, run on this machine
  dpkg-dev                                    # apt-get source unpacks Qt's and libsndfile's sources
  googletest                                  # the rules' tests, built with MinGW from source
  fonts-liberation2                           # the screens' font, shipped beside the Windows program
  nsis                                        # makensis, which makes the installer
  osslsigncode openssl                        # Authenticode signatures (a release's key, the tests' own)
  python3 wine wine64 fonts-wine              # the program and its tests under Wine
  xvfb xdotool x11-utils imagemagick          # a real X server for Wine's windows, clicks and pictures
  pulseaudio pulseaudio-utils sox             # a private sound server for Wine's driver, and recordings
  procps                                      # ps, which the tests read their own processes with
  libfaketime                                 # another day's clock for a second build, to compare
)

# The game for WebAssembly, built on Debian 13 (scripts/web.sh): emscripten, the host's Qt as the cross
# build's tools, what building Qt's source needs, the font, Node for the rules' tests, and a real browser
# with a private sound server for the page's tests.
web=(
  g++ cmake ninja-build pkg-config xz-utils file python3
  emscripten nodejs                           # the compiler for WebAssembly, and Node to run the tests
  qt6-base-dev qt6-base-dev-tools libgl-dev   # the host's Qt: moc, rcc and uic for the cross build
  qt6-tools-dev qt6-l10n-tools                # lrelease, whose .qm files the browser build reads as they are
  qt6-translations-l10n                       # Qt's own words, the same files on every system
  libsndfile1-dev                             # the build's own cue synthesiser, run on this machine
  dpkg-dev                                    # apt-get source unpacks Qt's source
  googletest                                  # the rules' tests, built with emscripten from source
  fonts-liberation2                           # the screens' font, packed beside the page
  chromium python3-websocket                  # the page's tests: a real headless browser, over DevTools
  pulseaudio pulseaudio-utils sox imagemagick # a private sound server it plays into, recordings, pictures
  procps                                      # ps, which the tests read their own processes with
  xvfb openbox xdotool x11-utils              # the browser in a real window, keys typed as a keyboard types
  libfaketime                                 # another day's clock for a second build, to compare
)

with_tests=false
with_windows=false
with_web=false
list_only=false
for argument in "$@"; do
  case $argument in
    --tests) with_tests=true ;;
    --windows) with_windows=true ;;
    --web) with_web=true ;;
    --list) list_only=true ;;
    *) echo "usage: setup.sh [--tests | --windows | --web] [--list]" >&2; exit 2 ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  cat >&2 <<TXT
This script installs packages on Debian 12 or 13 (or a relative with Qt 6.4 or later) only.
Elsewhere install: a C++20 compiler, CMake 3.21+, Ninja, Qt 6.4+ (Widgets), libsndfile and libpulse;
then configure with: cmake -S . -B build -DGALLOPIX_BUILD_TESTS=OFF && cmake --build build
TXT
  exit 1
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# The major version of clang: the installed one's, else the one apt would install (empty if unknown).
clang_version() {
  local depends
  if installed clang; then
    depends=$(dpkg-query -W -f='${Depends}' clang)
  else
    depends=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: //p')
  fi
  { grep -o 'clang-[0-9][0-9]*' <<<"$depends" || true; } | head -n 1 | cut -d- -f2
}

release=$( (. /etc/os-release && echo "${PRETTY_NAME:-${NAME:-this system}}") 2>/dev/null || echo "this system")

wanted=("${play[@]}")
if $with_windows; then
  wanted=("${windows[@]}")
elif $with_web; then
  wanted=("${web[@]}")
elif $with_tests; then
  wanted+=("${tests[@]}")
elif ! installed pulseaudio; then
  # A sound server to play on, where the desktop runs no PulseAudio: PipeWire's, as Debian's desktops run
  # it (nothing to install where it is there already). PulseAudio's own brings GStreamer and FFmpeg's
  # codecs with it, 100 MiB more.
  wanted+=(pipewire-pulse wireplumber)
fi

# Versioned names, from what is installed, or once the package lists are read, from what the release has.
resolve() {
  local version name
  version=$(clang_version)
  resolved=()
  for name in "${wanted[@]}"; do
    if [[ $name == *@clang@* ]]; then
      if [ -z "$version" ]; then
        resolved+=("$name")  # left as it is: the check below names it
        continue
      fi
      name=${name//@clang@/$version}
    fi
    resolved+=("$name")
  done
}
resolve

if $list_only; then
  printf '%s\n' "${resolved[@]}"
  exit 0
fi

missing=()
for p in "${resolved[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
$sudo apt-get update -q
resolve
missing=()
for p in "${resolved[@]}"; do
  installed "$p" || missing+=("$p")
done

# Every name must be one the release has: one line naming the first that is not, instead of apt's report.
available=$(apt-cache policy "${missing[@]}" 2>/dev/null |
  awk '/^[^ ].*:$/ { name = substr($0, 1, length($0) - 1) } /^  Candidate: / && $2 != "(none)" { print name }')
for p in "${missing[@]}"; do
  if ! grep -qxF -- "$p" <<<"$available"; then
    echo "setup: the package $p is not in $release" >&2
    exit 1
  fi
done

echo "setup: installing ${missing[*]}"
# Debian's sound-server packages enable their user units for every account: the tests start their own
# private servers and never need them, so with --tests or --windows each unit's state is put back as it was
# (a unit that was not there, or not enabled, stays off), and the desktop keeps the sound server it ran.
# Where systemd itself arrives with the packages (a container), no unit was there before. The play set-up
# keeps them: the sound server it brings is the one the player hears the cues through, and PipeWire's starts
# only by its units.
sound_units=(pulseaudio.service pulseaudio.socket pipewire.service pipewire.socket
             pipewire-pulse.service pipewire-pulse.socket wireplumber.service)
declare -A unit_was=()
if ($with_tests || $with_windows) && command -v systemctl >/dev/null 2>&1; then
  for unit in "${sound_units[@]}"; do
    unit_was[$unit]=$(systemctl --global is-enabled "$unit" 2>/dev/null || true)
  done
fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
if ($with_tests || $with_windows) && command -v systemctl >/dev/null 2>&1; then
  for unit in "${sound_units[@]}"; do
    was=${unit_was[$unit]:-}
    now=$(systemctl --global is-enabled "$unit" 2>/dev/null || true)
    if [ "$now" = enabled ] && [ "$was" != enabled ]; then
      echo "setup: leaving the user unit $unit as it was (${was:-absent}), not enabled"
      $sudo systemctl --global disable --quiet "$unit" || true
    fi
  done
fi
