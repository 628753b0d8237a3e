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
trap 'leave_root "$root"' EXIT
kept_root "$suite" "$root" --tests test-debian

started=$SECONDS
in_root "$root" bash /src/gallopix/scripts/setup.sh --tests
keep_package_list "$root" --tests
echo "test-debian: the test set-up on $suite in $((SECONDS - started))s" \
     "($(root_packages "$root") packages, $(( $(root_kib "$root") / 1024 )) MiB)"

# The tests' private servers keep their sockets in /tmp: a clean one for every run.
find "$root/tmp" -mindepth 1 -delete 2>/dev/null || true
in_root "$root" bash /src/gallopix/scripts/test.sh "${legs[@]}"
