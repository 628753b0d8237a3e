#!/usr/bin/env bash
# The game for the web, from a fresh Debian machine: the packages, Qt for WebAssembly from Debian 13's source
# (built once, then cached), and the game and its tests by the `web` CMake preset into build-web/. On Debian 13
# it builds here; elsewhere in a Debian 13 root of its own made from Debian's own packages (kept in
# /var/cache/gallopix-roots/trixie-web while its package list is unchanged), and build-web/ is copied out.
# Ends by printing the folder to publish (build-web/site). With --serve it then serves that folder on
# 127.0.0.1 (port 8034, or GALLOPIX_WEB_PORT) until stopped; with --tests it then runs every test of that
# build (ctest --preset web: the rules' tests under Node, the page's in headless Chromium); with --prepare it
# stops before the game's build, once the root, the packages and the cached Qt are there.
# Needs root (apt-get; mmdebstrap off Debian 13). Usage: web.sh [--serve | --tests | --prepare]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
serve=false
with_tests=false
prepare_only=false
for argument in "$@"; do
  case $argument in
    --serve) serve=true ;;
    --tests) with_tests=true ;;
    --prepare) prepare_only=true ;;
    *) echo "usage: web.sh [--serve | --tests | --prepare]" >&2; exit 2 ;;
  esac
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
  preset_cache=/var/cache/gallopix-web  # where the web preset finds emscripten's folders and Qt
  cleanup() {
    mountpoint -q "$root$preset_cache" && umount -l "$root$preset_cache"
    mountpoint -q "$root$cache" && umount -l "$root$cache"
    leave_root "$root"
  }
  trap cleanup EXIT
  kept_root trixie "$root" --web web
  # Qt for WebAssembly is kept outside the root, which may be made anew.
  mkdir -p "$cache" "$root$cache"
  mountpoint -q "$root$cache" || mount --bind "$cache" "$root$cache"
  # A cache folder of another name is where the preset looks too (Qt's files name the folder it was built in).
  if [ "$cache" != "$preset_cache" ]; then
    mkdir -p "$root$preset_cache"
    mountpoint -q "$root$preset_cache" || mount --bind "$cache" "$root$preset_cache"
  fi
  find "$root/tmp" -mindepth 1 -delete 2>/dev/null || true
  rm -rf "$root/src/gallopix/build-web"
  status=0
  inner=()
  $prepare_only && inner+=(--prepare)
  $with_tests && inner+=(--tests)
  in_root "$root" GALLOPIX_WEB_CACHE="$cache" GALLOPIX_WEB_JOBS="${GALLOPIX_WEB_JOBS:-}" \
    GALLOPIX_WEB_KEEP_WORK="${GALLOPIX_WEB_KEEP_WORK:-}" bash /src/gallopix/scripts/web.sh "${inner[@]}" || status=$?
  keep_package_list "$root" --web
  if ! $prepare_only; then
    rm -rf "$top/build-web"
    [ -d "$root/src/gallopix/build-web" ] && cp -a "$root/src/gallopix/build-web" "$top/build-web"
  fi
  cleanup
  trap - EXIT
  [ $status -eq 0 ] || exit $status
  if ! $prepare_only && ! $with_tests; then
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
