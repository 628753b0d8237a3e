#!/usr/bin/env bash
# Prints the program's start-up, peak memory and idle cost on the main menu beside a bare Qt window of
# the same size, and the program's start-up in German against English, in one run on a virtual display.
# Usage: bench-start.sh [build folder] [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build}")
runs=${2:-7}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target program_start >/dev/null
bench="$build/tools/bench/program_start"

for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$n" XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
unset WAYLAND_DISPLAY QT_QPA_PLATFORM LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

declare -A figure
# "german" is the game on a German desktop: its translation and Qt's loaded before the first window.
run() {
  local kind=$1 language=
  shift
  [ "$kind" = german ] && kind=game language=de
  (cd "$build/cues" 2>/dev/null || cd "$build"; LANGUAGE=$language "$bench" "$kind" "$@" 2>/dev/null)
}
kinds=(bare game german)
for kind in "${kinds[@]}"; do : >"/tmp/bench-start-$kind.txt"; done
# The kinds take turns, so a machine that gets busier or quieter weighs on each alike.
for _ in $(seq "$runs"); do
  for kind in "${kinds[@]}"; do run "$kind" 0 >>"/tmp/bench-start-$kind.txt"; done
done
for kind in "${kinds[@]}"; do
  figure[$kind.loop]=$(field loop_to_exposed_ms <"/tmp/bench-start-$kind.txt" | median)
  figure[$kind.start]=$(field start_ms <"/tmp/bench-start-$kind.txt" | median)
  figure[$kind.peak]=$(field peak_kib <"/tmp/bench-start-$kind.txt" | median)
  rm -f "/tmp/bench-start-$kind.txt"
  idle=$(run "$kind" 10)
  figure[$kind.cpu]=$(field idle_cpu_ms <<<"$idle")
  figure[$kind.wake]=$(field idle_wakeups_process <<<"$idle")
  figure[$kind.wakegui]=$(field idle_wakeups_gui <<<"$idle")
  # Instructions to the menu on the screen: steady where timings on a shared machine are not. The
  # benchmark has callgrind write its count out at the loop's start and once the menu has painted: the
  # first file counts from the process's start to the loop's, the second from there to the menu painted.
  figure[$kind.ir]="-"
  figure[$kind.irloop]="-"
  if command -v valgrind >/dev/null; then
    out=$(mktemp -d)
    language=
    [ "$kind" = german ] && language=de
    (cd "$build/cues" 2>/dev/null || cd "$build"; LANGUAGE=$language valgrind --tool=callgrind \
      --callgrind-out-file="$out/cg" "$bench" "${kind/german/game}" 0 >/dev/null 2>&1) || true
    count() { sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/cg.$1" 2>/dev/null | head -1; }
    one=$(count 1)
    two=$(count 2)
    if [ -n "$one" ] && [ -n "$two" ]; then
      figure[$kind.ir]=$((one + two))
      figure[$kind.irloop]=$two
    fi
    rm -rf "$out"
  fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
# One row: what is measured, then figure of the first kind and of the second, each key's from the array.
row() { printf '%-44s %12s %12s %8s\n' "$1" "${figure[$2]}" "${figure[$3]}" "$(ratio "${figure[$3]}" "${figure[$2]}")"; }

printf '%-44s %12s %12s %8s\n' "median of $runs runs (idle: one run of 10 s)" "bare window" "game" "ratio"
row "loop start to main menu painted, ms" bare.loop game.loop
row "process start to main menu painted, ms" bare.start game.start
row "peak memory, KiB" bare.peak game.peak
row "instructions, loop start to menu painted" bare.irloop game.irloop
row "instructions, process start to menu painted" bare.ir game.ir
printf '%-44s %12s %12s\n' "CPU used in 10 s idle on the menu, ms" "${figure[bare.cpu]}" "${figure[game.cpu]}"
printf '%-44s %12s %12s\n' "wake-ups in 10 s idle (process / GUI thread)" \
  "${figure[bare.wake]} / ${figure[bare.wakegui]}" "${figure[game.wake]} / ${figure[game.wakegui]}"

printf '\n%-44s %12s %12s %8s\n' "the game, median of $runs runs" "English" "German" "ratio"
row "loop start to main menu painted, ms" game.loop german.loop
row "process start to main menu painted, ms" game.start german.start
row "instructions, process start to menu painted" game.ir german.ir
row "peak memory, KiB" game.peak german.peak
