#!/usr/bin/env bash
# Builds Qt for WebAssembly (Core, Gui, Widgets, Test and the wasm platform plugin, statically) from Debian 13's
# own qt6-base source with Debian 13's emscripten, the host's Qt serving as the build's tools, and the game's
# own mends to Qt applied (packaging/web/qt-patches/, in the order of their series file). Kept in a cache
# folder keyed by the source version, the options, the compiler and the mends, and built once per machine;
# GALLOPIX_WEB_CACHE (default /var/cache/gallopix-web) holds it, and its "current" link names the one the last
# run used, which the CMake toolchain file reads. libsndfile for WebAssembly is built beside it. Prints the build's time and jobs.
# Nothing is fetched but Debian's source package: Qt's bundled zlib, FreeType, HarfBuzz, libpng and PCRE
# serve, and emscripten's system libraries come from Debian's prebuilt cache (copied, since it is read-only).
# Usage: web-deps.sh   (run by web.sh, on Debian 13)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${GALLOPIX_WEB_CACHE:-/var/cache/gallopix-web}
jobs=${GALLOPIX_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -le 8 ] || jobs=8
patches=$top/packaging/web/qt-patches

# Qt's options: only what the game and its tests use. No threads (the page runs on the browser's main thread);
# asyncify, which lets a modal dialog's exec() wait, is chosen when the game is linked, not here. The wasm
# plugin draws only through OpenGL (WebGL), so OpenGL stays on.
qt_options=(
  -platform wasm-emscripten -static -release -nomake tests -nomake examples
  -no-dbus -no-icu -no-fontconfig -no-pkg-config -no-openssl
  -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -no-libjpeg
  -no-feature-thread -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
  -no-feature-xml -no-feature-zstd -no-feature-gif -no-feature-ico -no-feature-jpeg
  -no-feature-pdf -no-feature-textodfwriter -no-feature-sessionmanager
  -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-mdiarea -no-feature-dial
  -no-feature-lcdnumber -no-feature-splashscreen -no-feature-undoview -no-feature-undogroup
  -no-feature-columnview -no-feature-fontcombobox
)

# emscripten as Qt's configure looks for it: an emsdk-like folder whose .emscripten names the compiler's root,
# and a writable copy of Debian's prebuilt system-library cache.
emsdk=$cache/emsdk
mkdir -p "$emsdk"
ln -sfn /usr/share/emscripten "$emsdk/emscripten"
echo "EMSCRIPTEN_ROOT = 'emscripten'" >"$emsdk/.emscripten"
emcc_version=$(emcc -dumpversion 2>/dev/null || /usr/share/emscripten/emcc -dumpversion)
export EMSDK=$emsdk
export EM_CACHE=$cache/emcache-$emcc_version
if [ ! -f "$EM_CACHE/.copied" ]; then
  rm -rf "$EM_CACHE" && mkdir -p "$EM_CACHE"
  cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
  touch "$EM_CACHE/.copied"
fi
ln -sfn "emcache-$emcc_version" "$cache/emcache"  # the one the web preset names
# Never a port from the network: Qt's bundled libraries serve.
export EMCC_SKIP_SANITY_CHECK=1

# Debian 13's source packages, through a sources list and state folder of our own.
. "$top/scripts/debian-sources.sh"
own_sources "$cache/apt" web-deps

# The game's mends, in order, applied on top of Debian's.
patch_list() { [ -f "$patches/series" ] && grep -v '^[[:space:]]*\(#\|$\)' "$patches/series" || true; }
apply_patches() {
  local name
  for name in $(patch_list); do
    patch -d "$1" -p1 --forward --quiet <"$patches/$name" || { echo "web-deps: $name does not apply" >&2; exit 1; }
  done
}

key() { printf '%s\n' "$@" | sha256sum | cut -c1-12; }

# Built reproducibly, as Debian builds its packages: every time Qt stores is the source package's own
# (SOURCE_DATE_EPOCH, its changelog's last entry: rcc's resource times among them), and the cache folder, with
# the work folder and emscripten's cache inside it, is /gallopix-web to everything built, to the compiler's
# file names (-ffile-prefix-map, for __FILE__ and debug information alike) as to Qt's own idea of where it is
# installed (-prefix, the files themselves going to the cache by -extprefix). The archives' members are in
# the order CMake lists them, and emscripten's archiver (llvm-ar) writes them without times, owners or modes.
# So a Qt built in any folder, at any time, on any number of cores, has the same libraries, headers and CMake
# packages, and the game built with it is the same; only the few records of the build itself that name the
# folder it ran in differ (qmake's .pri and target_qt.conf, the SBOM's configure line, Qt's build internals,
# the toolchain file's first guess at emscripten's, which the EMSDK the web preset sets overrides, and
# libsndfile's pkg-config file).
export EMCC_CFLAGS="-ffile-prefix-map=$cache=/gallopix-web"
qt_reproducible=(source-date-epoch-from-changelog file-prefix-map /gallopix-web)

