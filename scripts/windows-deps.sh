#!/usr/bin/env bash
# Builds what the Windows game needs of others from Debian's own sources, on Debian 13: Qt (Core, Gui, Widgets,
# Test, the windows platform plugin and style, as DLLs) and libsndfile (static, for the tests' WAV reading).
# Each is kept in a cache folder keyed by its source version and build options, and built once per machine;
# GALLOPIX_WINDOWS_CACHE (default /var/cache/gallopix-windows) holds them, and its "current" link names the
# set the last run used, which the CMake toolchain file reads. Prints each build's time.
# Usage: windows-deps.sh   (run by windows.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${GALLOPIX_WINDOWS_CACHE:-/var/cache/gallopix-windows}
jobs=$(nproc 2>/dev/null || echo 2)
toolchain=$top/cmake/x86_64-w64-mingw32.cmake
# While they build, the toolchain file must not find an earlier set of them.
export GALLOPIX_WINDOWS_DEPS=$cache/none

# Qt's options: only what the game and its tests use. Debian's tarball has no wintab, so no tablet events.
qt_options=(
  -xplatform win32-g++ -release -shared -nomake tests -nomake examples
  -no-opengl -no-dbus -no-icu -no-openssl -no-pkg-config
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz
  -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent -no-feature-xml
  -no-feature-tabletevent -no-feature-zstd -no-feature-vulkan
)
sndfile_options=(
  -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF
  -DENABLE_PACKAGE_CONFIG=ON
)

# Debian 13's source packages, through a sources list and state folder of our own.
. "$top/scripts/debian-sources.sh"
own_sources "$cache/apt" windows-deps

key() { printf '%s\n' "$@" | sha256sum | cut -c1-12; }

qt_version=$(source_version qt6-base)
# Built reproducibly, as Debian builds its packages: every time Qt stores is the source package's own
# (SOURCE_DATE_EPOCH, its changelog's last entry), and the folders it is built in are mapped away, so that
# every machine that builds this Qt ships the same DLLs.
qt_reproducible=(source-date-epoch-from-changelog file-prefix-map)
qt_key="qt-${qt_version//[^A-Za-z0-9.+-]/_}-$(key "${qt_options[@]}" "${qt_reproducible[@]}" "$(x86_64-w64-mingw32-g++-posix -dumpfullversion)")"
qt_prefix=$cache/$qt_key
if [ ! -f "$qt_prefix/.built" ]; then
  echo "windows-deps: building Qt $qt_version for Windows ($jobs jobs)"
  started=$SECONDS
  work=$cache/work/$qt_key
  src=$(unpacked qt6-base "$work/src")
  rm -rf "$qt_prefix" "$work/build" && mkdir -p "$work/build"
  (cd "$work/build" &&
    export SOURCE_DATE_EPOCH && SOURCE_DATE_EPOCH=$(cd "$src" && dpkg-parsechangelog -STimestamp) &&
    "$src/configure" "${qt_options[@]}" -prefix "$qt_prefix" -qt-host-path /usr -- \
      -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_C_FLAGS="-ffile-prefix-map=$work=." -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work=." \
      >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log"; exit 1; }
    cmake --build . --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
    cmake --install . >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log"; exit 1; })
  # What Qt's licence asks to pass on with it: its licence texts and where its source comes from.
  mkdir -p "$qt_prefix/licenses"
  cp "$src"/LICENSES/*.txt "$qt_prefix/licenses/"
  echo "Qt $qt_version, built from Debian 13's source package qt6-base $qt_version (apt-get source qt6-base)" \
    >"$qt_prefix/licenses/SOURCE.txt"
  rm -rf "$work"
  touch "$qt_prefix/.built"
  echo "windows-deps: Qt for Windows built in $((SECONDS - started))s on $jobs cores"
else
  echo "windows-deps: Qt $qt_version for Windows is cached in $qt_prefix"
fi

sndfile_version=$(source_version libsndfile)
sndfile_key="sndfile-${sndfile_version//[^A-Za-z0-9.+-]/_}-$(key "${sndfile_options[@]}")"
sndfile_prefix=$cache/$sndfile_key
if [ ! -f "$sndfile_prefix/.built" ]; then
  started=$SECONDS
  work=$cache/work/$sndfile_key
  src=$(unpacked libsndfile "$work/src")
  rm -rf "$sndfile_prefix"
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sndfile_prefix" "${sndfile_options[@]}" >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log"; exit 1; }
  cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
  touch "$sndfile_prefix/.built"
  echo "windows-deps: libsndfile $sndfile_version for Windows built in $((SECONDS - started))s"
fi

# The set this run uses, where the toolchain file finds it.
set_dir=$cache/$(key "$qt_key" "$sndfile_key")
mkdir -p "$set_dir"
ln -sfn "$qt_prefix" "$set_dir/qt"
ln -sfn "$sndfile_prefix" "$set_dir/sndfile"
ln -sfn "$set_dir" "$cache/current"
