#!/usr/bin/env bash
# Prints what a listening screen reader (Orca) costs the race tick, and the delay from a key press to
# Orca's first spoken line for it, with the game's part of that delay. Usage: bench-screen-reader.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build}")
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target gallopix race_tick cues >/dev/null
exec python3 "$top/tests/e2e/orca_bench.py" --program "$build/gallopix" --race-tick "$build/tools/bench/race_tick" \
  --cues "$build/cues" --log "$build/orca-bench.log"
