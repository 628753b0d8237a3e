#!/usr/bin/env bash
# Measures the odds with the race simulator and redraws the README's plot: docs/odds/odds.{txt,csv,svg}.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
races=${RACES:-10000000}
seed=${SEED:-2026}

build="$top/build"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target racesim

# The figures, and a copy without the speed lines, which differ from run to run.
"$build/tools/racesim/racesim" --races "$races" --seed "$seed" --csv "$top/docs/odds/odds.csv" | tee /dev/stderr |
    grep -v 'per second' >"$top/docs/odds/odds.txt"
(cd "$top/docs/odds" && gnuplot odds.gnuplot)
echo "drawn: docs/odds/odds.svg"
