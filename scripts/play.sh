#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the folder that holds its sound cues.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
# A sound server that the set-up has just brought starts by its user units at the next login; in a session
# that runs systemd's user manager it is started now, so that the first game is heard (a no-op where it runs).
if systemctl --user is-enabled --quiet pipewire-pulse.socket 2>/dev/null; then
  systemctl --user start pipewire.socket pipewire-pulse.socket wireplumber.service 2>/dev/null || true
fi

build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGALLOPIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target gallopix cues -j "$(nproc 2>/dev/null || echo 2)"

# The game opens happy.wav, move.wav and victory.wav from the folder it is started in.
cd "$build/cues"
exec ../gallopix
