#!/usr/bin/env bash
# The game for x86_64 Windows, from a fresh Debian machine: the packages, Qt and libsndfile for Windows from
# Debian 13's sources (built once, then cached), and the game, its tools and its tests by the `windows` CMake
# preset into build-windows/. On Debian 13 it builds here; elsewhere in a Debian 13 root made from Debian's own
# packages (kept in /var/cache/gallopix-roots while its package list is unchanged), and build-windows/ is
# copied out. With --tests it then runs every test of that build under Wine; with --prepare it stops before
# the build, once the root, the packages and the cached Qt and libsndfile are there.
# Needs root (apt-get; mmdebstrap off Debian 13). Usage: windows.sh [--tests | --prepare]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
with_tests=false
prepare_only=false
for argument in "$@"; do
  case $argument in
    --tests) with_tests=true ;;
    --prepare) prepare_only=true ;;
    *) echo "usage: windows.sh [--tests | --prepare]" >&2; exit 2 ;;
  esac
done
cache=${GALLOPIX_WINDOWS_CACHE:-/var/cache/gallopix-windows}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

if [ "$codename" != trixie ]; then
  . "$top/scripts/debian-root.sh"
  root="${GALLOPIX_ROOT_CACHE:-/var/cache/gallopix-roots}/trixie-windows"
  cleanup() {
    mountpoint -q "$root$cache" && umount -l "$root$cache"
    leave_root "$root"
  }
  trap cleanup EXIT
  kept_root trixie "$root" --windows windows
  # Qt and libsndfile for Windows are kept outside the root, which may be made anew.
  mkdir -p "$cache" "$root$cache"
  mountpoint -q "$root$cache" || mount --bind "$cache" "$root$cache"
  find "$root/tmp" -mindepth 1 -delete 2>/dev/null || true
  rm -rf "$root/src/gallopix/build-windows"
  status=0
  in_root "$root" GALLOPIX_WINDOWS_CACHE="$cache" bash /src/gallopix/scripts/windows.sh "$@" || status=$?
  keep_package_list "$root" --windows
  # The build as the root left it, tests' pictures and logs included.
  if ! $prepare_only; then
    rm -rf "$top/build-windows"
    [ -d "$root/src/gallopix/build-windows" ] && cp -a "$root/src/gallopix/build-windows" "$top/build-windows"
    ls "$top"/build-windows/gallopix-*-windows-x64-setup.exe 2>/dev/null || true  # the installer, as built
  fi
  exit $status
fi

started=$SECONDS
setup_log=$(mktemp)
bash "$top/scripts/setup.sh" --windows >"$setup_log" 2>&1 || { tail -n 30 "$setup_log"; exit 1; }
grep '^setup: ' "$setup_log" | cut -c1-200 || true
rm -f "$setup_log"
echo "windows: the set-up in $((SECONDS - started))s"
GALLOPIX_WINDOWS_CACHE=$cache bash "$top/scripts/windows-deps.sh"
$prepare_only && exit 0

cd "$top"
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS
rm -rf build-windows
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
cmake --build build-windows --target installer >build-windows/installer.log 2>&1 ||
  { tail -n 30 build-windows/installer.log; exit 1; }
echo "windows: the game, its tools, its tests and its installer built in $((SECONDS - started))s"
status=0
if $with_tests; then
  started=$SECONDS
  ctest --preset windows -j "$jobs" || status=$?
  echo "windows: the tests under Wine in $((SECONDS - started))s"
fi
ls "$top"/build-windows/gallopix-*-windows-x64-setup.exe
exit $status
