#!/usr/bin/env bash
# Plays the newcomer: a fresh minimal root of a Debian release, the project copied in, and the README's play
# command run once there. Without a display the game must end at its one-line no-display message; with
# --window it starts on a private Xvfb, and the time from the command to the game's first window is printed.
# Either way it prints what the set-up installed, and fails if a tool that only the tests need came with it.
# Needs root and mmdebstrap. Usage: try-play.sh SUITE [--window]   (SUITE: bookworm, trixie)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/debian-root.sh"
suite=${1:?usage: try-play.sh SUITE [--window]}
window=false
[ "${2:-}" = --window ] && window=true

root="${GALLOPIX_ROOTS:-/var/tmp/gallopix-roots}/play-$suite"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  remove_root "$root"
}
trap cleanup EXIT

started=$SECONDS
make_root "$suite" "$root"
copy_source "$top" "$root"
enter_root "$root"
made=$((SECONDS - started))
packages_before=$(root_packages "$root")
kib_before=$(root_kib "$root")
release=$(. "$root/etc/os-release" && echo "$PRETTY_NAME")
echo "try-play: a fresh minimal root of $release ($packages_before packages) in ${made}s"

log="$root/play.log"
status=0
started=$SECONDS
if $window; then
  display=:$((200 + RANDOM % 200))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  in_root "$root" env DISPLAY="$display" bash /src/gallopix/scripts/play.sh >"$log" 2>&1 &
  game=$!
  until DISPLAY=$display xdotool search --onlyvisible --name . >/dev/null 2>&1; do
    kill -0 "$game" 2>/dev/null || { tail -n 20 "$log"; echo "try-play: the play command ended before a window"; exit 1; }
    sleep 0.2
  done
  echo "try-play: the game's first window $((SECONDS - started))s after the play command"
  kill "$game"
else
  in_root "$root" bash /src/gallopix/scripts/play.sh >"$log" 2>&1 || status=$?
  said=$(tail -n 1 "$log")
  if [ "$status" -ne 1 ] || [[ $said != "gallopix: no display found "* ]]; then
    tail -n 30 "$log"
    echo "try-play: the play command did not reach the game's no-display message (status $status)"
    exit 1
  fi
  echo "try-play: the play command reached the game in $((SECONDS - started))s: $said"
fi

packages=$(( $(root_packages "$root") - packages_before ))
mib=$(( ($(root_kib "$root") - kib_before) / 1024 ))
echo "try-play: the play set-up installed $packages packages, $mib MiB"

# None of what only the tests need: the test set-up's own names, less what the play set-up's packages need.
play_list=$(in_root "$root" bash /src/gallopix/scripts/setup.sh --list | sort)
test_only=$(comm -13 <(echo "$play_list") <(in_root "$root" bash /src/gallopix/scripts/setup.sh --tests --list | sort))
needed=$(in_root "$root" apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
           --no-replaces --no-enhances $play_list | grep -v '^ ' | sort -u)
brought=()
for p in $test_only; do
  grep -qxF -- "$p" <<<"$needed" && continue
  if chroot "$root" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    brought+=("$p")
  fi
done
if [ ${#brought[@]} -gt 0 ]; then
  echo "try-play: the play set-up installed what only the tests need: ${brought[*]}"
  exit 1
fi
echo "try-play: $release: passed"
