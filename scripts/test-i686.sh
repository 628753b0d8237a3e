#!/usr/bin/env bash
# Builds the rules' tests for 32-bit x86, whose floating point runs on the x87 unit in extended precision,
# and runs them under qemu-user, through the i686 presets: the rules must give the same results there as here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

missing=()
command -v i686-linux-gnu-g++ >/dev/null || missing+=(g++-i686-linux-gnu)
command -v qemu-i386 >/dev/null || missing+=(qemu-user)
[ -d /usr/src/googletest ] || missing+=(googletest)
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-i686: missing ${missing[*]} (bash scripts/setup.sh --tests installs them)"
  [ -n "${CI:-}" ] && exit 1
  exit 0
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset i686 "${launcher[@]}" >/dev/null
cmake --build --preset i686 -j "$(nproc 2>/dev/null || echo 2)"
file build-test-i686/tests/rules/rules_tests | grep -Eq "Intel (80386|i386)" || { echo "test-i686: not an i686 program"; exit 1; }
ctest --preset i686
