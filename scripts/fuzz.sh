#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (FUZZ_SECONDS, default 60) from the
# seed corpus in fuzz/corpus. A finding stops the script with the fuzzer's report and the input that caused it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
build="$top/build-fuzz"
targets=(strtoint format_zero cue_open)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DGALLOPIX_FUZZ=ON -DGALLOPIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j "$(nproc 2>/dev/null || echo 2)"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
passed=0
failed=0
for target in "${targets[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus" "$work/artifacts-$target"
  cp "$top/fuzz/corpus/$target/"* "$corpus/"
  echo "== fuzz $target for ${seconds}s"
  if ! (cd "$work" && "$build/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len=4096 \
        -artifact_prefix="$work/artifacts-$target/" -print_final_stats=1 2>"$work/$target.log"); then
    failed=$((failed + 1))
    tail -n 40 "$work/$target.log"
    for artifact in "$work/artifacts-$target/"*; do
      [ -e "$artifact" ] || continue
      echo "finding: $(basename "$artifact") (hex: $(head -c 64 "$artifact" | od -An -tx1 | tr -d ' \n'))"
    done
  else
    passed=$((passed + 1))
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/$target.log" | sed "s/^/$target: /"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ] || { echo "fuzz: findings above"; exit 1; }
