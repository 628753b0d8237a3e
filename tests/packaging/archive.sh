#!/usr/bin/env bash
# The release's web archive (scripts/archive.sh): two copies of one folder, their files made in other orders,
# at other times, under other umasks (and owners, as root), give the same bytes; its members are sorted under NAME/, each dated
# SOURCE_DATE_EPOCH, owned by root, 644 or 755; another SOURCE_DATE_EPOCH gives other bytes, and none is
# refused.
# Usage: archive.sh SCRIPTS-FOLDER   Exit status: 0 passed, 1 failed.
set -uo pipefail
scripts=${1:?usage: archive.sh SCRIPTS-FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check WHAT COMMAND...: the command succeeds
  local what=$1; shift
  if "$@" >"$work/said" 2>&1; then echo "ok: $what"; else echo "FAIL: $what"; cat "$work/said"; failures=$((failures + 1)); fi
}

# make_folder DIR UMASK DATE NAME...: the files NAME (a path; "run" executable) made in that order.
make_folder() {
  local dir=$1 mask=$2 date=$3 name
  shift 3
  (umask "$mask" && mkdir -p "$dir" && for name in "$@"; do
      mkdir -p "$dir/$(dirname "$name")" && printf '%s\n' "$name" >"$dir/$name"
      [ "$(basename "$name")" != run ] || chmod +x "$dir/$name"
      touch -d "$date" "$dir/$name"
    done)
}
make_folder "$work/one" 022 '2020-02-02 10:00' zeta.js translations/fr.qm alpha.html run translations/de.qm
make_folder "$work/two" 007 '2031-07-07 23:59' translations/de.qm run alpha.html translations/fr.qm zeta.js
# Another owner too, where the test may give one.
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$work/two"

export SOURCE_DATE_EPOCH=1700000000
check "it makes the first archive" bash "$scripts/archive.sh" "$work/one" game-1.0-web "$work/one.tar.xz"
check "it makes the second archive" bash "$scripts/archive.sh" "$work/two" game-1.0-web "$work/two.tar.xz"
check "the same files give the same bytes" cmp "$work/one.tar.xz" "$work/two.tar.xz"

listing=$(tar -tvJf "$work/two.tar.xz" --full-time --numeric-owner)
check "its members are sorted, under the name given" test "$(awk '{ print $6 }' <<<"$listing" | tr '\n' ' ')" = \
  "game-1.0-web/ game-1.0-web/alpha.html game-1.0-web/run game-1.0-web/translations/ game-1.0-web/translations/de.qm game-1.0-web/translations/fr.qm game-1.0-web/zeta.js "
check "every member is dated SOURCE_DATE_EPOCH" test "$(awk '{ print $4 "T" $5 }' <<<"$listing" | sort -u)" = \
  "$(TZ=UTC0 date -d @1700000000 '+%Y-%m-%dT%H:%M:%S')"
check "every member is root's" test "$(awk '{ print $2 }' <<<"$listing" | sort -u)" = "0/0"
check "modes are 644, and 755 for what runs and the folders" test "$(awk '{ print $1 }' <<<"$listing" | tr '\n' ' ')" = "drwxr-xr-x -rw-r--r-- -rwxr-xr-x drwxr-xr-x -rw-r--r-- -rw-r--r-- -rw-r--r-- "

SOURCE_DATE_EPOCH=1700000001 bash "$scripts/archive.sh" "$work/one" game-1.0-web "$work/later.tar.xz"
check "another SOURCE_DATE_EPOCH gives other bytes" bash -c "! cmp -s '$work/one.tar.xz' '$work/later.tar.xz'"
check "with no SOURCE_DATE_EPOCH it refuses" bash -c "! env -u SOURCE_DATE_EPOCH bash '$scripts/archive.sh' '$work/one' x '$work/none.tar.xz'"

echo "$failures failures"
[ "$failures" -eq 0 ]
