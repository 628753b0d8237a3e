#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Gallopix need, skipping what is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git python3
  qt6-base-dev qt6-multimedia-dev libgl-dev   # Qt 6 Widgets, Test and Multimedia
  libsndfile1-dev                             # reading the WAV cues
  libpulse-dev                                # playing them through the desktop's sound server
  libgtest-dev                                # the rules' tests
  fonts-liberation2                           # the screens' small sans serif
  xvfb xdotool x11-utils imagemagick openbox  # real-window tests and screenshots
  gnuplot-nox                                 # the README's odds plot (scripts/odds.sh)
  clang libfuzzer-14-dev                      # fuzzing
  pulseaudio-utils sox                        # real-sound tests: pactl, parecord, and measuring recordings
  dbus at-spi2-core python3-pyatspi           # accessibility tests: a private session bus and AT-SPI
  dpkg-dev fakeroot file lintian              # the Debian package and its checks
  desktop-file-utils appstream
  g++-i686-linux-gnu qemu-user                # the rules' tests on another processor (x87 arithmetic)
)

# With --tests, what only the tests use: real compositors, a real screen reader and real sound servers.
if [ "${1:-}" = --tests ]; then
  packages+=(
    weston xwayland qt6-wayland                 # the game on a Wayland compositor, native and through XWayland
    orca speech-dispatcher espeak-ng            # a real screen reader, speaking into a private sound server
    libglib2.0-bin dconf-gsettings-backend      # gsettings, which tells programs that the screen reader runs
    dbus-x11                                    # dbus-launch: the bus a program starts where none runs
    pulseaudio pipewire pipewire-pulse wireplumber  # both sound servers desktops run, each a private instance
  )
elif ! dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q 'install ok installed'; then
  # A sound server to play on, only where the desktop has none.
  packages+=(pulseaudio)
fi

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  cat >&2 <<TXT
This script installs packages on Debian 12 (or a close relative) only.
Elsewhere install: a C++20 compiler, CMake 3.21+, Ninja, Qt 6.4+ (Widgets, Multimedia, Test),
libsndfile, GoogleTest; then configure with: cmake -S . -B build && cmake --build build
TXT
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
# Debian's sound-server packages enable their user units for every account: the tests start their own
# private servers and never need them, so each unit's state is put back as it was (a unit that was not
# there, or not enabled, stays off), and the desktop keeps the sound server it ran.
sound_units=(pulseaudio.service pulseaudio.socket pipewire.service pipewire.socket
             pipewire-pulse.service pipewire-pulse.socket wireplumber.service)
declare -A unit_was
if command -v systemctl >/dev/null 2>&1; then
  for unit in "${sound_units[@]}"; do
    unit_was[$unit]=$(systemctl --global is-enabled "$unit" 2>/dev/null || true)
  done
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
if command -v systemctl >/dev/null 2>&1; then
  for unit in "${sound_units[@]}"; do
    now=$(systemctl --global is-enabled "$unit" 2>/dev/null || true)
    if [ "$now" = enabled ] && [ "${unit_was[$unit]}" != enabled ]; then
      echo "setup: leaving the user unit $unit as it was (${unit_was[$unit]:-absent}), not enabled"
      $sudo systemctl --global disable --quiet "$unit" || true
    fi
  done
fi
