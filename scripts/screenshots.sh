#!/usr/bin/env bash
# Makes the README's pictures from the real program: plays it in a virtual display and keeps each screen.
#
#   bash scripts/screenshots.sh [--build DIR] [--out DIR]
#   bash scripts/screenshots.sh --windows DIR [--out DIR]
#
# --build DIR  a build folder already configured, used as it is (for one made on another release or in a
#              root of its own): no set-up and no configuring, only its gallopix, layout printer and cues
#              brought up to date.
#              Without it: the tools installed, and build/ (or $GALLOPIX_BUILD) configured and built.
# --out DIR    where the pictures go (docs/screenshots unless given). The betting and race screens of
#              each translation go into a folder of its language (fr/, de/, es/).
# --windows DIR  instead, the Windows program of the Windows build folder DIR (the windows preset's, built),
#              played under Wine where Wine is installed (the Windows build's root): every screen into
#              windows/ of the pictures' folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

given=""
out="$top/docs/screenshots"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) given=$(cd "$2" && pwd); shift 2 ;;
    --out) out=$2; shift 2 ;;
    --windows) windows=$(cd "$2" && pwd); shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--out DIR] | --windows DIR [--out DIR]" >&2; exit 2 ;;
  esac
done

if [ -n "${windows:-}" ]; then
  # The Windows program under Wine: the whole game of the windows.game test, each screen kept alone.
  export LANG=C.UTF-8
  unset LANGUAGE LC_ALL LC_MESSAGES
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  python3 "$top/tests/windows/game.py" --program "$windows/Gallopix.exe" --layout "$windows/host-tools/layout" \
    --cues "$windows/cues" --shots "$work/steps" --screens "$work/screens"
  mkdir -p "$out/windows"
  convert "$work/screens/main-menu.png" -resize 50% "$out/windows/main-menu.png"
  for screen in help credits player-set-up player-set-up-two-players betting refused-stake race race-paused \
                race-won betting-settled thank-you; do
    cp "$work/screens/$screen.png" "$out/windows/$screen.png"
  done
  echo "pictures in $out/windows"
  exit 0
fi

if [ -n "$given" ]; then
  build=$given
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "$build is not a configured build folder" >&2
    exit 2
  fi
else
  bash "$top/scripts/setup.sh" --tests  # Xvfb, openbox, xdotool and ImageMagick
  build="${GALLOPIX_BUILD:-$top/build}"  # the build folder, build/ unless given
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target gallopix layout cues -j "$(nproc 2>/dev/null || echo 2)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
python3 "$top/tests/e2e/real_window.py" --program "$build/gallopix" --layout "$build/tools/layout/layout" \
  --cues "$build/cues" --shots "$work/steps" --windows "$work/windows"
# The betting screen with one player and with four.
python3 "$top/tests/e2e/absent_boxes.py" --program "$build/gallopix" --layout "$build/tools/layout/layout" \
  --cues "$build/cues" --shots "$work/absent-steps" --windows "$work/windows"

mkdir -p "$out"
# The full-screen menu at half size; the other screens as they are.
convert "$work/windows/main-menu.png" -resize 50% "$out/main-menu.png"
for screen in player-set-up betting betting-1-player betting-4-players race race-won thank-you; do
  cp "$work/windows/$screen.png" "$out/$screen.png"
done
# The same game on a French, a German and a Spanish desktop.
for language in fr de es; do
  LANGUAGE=$language python3 "$top/tests/e2e/real_window.py" --program "$build/gallopix" \
    --layout "$build/tools/layout/layout" --cues "$build/cues" --shots "$work/$language-steps" \
    --windows "$work/$language"
  mkdir -p "$out/$language"
  for screen in betting race race-won; do
    cp "$work/$language/$screen.png" "$out/$language/$screen.png"
  done
done
echo "pictures in $out"
