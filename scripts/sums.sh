#!/usr/bin/env bash
# SHA256SUMS of every file in a release folder (but the sums and their signature), sorted by name, and with
# GALLOPIX_GPG_KEY (a key id in gpg's keyring) its detached signature SHA256SUMS.asc. Prints one line: what
# was signed, or that the sums are unsigned. Usage: sums.sh FOLDER
set -euo pipefail
folder=${1:?usage: sums.sh FOLDER}
cd "$folder"
rm -f SHA256SUMS SHA256SUMS.asc
find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%f\0' | LC_ALL=C sort -z | xargs -0 sha256sum >SHA256SUMS
if [ -n "${GALLOPIX_GPG_KEY:-}" ]; then
  gpg --batch --yes --local-user "$GALLOPIX_GPG_KEY" --armor --detach-sign --output SHA256SUMS.asc SHA256SUMS \
    2>"SHA256SUMS.log" || { cat SHA256SUMS.log >&2; rm -f SHA256SUMS.log; exit 1; }
  rm -f SHA256SUMS.log
  echo "sums: SHA256SUMS signed by $GALLOPIX_GPG_KEY into SHA256SUMS.asc"
else
  echo "sums: SHA256SUMS unsigned (no GALLOPIX_GPG_KEY)"
fi
