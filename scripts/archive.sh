#!/usr/bin/env bash
# A folder as a tar.xz whose bytes depend on the folder's files alone: its files under NAME/, sorted by name,
# every time SOURCE_DATE_EPOCH, owned by root, modes 644 or 755 (755 where the owner could run it), whatever
# order the folder lists them in, whatever their times, owners and umask. The release's web archive.
# Usage: SOURCE_DATE_EPOCH=SECONDS archive.sh FOLDER NAME OUT
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: SOURCE_DATE_EPOCH=SECONDS archive.sh FOLDER NAME OUT" >&2; exit 2; }
[[ ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]] || { echo "archive: SOURCE_DATE_EPOCH is not a number of seconds" >&2; exit 2; }
LC_ALL=C tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --mode='u=rwX,go=rX,u+w' --format=gnu --transform="s|^\.|$2|" -C "$1" -cf - . | xz -9 -T1 >"$3"
