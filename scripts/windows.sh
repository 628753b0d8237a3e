#!/usr/bin/env bash
# The game for x86_64 Windows, from a fresh Debian machine: the packages, Qt and libsndfile for Windows from
# Debian 13's sources (built once, then cached), and the game, its tools and its tests by the `windows` CMake
# preset into build-windows/. On Debian 13 it builds here; elsewhere in a Debian 13 root made from Debian's own
# packages (kept in /var/cache/gallopix-roots while its package list is unchanged), and build-windows/ is
# copied out. With --tests it then runs every test of that build under Wine; with --prepare it stops before
# the build, once the root, the packages and the cached Qt and libsndfile are there. With --artefacts OUT it
# builds what a release ships and nothing else (no tests), into build-windows-<OUT's name>/, and copies
# into OUT the installer, the zip, and every file of the game's folder under windows/.
# GALLOPIX_WINDOWS_CACHE names the cache folder (default /var/cache/gallopix-windows); two runs that would
# share a root or a cache folder take turns, the second saying that it waits.
# Needs root (apt-get; mmdebstrap off Debian 13). Usage: windows.sh [--tests | --prepare | --artefacts OUT]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
with_tests=false
prepare_only=false
artefacts=""
usage() { echo "usage: windows.sh [--tests | --prepare | --artefacts OUT]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --tests) with_tests=true ;;
    --prepare) prepare_only=true ;;
    --artefacts) [ $# -ge 2 ] || usage; artefacts=$2; shift ;;
    *) usage ;;
  esac
  shift
done
cache=${GALLOPIX_WINDOWS_CACHE:-/var/cache/gallopix-windows}
mkdir -p "$cache"

# take_turn LOCK-FILE WHAT: waits, saying so, while another run holds LOCK-FILE (until this one ends).
take_turn() {
  local fd
  exec {fd}>>"$1"
  flock -n "$fd" || { echo "windows: another run is using $2; waiting for it to end"; flock "$fd"; }
}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

if [ "$codename" != trixie ]; then
  . "$top/scripts/debian-root.sh"
  root="${GALLOPIX_ROOT_CACHE:-/var/cache/gallopix-roots}/trixie-windows"
  mkdir -p "$(dirname "$root")"
  take_turn "$root.lock" "the Debian 13 root $root"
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
  # The code-signing certificate and key, where given, for the build in the root to read.
  signing=()
  if [ -n "${GALLOPIX_SIGN_CERT:-}" ] && [ -n "${GALLOPIX_SIGN_KEY:-}" ]; then
    mkdir -p "$root/tmp/signing" && chmod 700 "$root/tmp/signing"
    cp "$GALLOPIX_SIGN_CERT" "$root/tmp/signing/certificate.pem"
    cp "$GALLOPIX_SIGN_KEY" "$root/tmp/signing/key.pem"
    signing=(GALLOPIX_SIGN_CERT=/tmp/signing/certificate.pem GALLOPIX_SIGN_KEY=/tmp/signing/key.pem
             GALLOPIX_SIGN_TIMESTAMP="${GALLOPIX_SIGN_TIMESTAMP:-}")
  fi
  # The locale of this run goes in where the root has it (a minimal root has C alone).
  lc_all=${LC_ALL:-}
  if [ -n "$lc_all" ] && ! in_root "$root" locale -a 2>/dev/null | grep -qixF -- "${lc_all/.UTF-8/.utf8}"; then
    lc_all=C.UTF-8
  fi
  # The root's copy has no history: the commit's time goes in, unless one is given.
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || true)}
  rm -rf "$root/src/gallopix/build-windows"
  status=0
  inner=()
  $with_tests && inner+=(--tests)
  $prepare_only && inner+=(--prepare)
  if [ -n "$artefacts" ]; then
    inner+=(--artefacts /tmp/artefacts)
  fi
  # The time zone of this run goes in, as the umask does.
  in_root "$root" GALLOPIX_WINDOWS_CACHE="$cache" TZ="${TZ:-}" LC_ALL="$lc_all" SOURCE_DATE_EPOCH="$epoch" \
    "${signing[@]}" \
    GALLOPIX_ARTEFACTS_NAME="$(basename "${artefacts:-none}")" \
    bash /src/gallopix/scripts/windows.sh "${inner[@]}" || status=$?
  keep_package_list "$root" --windows
  if [ -n "$artefacts" ]; then
    mkdir -p "$artefacts"
    [ $status -ne 0 ] || cp -a "$root/tmp/artefacts/." "$artefacts/"
  elif ! $prepare_only; then
    # The build as the root left it, tests' pictures and logs included.
    rm -rf "$top/build-windows"
    [ -d "$root/src/gallopix/build-windows" ] && cp -a "$root/src/gallopix/build-windows" "$top/build-windows"
    ls "$top"/build-windows/gallopix-*-windows-x64-setup.exe 2>/dev/null || true  # the installer, as built
  fi
  exit $status
fi

take_turn "$cache/.lock" "the cache folder $cache"
started=$SECONDS
setup_log=$(mktemp)
bash "$top/scripts/setup.sh" --windows >"$setup_log" 2>&1 || { tail -n 30 "$setup_log"; exit 1; }
grep '^setup: ' "$setup_log" | cut -c1-200 || true
rm -f "$setup_log"
echo "windows: the set-up in $((SECONDS - started))s"
GALLOPIX_WINDOWS_CACHE=$cache bash "$top/scripts/windows-deps.sh"
$prepare_only && exit 0
# The set windows-deps.sh has just made current, for the build's toolchain file.
export GALLOPIX_WINDOWS_DEPS=$cache/current

cd "$top"
jobs=$(nproc 2>/dev/null || echo 2)
if [ -n "$artefacts" ]; then
  build=$top/build-windows-${GALLOPIX_ARTEFACTS_NAME:-$(basename "$artefacts")}
  started=$SECONDS
  rm -rf "$build"
  cmake --preset windows -B "$build" -DGALLOPIX_BUILD_TESTS=OFF -DGALLOPIX_SIGN_CERT="${GALLOPIX_SIGN_CERT:-}" \
    -DGALLOPIX_SIGN_KEY="${GALLOPIX_SIGN_KEY:-}" -DGALLOPIX_SIGN_TIMESTAMP="${GALLOPIX_SIGN_TIMESTAMP:-}" >/dev/null
  cmake --build "$build" --target installer -j "$jobs" >"$build/installer.log" 2>&1 ||
    { tail -n 30 "$build/installer.log"; exit 1; }
  rm -rf "$artefacts" && mkdir -p "$artefacts/windows"
  cp "$build"/gallopix-*-windows-x64-setup.exe "$build"/gallopix-*-windows-x64.zip "$artefacts/"
  cp -a "$build/installer/Gallopix/." "$artefacts/windows/"
  echo "windows: the installer, the zip and the game's folder built in $((SECONDS - started))s"
  exit 0
fi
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
