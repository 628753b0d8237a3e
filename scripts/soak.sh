#!/usr/bin/env bash
# The full soak: 10,000 races (or SOAK_RACES) through the real screens, headless, with its figures printed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target screens_test_soak
mkdir -p "$build/xdg-runtime" && chmod 700 "$build/xdg-runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$build/xdg-runtime" GALLOPIX_SOAK_RACES="${SOAK_RACES:-10000}" \
  "$build/tests/screens/screens_test_soak"
