#!/usr/bin/env bash
# Builds every artefact twice from this source, and compares them byte for byte: the second build from a
# copy of the source in another folder, into another build folder, later and on a clock two days ahead
# (libfaketime, in the Debian roots too), under another umask (002 against 022), time zone
# (Pacific/Kiritimati against UTC) and locale (fr_FR against C). Neither build is given SOURCE_DATE_EPOCH:
# each takes the commit's time. A difference fails and names the file, with diffoscope's
# first lines for it (GALLOPIX_REPRO_LINES, default 40). The Windows artefacts come from windows.sh
# --artefacts and the folder to publish on the web from web.sh --artefacts (each in its Debian 13 root off
# Debian 13); needs root for those, and leaves them out otherwise (--linux alone leaves them out anywhere).
# The package must also have no hardening tag from lintian.
# Usage: repro.sh [--linux]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
with_roots=true
case ${1:-} in
  --linux) with_roots=false ;;
  "") ;;
  *) echo "usage: repro.sh [--linux]" >&2; exit 2 ;;
esac
if $with_roots && [ "$(id -u)" -ne 0 ]; then
  [ -n "${CI:-}" ] && { echo "repro: the Windows and web artefacts need root" >&2; exit 1; }
  echo "repro: the Windows and web artefacts need root; left out here"
  with_roots=false
fi
unset SOURCE_DATE_EPOCH
lines=${GALLOPIX_REPRO_LINES:-40}
work=$top/build-repro
rm -rf "$work"
mkdir -p "$work"

# The second source: a clone of this commit (its time, the same) with the work tree's files over it.
second=$work/elsewhere/source
git clone -q --shared "$top" "$second"
git -C "$top" ls-files -z --cached --others --exclude-standard |
  tar -C "$top" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$second" -xf -
# A French locale of our own, where the machine has none.
locales=$work/locales
mkdir -p "$locales"
localedef -i fr_FR -f UTF-8 "$locales/fr_FR.UTF-8" 2>/dev/null || true
export LOCPATH=$locales

# Another day's clock for every program the second build runs: the time they read is two days ahead, while
# the files' own times are left as the file system has them (NO_FAKE_STAT), as on a machine whose clock is
# simply later. (With files' times shifted too, a copied source is dated in the future, and ninja finds its
# build file forever older than its inputs.)
# Through faketime itself, whose process holds the clock the programs under it share while they run.
later=(faketime -f +2d)
if ! command -v faketime >/dev/null; then
  [ -n "${CI:-}" ] && { echo "repro: faketime is missing (bash scripts/setup.sh --tests)" >&2; exit 1; }
  echo "repro: faketime is missing; the second build runs on this clock"
  later=()
fi

# first COMMAND... / second COMMAND...: runs COMMAND (a program, or one of the functions below) under the
# first or the second build's conditions.
first() { (umask 022 && TZ=UTC LC_ALL=C "$@"); }
second() {
  (umask 002 && export TZ=Pacific/Kiritimati LC_ALL=fr_FR.UTF-8 NO_FAKE_STAT=1 &&
    "${later[@]}" bash -c 'set -euo pipefail; "$@"' - "$@")
}

# Each kind of artefact: build_KIND SOURCE BUILD-FOLDER OUT builds it from SOURCE and copies what ships into
# OUT (a folder's files under a folder of their own, compared one by one). The kinds built, in order:
kinds=(linux)
$with_roots && kinds+=(windows web)

# The Debian package, and the program as built, unstripped: its debug information is part of what the
# source gives.
build_linux() {
  local deb
  deb=$(bash "$1/scripts/build-deb.sh" "$2-linux" | tail -n 1)
  cp "$deb" "$3/"
  cp "$2-linux/gallopix" "$3/gallopix.unstripped"
}
# The installer, the zip, and every file of the game's folder under windows/.
build_windows() { bash "$1/scripts/windows.sh" --artefacts "$3" | sed 's/^/  /'; }
# The folder to publish on the web, under web/.
build_web() { bash "$1/scripts/web.sh" --artefacts "$3/web" | sed 's/^/  /'; }

export -f build_linux build_windows build_web

# artefacts NAME SOURCE BUILD-FOLDER OUT RUN: builds every kind from SOURCE under RUN's conditions into OUT.
artefacts() {
  local name=$1 source=$2 build=$3 out=$4 run=$5 started=$SECONDS kind
  mkdir -p "$out"
  for kind in "${kinds[@]}"; do
    $run "build_$kind" "$source" "$build" "$out"
  done
  echo "repro: the $name build in $((SECONDS - started))s"
}

artefacts first "$top" "$work/first" "$work/first-artefacts" first
echo "repro: the second build's clock: $(second date '+%F %T %Z') ($(date -u '+%F %T UTC') here)"
artefacts second "$second" "$work/elsewhere/build-second" "$work/second-artefacts" second

status=0
# The package is built as Debian builds its own, hardened: lintian names no hardening tag for it.
for deb in "$work"/first-artefacts/*.deb; do
  if command -v lintian >/dev/null; then
    tags=$(lintian --pedantic -I "$deb" 2>/dev/null | grep -E '^[EWIP]: [^ ]+: hardening-' || true)
    if [ -n "$tags" ]; then
      echo "repro: $(basename "$deb") is not hardened:" >&2
      echo "$tags" >&2
      status=1
    fi
  fi
done

# A folder compares file by file, each archive as a whole too.
compared=0
while IFS= read -r -d '' file; do
  name=${file#"$work/first-artefacts/"}
  other=$work/second-artefacts/$name
  compared=$((compared + 1))
  if [ ! -f "$other" ]; then
    echo "repro: $name is missing from the second build" >&2
    status=1
  elif ! cmp -s "$file" "$other"; then
    echo "repro: $name differs between the two builds" >&2
    if command -v diffoscope >/dev/null; then
      timeout 600 diffoscope --no-progress --text - "$file" "$other" 2>&1 | head -n "$lines" >&2 || true
    fi
    status=1
  fi
done < <(find "$work/first-artefacts" -type f -print0 | sort -z)
extra=$(cd "$work/second-artefacts" && find . -type f | sort |
  while read -r f; do [ -f "$work/first-artefacts/$f" ] || echo "${f#./}"; done)
[ -z "$extra" ] || { echo "repro: only in the second build: $extra" >&2; status=1; }
[ "$compared" -gt 0 ] || { echo "repro: nothing was built to compare" >&2; exit 1; }
if [ $status -eq 0 ]; then
  echo "repro: all $compared files are identical in both builds:"
  (cd "$work/first-artefacts" && find . -maxdepth 1 -type f -printf '%f\t%s bytes\n' | sort)
fi
exit $status
