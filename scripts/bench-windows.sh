#!/usr/bin/env bash
# Benchmark of the Windows build under Wine, run where the build is (the Debian 13 root of the windows preset):
# the size of the game's folder as shipped, the cue onset (Play to the first recorded sample) and the start-up
# against a bare Qt window. Prints figures; checks nothing.
# Usage: scripts/bench-windows.sh [BUILD-FOLDER]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
folder=$(mktemp -d "${TMPDIR:-/tmp}/gallopix-folder.XXXXXX")
trap 'rm -rf "$folder"' EXIT
cmake --install "$build" --prefix "$folder" >/dev/null
echo "the game's folder for Windows (cmake --install): $(du -sh "$folder" | cut -f1)," \
  "$(du -sb "$folder" | cut -f1) bytes, $(find "$folder" -type f | wc -l) files;" \
  "as tar.gz $(tar -C "$folder" -czf - . | wc -c) bytes"
python3 tests/windows/bench.py --build "$build"
