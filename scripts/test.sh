#!/usr/bin/env bash
# Installs what is missing, builds from nothing and runs every test: once plain, once under ASan and UBSan;
# then the sound tests under ThreadSanitizer; then the rules' tests on 32-bit x86 under qemu-user; then
# runs each fuzz target for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" --tests

jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"

status=0
for config in plain sanitize; do
  build="$top/build-test-$config"
  rm -rf "$build"
  flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$config" = sanitize ] && flags+=(-DGALLOPIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  echo "== $config: configure and build"
  cmake -S "$top" -B "$build" "${flags[@]}" >/dev/null
  cmake --build "$build" -j "$jobs"
  echo "== $config: tests"
  if ! ctest --test-dir "$build" --output-on-failure -j "$jobs"; then
    status=1
  fi
done
echo "== the sound tests under ThreadSanitizer (the game's thread and the sound client's thread)"
build="$top/build-test-thread"
rm -rf "$build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j "$jobs" --target sound_tests
# The tests start their servers through QProcess, which forks from a threaded program and only execs.
if ! TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
    ctest --test-dir "$build" -R '^(sound\.|platform\.test_sound$)' --output-on-failure; then
  status=1
fi
echo "== rules on 32-bit x86 (x87 arithmetic), under qemu-user"
rm -rf "$top/build-test-i686"
if ! bash "$top/scripts/test-i686.sh" "$top/build-test-i686"; then
  status=1
fi
echo "== fuzzing, ${FUZZ_SECONDS:-60}s a target"
if ! bash "$top/scripts/fuzz.sh"; then
  status=1
fi
exit $status
