#!/usr/bin/env bash
# The game's Debian package, built as Debian builds its own: with the compiler flags that dpkg-buildflags gives
# (fortify, stack protector, full RELRO with BIND_NOW; PIE is the compiler's default), no tests, and packed by
# CPack. The same source gives the same package, wherever, whenever and by whomever it is built
# (SOURCE_DATE_EPOCH, the build's path mapped away; CMakeLists.txt). Prints the package's path.
# Usage: build-deb.sh BUILD-FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: build-deb.sh BUILD-FOLDER" >&2; exit 2; }
build=$1
jobs=$(nproc 2>/dev/null || echo 2)
# What Debian's own package builds run under (dpkg-buildpackage sets it too): the modes of the files made
# for the package, and those of the package's own members, are the same for whoever builds it.
umask 022

# dpkg-buildflags maps the folder it runs in away; the build maps its own source and build folders.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | sed 's/ *-ffile-prefix-map=[^ ]*//g'; }
rm -rf "$build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DGALLOPIX_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" >"$build.configure.log" 2>&1 ||
  { tail -n 30 "$build.configure.log"; exit 1; }
mv "$build.configure.log" "$build/configure.log"
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -n 40 "$build/build.log"; exit 1; }
(cd "$build" && cpack -G DEB -B "$build/package" >"$build/package.log" 2>&1) || { tail -n 30 "$build/package.log"; exit 1; }
ls "$build"/package/gallopix_*.deb
