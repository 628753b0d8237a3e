#!/usr/bin/env bash
# A release folder's sums and their signature (scripts/sums.sh), with a throwaway gpg key of this test's own
# in a keyring of its own: unsigned without GALLOPIX_GPG_KEY, and saying so; signed with it, the signature
# verifies with `gpg --verify` and the files with `sha256sum -c`; one byte changed in the sums breaks the
# signature, and one byte changed in a file breaks its sum.
# Usage: sums.sh SCRIPTS-FOLDER   Exit status: 0 passed, 1 failed, 77 skipped (no gpg here, and CI unset).
set -uo pipefail
scripts=${1:?usage: sums.sh SCRIPTS-FOLDER}
command -v gpg >/dev/null || { echo "missing: gpg"; [ -n "${CI:-}" ] && exit 1; exit 77; }
work=$(mktemp -d)
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$GNUPGHOME"
failures=0
check() {  # check WHAT COMMAND...: the command succeeds
  local what=$1; shift
  if "$@" >"$work/said" 2>&1; then echo "ok: $what"; else echo "FAIL: $what"; cat "$work/said"; failures=$((failures + 1)); fi
}
refuse() {  # refuse WHAT COMMAND...: the command fails
  local what=$1; shift
  if "$@" >"$work/said" 2>&1; then echo "FAIL: $what"; cat "$work/said"; failures=$((failures + 1)); else echo "ok: $what"; fi
}

dist=$work/dist
mkdir "$dist"
printf 'the game\n' >"$dist/gallopix_9.9.9_amd64.deb"
printf 'its source\n' >"$dist/gallopix-9.9.9.tar.xz"
printf 'its page\n' >"$dist/gallopix-9.9.9-web.tar.xz"

said=$(GALLOPIX_GPG_KEY= bash "$scripts/sums.sh" "$dist")
check "unsigned, it says so in one line" test "$said" = "sums: SHA256SUMS unsigned (no GALLOPIX_GPG_KEY)"
check "unsigned, no signature is left" test ! -e "$dist/SHA256SUMS.asc"
check "the sums name every file, sorted" test "$(cut -d' ' -f3 "$dist/SHA256SUMS" | tr '\n' ' ')" = \
  "gallopix-9.9.9-web.tar.xz gallopix-9.9.9.tar.xz gallopix_9.9.9_amd64.deb "

gpg --batch --passphrase '' --quick-gen-key 'Gallopix throwaway test key <test@gallopix.invalid>' ed25519 sign 1d \
  >/dev/null 2>&1 || { echo "FAIL: gpg makes a key"; exit 1; }
key=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
said=$(GALLOPIX_GPG_KEY=$key bash "$scripts/sums.sh" "$dist")
check "signed, it says by which key" test "$said" = "sums: SHA256SUMS signed by $key into SHA256SUMS.asc"
check "the signature verifies" gpg --batch --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
check "every file matches its sum" bash -c "cd '$dist' && sha256sum -c SHA256SUMS"

cp "$dist/SHA256SUMS" "$work/sums"
sed -i '1s/^./0/; 1s/^00/01/' "$dist/SHA256SUMS"
check "(one byte of the sums changed)" bash -c "! cmp -s '$work/sums' '$dist/SHA256SUMS'"
refuse "with one byte of the sums changed, the signature fails" gpg --batch --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
cp "$work/sums" "$dist/SHA256SUMS"
printf 'the gamf\n' >"$dist/gallopix_9.9.9_amd64.deb"
refuse "with one byte of a file changed, its sum fails" bash -c "cd '$dist' && sha256sum -c SHA256SUMS"

echo "$failures failures"
[ "$failures" -eq 0 ]
