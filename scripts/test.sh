#!/usr/bin/env bash
# Installs what is missing, builds from nothing and runs every test, leg by leg:
#   plain     every ctest test, plainly built
#   sanitize  every ctest test under AddressSanitizer and UndefinedBehaviorSanitizer
#   thread    the sound tests under ThreadSanitizer (the game's thread and the sound client's thread)
#   i686      the rules' tests on 32-bit x86, whose arithmetic runs on the x87 unit, under qemu-user
#   fuzz      each fuzz target for a bounded time (FUZZ_SECONDS, default 60)
#   play      the play set-up, once on a fresh minimal root of Debian 12 and once of Debian 13 (needs root)
#   debian13  the test set-up, a plain build and every ctest test in a Debian 13 root (needs root)
#   windows   the game, its tools and its tests built for Windows, every test run under Wine (needs root)
#   web       the game built for WebAssembly, its tests under Node and its page in a real headless Chromium
#             (needs root)
#   repro     every artefact built twice, in other folders, later on a clock two days ahead, under another
#             umask, time zone and locale, and compared byte for byte (the Windows and web ones need root)
# Usage: test.sh [LEG...]   (every leg when none is named; play, debian13, windows and web only where the
# machine is Debian)
# Prints each leg's time at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

all_legs=(plain sanitize thread i686 fuzz play debian13 windows web repro)
legs=("$@")
if [ ${#legs[@]} -eq 0 ]; then
  legs=("${all_legs[@]}")
  # The roots are made as root from the machine's own Debian archive; elsewhere those legs are left out.
  if [ "$(id -u)" -ne 0 ] || ! grep -qx 'ID=debian' /etc/os-release 2>/dev/null; then
    legs=(plain sanitize thread i686 fuzz repro)
    echo "test: the play, debian13, windows and web legs, and the repro leg's Windows and web halves, need root on Debian; left out here"
  fi
fi
for leg in "${legs[@]}"; do
  [[ " ${all_legs[*]} " == *" $leg "* ]] || { echo "test: no leg '$leg' (legs: ${all_legs[*]})" >&2; exit 2; }
done

bash "$top/scripts/setup.sh" --tests

jobs=$(nproc 2>/dev/null || echo 2)
cd "$top"

# Each leg is called as a condition, where `set -e` does not act: its steps are chained with && instead.

# build_and_test LEG [TEST-JOBS]: configures and builds build-test-LEG from nothing by the leg's presets
# (CMakePresets.json), and runs its tests, TEST-JOBS at a time (as many as the machine has cores).
build_and_test() {
  rm -rf "$top/build-test-$1" &&
    echo "== $1: configure and build" &&
    cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" -j "$jobs" &&
    echo "== $1: tests" &&
    ctest --preset "$1" -j "${2:-$jobs}"
}

leg_plain() { build_and_test plain; }
leg_sanitize() { build_and_test sanitize; }
# One sound test at a time: each plays and records in real time, and two at once under ThreadSanitizer leave
# its recordings short of the processor time they need.
leg_thread() { build_and_test thread 1; }
leg_i686() {
  rm -rf "$top/build-test-i686" &&
    bash "$top/scripts/test-i686.sh"
}
leg_fuzz() { bash "$top/scripts/fuzz.sh"; }
leg_play() {
  local suite status=0
  for suite in bookworm trixie; do
    bash "$top/scripts/try-play.sh" "$suite" || status=1
  done
  return $status
}
leg_debian13() { bash "$top/scripts/test-debian.sh" trixie plain; }
# prepared LEG: waits for the leg's preparation started at the run's start (prepare_beside), and prints
# what it did.
prepared() {
  local leg=$1
  [ -n "${prepare_pid[$leg]:-}" ] || return 0
  wait "${prepare_pid[$leg]}" || echo "test: the $leg leg's preparation failed; the leg tries again"
  echo "== $leg: prepared beside the legs before it"
  grep -E "^($leg|$leg-deps|setup): " "${prepare_log[$leg]}" || true
  rm -f "${prepare_log[$leg]}"
  unset "prepare_pid[$leg]"
}
leg_windows() { prepared windows && bash "$top/scripts/windows.sh" --tests; }
leg_web() { prepared web && bash "$top/scripts/web.sh" --tests; }

leg_repro() { bash "$top/scripts/repro.sh"; }

describe() {
  case $1 in
    plain) echo "every test, plainly built" ;;
    sanitize) echo "every test under ASan and UBSan" ;;
    thread) echo "the sound tests under ThreadSanitizer" ;;
    i686) echo "the rules on 32-bit x86 (x87 arithmetic), under qemu-user" ;;
    fuzz) echo "fuzzing, ${FUZZ_SECONDS:-60}s a target" ;;
    play) echo "the play set-up on fresh minimal roots of Debian 12 and 13" ;;
    debian13) echo "every test on Debian 13, in a root of its own" ;;
    windows) echo "the game for Windows, built with MinGW-w64, every test under Wine" ;;
    web) echo "the game for WebAssembly, its tests under Node and in headless Chromium" ;;
    repro) echo "every artefact built twice under other conditions, compared byte for byte" ;;
  esac
}

# Qt for Windows, where it is not built yet, is the longest build of all, and most legs' tests wait on real
# time more than they compute: the windows leg's preparation starts at once, beside the legs before it, at
# the lowest priority, so that it takes only the time they leave. The leg itself waits for it.
# So is Qt for WebAssembly, the next longest: prepared the same way, beside the legs before its own.
declare -A prepare_pid=() prepare_log=()
for leg in windows web; do
  if [[ " ${legs[*]} " == *" $leg "* ]]; then
    prepare_log[$leg]=$(mktemp)
    nice -n 19 bash "$top/scripts/$leg.sh" --prepare >"${prepare_log[$leg]}" 2>&1 &
    prepare_pid[$leg]=$!
  fi
done

status=0
summary=()
# run_leg LEG: runs it, and adds its result and time to the summary.
run_leg() {
  local leg=$1 started=$SECONDS result=passed
  echo "== $leg: $(describe "$leg")"
  "leg_$leg" || { result=FAILED; status=1; }
  summary+=("$(printf '%-9s %-7s %5ss' "$leg" "$result" $((SECONDS - started)))")
}

# The play leg mostly fetches and unpacks packages, and a fuzz target keeps one core busy: where both are
# asked for, the play leg runs beside the fuzzing, its report printed once both are done.
beside=false
[[ " ${legs[*]} " == *" fuzz "* && " ${legs[*]} " == *" play "* ]] && beside=true
for leg in "${legs[@]}"; do
  if $beside && [ "$leg" = play ]; then
    continue
  elif $beside && [ "$leg" = fuzz ]; then
    play_log=$(mktemp)
    (summary=() && status=0 && run_leg play && printf '%s\n' "${summary[@]}" >"$play_log.summary" &&
      exit $status) >"$play_log" 2>&1 &
    play_pid=$!
    run_leg fuzz
    wait "$play_pid" || status=1
    cat "$play_log"
    summary+=("$(cat "$play_log.summary" 2>/dev/null || printf '%-9s %-7s' play FAILED)")
    rm -f "$play_log" "$play_log.summary"
  else
    run_leg "$leg"
  fi
done
echo "== legs"
printf '%s\n' "${summary[@]}"
exit $status
