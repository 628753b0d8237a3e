#!/usr/bin/env bash
# Runs legs of the tests on another Debian release, in a root made from Debian's own packages: the test
# set-up there, then the legs (plain by default) on a fresh copy of the project, each by its CMake presets
# through scripts/test.sh. The root is kept in a cache folder and used again while the test set-up's
# package list for it is unchanged; otherwise it is made anew.
# Needs root and mmdebstrap. Usage: test-debian.sh SUITE [LEG...]   (SUITE: trixie, bookworm)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/debian-root.sh"
suite=${1:?usage: test-debian.sh SUITE [LEG...]}
shift
legs=("$@")
[ ${#legs[@]} -gt 0 ] || legs=(plain)

root="${GALLOPIX_ROOT_CACHE:-/var/cache/gallopix-roots}/$suite-tests"
kept="$root/var/lib/gallopix-packages"  # the package list the root was set up with
trap 'leave_root "$root"' EXIT

if [ -f "$kept" ]; then
  enter_root "$root"
  copy_source "$top" "$root"
  if ! diff -q <(in_root "$root" bash /src/gallopix/scripts/setup.sh --tests --list) "$kept" >/dev/null; then
    echo "test-debian: the test set-up's package list changed; the $suite root is made anew"
    leave_root "$root"
    rm -f "$kept"
  fi
fi
if [ ! -f "$kept" ]; then
  started=$SECONDS
  make_root "$suite" "$root"
  enter_root "$root"
  copy_source "$top" "$root"
  echo "test-debian: a fresh minimal $suite root in $((SECONDS - started))s"
fi

started=$SECONDS
in_root "$root" bash /src/gallopix/scripts/setup.sh --tests
in_root "$root" bash /src/gallopix/scripts/setup.sh --tests --list >"$kept"
echo "test-debian: the test set-up on $suite in $((SECONDS - started))s" \
     "($(root_packages "$root") packages, $(( $(root_kib "$root") / 1024 )) MiB)"

# The tests' private servers keep their sockets in /tmp: a clean one for every run.
find "$root/tmp" -mindepth 1 -delete 2>/dev/null || true
in_root "$root" bash /src/gallopix/scripts/test.sh "${legs[@]}"