qt_version=$(source_version qt6-base)
patch_sums=$(for name in $(patch_list); do sha256sum <"$patches/$name"; done)
qt_key="qt-${qt_version//[^A-Za-z0-9.+-]/_}-$(key "${qt_options[@]}" "$emcc_version" "$patch_sums" "${qt_reproducible[@]}")"
qt_prefix=$cache/$qt_key
if [ ! -f "$qt_prefix/.built" ]; then
  echo "web-deps: building Qt $qt_version for WebAssembly with emscripten $emcc_version ($jobs jobs)"
  started=$SECONDS
  work=$cache/work/$qt_key
  src=$(unpacked qt6-base "$work/src")
  apply_patches "$src"
  rm -rf "$qt_prefix" "$work/build" && mkdir -p "$work/build"
  (cd "$work/build" &&
    export SOURCE_DATE_EPOCH && SOURCE_DATE_EPOCH=$(cd "$src" && dpkg-parsechangelog -STimestamp) &&
    nice "$src/configure" "${qt_options[@]}" -prefix "/gallopix-web/$qt_key" -extprefix "$qt_prefix" \
      -qt-host-path /usr -- -G Ninja -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log"; exit 1; }
    nice cmake --build . --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
    cmake --install . >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log"; exit 1; })
  # What Qt's licence asks to pass on with it: its licence texts and where its source comes from.
  mkdir -p "$qt_prefix/licenses"
  cp "$src"/LICENSES/*.txt "$qt_prefix/licenses/"
  {
    echo "Qt $qt_version, built from Debian 13's source package qt6-base $qt_version (apt-get source qt6-base)"
    for name in $(patch_list); do echo "with the mend $name (in Gallopix's source, packaging/web/qt-patches/)"; done
  } >"$qt_prefix/licenses/SOURCE.txt"
  # GALLOPIX_WEB_KEEP_WORK keeps the unpacked source and the build tree, for working on the mends.
  [ -n "${GALLOPIX_WEB_KEEP_WORK:-}" ] || rm -rf "$work"
  touch "$qt_prefix/.built"
  echo "web-deps: Qt for WebAssembly built in $((SECONDS - started))s with $jobs jobs"
else
  echo "web-deps: Qt $qt_version for WebAssembly is cached in $qt_prefix"
fi

# libsndfile, static and without its codecs' libraries, for the tests' reading of WAV files and the cues'
# decoding in the page.
sndfile_options=(
  -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF
  -DENABLE_PACKAGE_CONFIG=ON
)
sndfile_version=$(source_version libsndfile)
sndfile_key="sndfile-${sndfile_version//[^A-Za-z0-9.+-]/_}-$(key "${sndfile_options[@]}" "$emcc_version" "${qt_reproducible[@]}")"
sndfile_prefix=$cache/$sndfile_key
if [ ! -f "$sndfile_prefix/.built" ]; then
  started=$SECONDS
  work=$cache/work/sndfile
  src=$(unpacked libsndfile "$work/src")
  rm -rf "$sndfile_prefix"
  export SOURCE_DATE_EPOCH && SOURCE_DATE_EPOCH=$(cd "$src" && dpkg-parsechangelog -STimestamp)
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$emsdk/emscripten/cmake/Modules/Platform/Emscripten.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sndfile_prefix" "${sndfile_options[@]}" \
    >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log"; exit 1; }
  cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
  unset SOURCE_DATE_EPOCH
  touch "$sndfile_prefix/.built"
  echo "web-deps: libsndfile $sndfile_version for WebAssembly built in $((SECONDS - started))s"
fi

# The set this run uses, where the toolchain file finds it; the links are relative, so that the cache serves
# wherever it is mounted.
set_name=$(key "$qt_key" "$sndfile_key")
mkdir -p "$cache/$set_name"
ln -sfn "../$qt_key" "$cache/$set_name/qt"
ln -sfn "../$sndfile_key" "$cache/$set_name/sndfile"
ln -sfn "$set_name" "$cache/current"
