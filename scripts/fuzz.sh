#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (FUZZ_SECONDS, default 60) from the
# seed corpus in fuzz/corpus, through the fuzz presets. A finding fails the run with the fuzzer's report
# and the input that caused it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${FUZZ_SECONDS:-60}
build="$top/build-test-fuzz"

# Each run starts from the seeds alone: configuring makes the emptied folders again.
rm -rf "$build/fuzz-corpus" "$build/fuzz-findings"
cmake --preset fuzz -DGALLOPIX_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

status=0
ctest --preset fuzz || status=1
# What each target ran, from the tests' log.
awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 } /stat::(number_of_executed_units|peak_rss_mb)/ { print test ": " $0 }' \
  "$build/Testing/Temporary/LastTest.log"
for artifact in "$build/fuzz-findings/"*/*; do
  [ -e "$artifact" ] || continue
  echo "finding: ${artifact#"$build/"} (hex: $(head -c 64 "$artifact" | od -An -tx1 | tr -d ' \n'))"
done
[ $status -eq 0 ] || { echo "fuzz: findings above"; exit 1; }
