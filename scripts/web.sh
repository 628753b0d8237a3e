#!/usr/bin/env bash
# The game for the web, from a fresh Debian machine: the packages, Qt for WebAssembly from Debian 13's source
# (built once, then cached), and the game and its tests by the `web` CMake preset into build-web/. On Debian 13
# it builds here; elsewhere in a Debian 13 root of its own made from Debian's own packages (kept in
# /var/cache/gallopix-roots/trixie-web while its package list is unchanged), and build-web/ is copied out.
# Ends by printing the folder to publish (build-web/site). With --serve it then serves that folder on
# 127.0.0.1 (port 8034, or GALLOPIX_WEB_PORT) until stopped; with --tests it then runs every test of that
# build (ctest --preset web: the rules' tests under Node, the page's in headless Chromium); with --prepare it
# stops before the game's build, once the root, the packages and the cached Qt are there. With --artefacts OUT
# it builds the folder to publish alone, without the tests, in a build folder named after OUT
# (build-web-NAME), and copies its files into OUT: what the release archives and the repro leg compares.
# The time zone, locale and umask of the run go into the root, as does the commit's time.
# Needs root (apt-get; mmdebstrap off Debian 13). Usage: web.sh [--serve | --tests | --prepare | --artefacts OUT]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
serve=false
with_tests=false
prepare_only=false
artefacts=""
usage() { echo "usage: web.sh [--serve | --tests | --prepare | --artefacts OUT]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --serve) serve=true ;;
    --tests) with_tests=true ;;
    --prepare) prepare_only=true ;;
    --artefacts) [ $# -ge 2 ] || usage; artefacts=$2; shift ;;
    *) usage ;;
  esac
  shift
done
cache=${GALLOPIX_WEB_CACHE:-/var/cache/gallopix-web}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

serve_site() {
  local port=${GALLOPIX_WEB_PORT:-8034}
  echo "web: serving $1 on http://127.0.0.1:$port/ (Ctrl+C stops it)"
  cd "$1" && exec python3 -m http.server --bind 127.0.0.1 "$port"
}

if [ "$codename" != trixie ]; then
  . "$top/scripts/debian-root.sh"
  root="${GALLOPIX_ROOT_CACHE:-/var/cache/gallopix-roots}/trixie-web"
  # The web preset names the cache by its usual place: another cache is seen there too.
  usual=/var/cache/gallopix-web
  cleanup() {
    mountpoint -q "$root$usual" && [ "$cache" != "$usual" ] && umount -l "$root$usual"
    mountpoint -q "$root$cache" && umount -l "$root$cache"
    leave_root "$root"
  }
  trap cleanup EXIT
  kept_root trixie "$root" --web web
  # Qt for WebAssembly is kept outside the root, which may be made anew.
  mkdir -p "$cache" "$root$cache" "$root$usual"
  mountpoint -q "$root$cache" || mount --bind "$cache" "$root$cache"
  [ "$cache" = "$usual" ] || mountpoint -q "$root$usual" || mount --bind "$cache" "$root$usual"
  find "$root/tmp" -mindepth 1 -delete 2>/dev/null || true
  rm -rf "$root/src/gallopix/build-web"
  # The locale of this run goes in where the root has it (a minimal root has C alone).
  lc_all=${LC_ALL:-}
  if [ -n "$lc_all" ] && ! in_root "$root" locale -a 2>/dev/null | grep -qixF -- "${lc_all/.UTF-8/.utf8}"; then
    lc_all=C.UTF-8
  fi
  # The root's copy has no history: the commit's time goes in, unless one is given.
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || true)}
  status=0
  inner=()
  $prepare_only && inner+=(--prepare)
  $with_tests && inner+=(--tests)
  [ -z "$artefacts" ] || inner+=(--artefacts /tmp/artefacts)
  in_root "$root" GALLOPIX_WEB_CACHE="$cache" GALLOPIX_WEB_JOBS="${GALLOPIX_WEB_JOBS:-}" \
    GALLOPIX_WEB_KEEP_WORK="${GALLOPIX_WEB_KEEP_WORK:-}" TZ="${TZ:-}" LC_ALL="$lc_all" SOURCE_DATE_EPOCH="$epoch" \
    GALLOPIX_ARTEFACTS_NAME="$(basename "${artefacts:-none}")" \
    bash /src/gallopix/scripts/web.sh "${inner[@]}" || status=$?
  keep_package_list "$root" --web
  if [ -n "$artefacts" ]; then
    rm -rf "$artefacts" && mkdir -p "$artefacts"
    [ $status -ne 0 ] || cp -a "$root/tmp/artefacts/." "$artefacts/"
  elif ! $prepare_only; then
    rm -rf "$top/build-web"
    [ -d "$root/src/gallopix/build-web" ] && cp -a "$root/src/gallopix/build-web" "$top/build-web"
  fi
  cleanup
  trap - EXIT
  [ $status -eq 0 ] || exit $status
  if ! $prepare_only && ! $with_tests && [ -z "$artefacts" ]; then
    echo "web: the folder to publish: $top/build-web/site"
    $serve && serve_site "$top/build-web/site"
  fi
  exit 0
fi

started=$SECONDS
setup_log=$(mktemp)
bash "$top/scripts/setup.sh" --web >"$setup_log" 2>&1 || { tail -n 30 "$setup_log"; exit 1; }
grep '^setup: ' "$setup_log" | cut -c1-200 || true
rm -f "$setup_log"
echo "web: the set-up in $((SECONDS - started))s"
GALLOPIX_WEB_CACHE=$cache bash "$top/scripts/web-deps.sh"
$prepare_only && exit 0

cd "$top"
jobs=${GALLOPIX_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -le 8 ] || jobs=8
started=$SECONDS
if [ -n "$artefacts" ]; then
  build=$top/build-web-${GALLOPIX_ARTEFACTS_NAME:-$(basename "$artefacts")}
  rm -rf "$build"
  # What the build preset gives emscripten, for a build folder of its own.
  export EMSDK=$cache/emsdk EM_CACHE=$cache/emcache
  cmake --preset web -B "$build" -DGALLOPIX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target site -j "$jobs" >"$build/site.log" 2>&1 || { tail -n 30 "$build/site.log"; exit 1; }
  rm -rf "$artefacts" && mkdir -p "$artefacts"
  cp -a "$build/site/." "$artefacts/"
  echo "web: the folder to publish built in $((SECONDS - started))s"
  exit 0
fi
rm -rf build-web
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "web: the game and its tests built in $((SECONDS - started))s"
status=0
if $with_tests; then
  started=$SECONDS
  ctest --preset web -j "$jobs" || status=$?
  echo "web: the tests in $((SECONDS - started))s"
fi
echo "web: the folder to publish: $top/build-web/site"
$serve && serve_site "$top/build-web/site"
exit $status
