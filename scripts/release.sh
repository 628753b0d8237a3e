#!/usr/bin/env bash
# Makes the release of the commit checked out, in dist/<version>/: the source tarball from git, the Debian
# package for Debian 12 and for Debian 13 (each built from that tarball in a fresh root of its release), the
# Windows installer and zip, the folder to publish on the web as a tar.xz, SHA256SUMS of them all, and the
# version's notes from NEWS. Every file is the
# same wherever and whenever it is made from the same commit (SOURCE_DATE_EPOCH, the commit's time).
# With a code-signing certificate and key (GALLOPIX_SIGN_CERT, GALLOPIX_SIGN_KEY: PEM files; optionally
# GALLOPIX_SIGN_TIMESTAMP, a time-stamp server's address) the Windows program file, the uninstaller and the
# installer are Authenticode-signed; with GALLOPIX_GPG_KEY (a key id) SHA256SUMS is signed by gpg into
# SHA256SUMS.asc. Refuses a work tree with uncommitted changes. Needs root (the roots, apt-get).
# Usage: release.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. "$top/scripts/debian-root.sh"

changes=$(git status --porcelain --untracked-files=normal)
if [ -n "$changes" ]; then
  echo "release: the work tree has changes that are not committed, and a release is made of a commit alone:" >&2
  printf '%s\n' "$changes" | head -n 10 >&2
  exit 1
fi
[ "$(id -u)" -eq 0 ] || { echo "release: needs root (the Debian roots)" >&2; exit 1; }
version=$(sed -n 's/^project(Gallopix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt's project()" >&2; exit 1; }
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
commit=$(git rev-parse HEAD)
started=$SECONDS
signing=false
if [ -n "${GALLOPIX_SIGN_CERT:-}" ] || [ -n "${GALLOPIX_SIGN_KEY:-}" ]; then
  for file in "${GALLOPIX_SIGN_CERT:-}" "${GALLOPIX_SIGN_KEY:-}"; do
    [ -f "$file" ] || { echo "release: GALLOPIX_SIGN_CERT and GALLOPIX_SIGN_KEY must both name files" >&2; exit 1; }
  done
  signing=true
fi
if [ -n "${GALLOPIX_GPG_KEY:-}" ]; then
  gpg --batch --list-secret-keys "$GALLOPIX_GPG_KEY" >/dev/null 2>&1 ||
    { echo "release: gpg has no secret key $GALLOPIX_GPG_KEY" >&2; exit 1; }
fi


dist=$top/dist/$version
work=$top/build-release
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"
echo "release: Gallopix $version, commit $commit (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"

# The source, as git has it: every file's time the commit's, its modes git's.
source=gallopix-$version
git -c tar.umask=0022 archive --format=tar --prefix="$source/" HEAD | xz -9 -T1 >"$dist/$source.tar.xz"
echo "release: $source.tar.xz"

# The Debian packages, each built from the tarball in a fresh minimal root of its release.
roots=${GALLOPIX_ROOT_CACHE:-/var/cache/gallopix-roots}
for pair in bookworm:12 trixie:13; do
  suite=${pair%%:*}
  number=${pair##*:}
  root=$roots/release-$suite
  (
    trap 'remove_root "$root"' EXIT
    make_root "$suite" "$root"
    enter_root "$root"
    mkdir -p "$root/src"
    tar -C "$root/src" -xJf "$dist/$source.tar.xz"
    log=$work/debian$number.log
    { in_root "$root" bash "/src/$source/scripts/setup.sh" &&
        in_root "$root" apt-get -q -y install --no-install-recommends dpkg-dev file &&
        in_root "$root" SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" bash "/src/$source/scripts/build-deb.sh" /src/build
    } >"$log" 2>&1 || { tail -n 30 "$log"; exit 1; }
    cp "$root"/src/build/package/gallopix_"$version"_amd64.deb "$dist/gallopix_${version}_debian${number}_amd64.deb"
  )
  echo "release: gallopix_${version}_debian${number}_amd64.deb"
done

# The Windows installer and zip, built from the tarball too, in the Debian 13 root of windows.sh.
mkdir -p "$work/source"
tar -C "$work/source" -xJf "$dist/$source.tar.xz"
GALLOPIX_SIGN_CERT=${GALLOPIX_SIGN_CERT:-} GALLOPIX_SIGN_KEY=${GALLOPIX_SIGN_KEY:-} \
  bash "$work/source/$source/scripts/windows.sh" --artefacts "$work/windows" >"$work/windows.log" 2>&1 ||
  { tail -n 30 "$work/windows.log"; exit 1; }
cp "$work"/windows/gallopix-"$version"-windows-x64-setup.exe "$work"/windows/gallopix-"$version"-windows-x64.zip "$dist/"
echo "release: gallopix-$version-windows-x64-setup.exe, gallopix-$version-windows-x64.zip"

# The folder to publish on the web, from the tarball too, in the Debian 13 root of web.sh, as one archive.
GALLOPIX_WEB_JOBS=${GALLOPIX_WEB_JOBS:-} bash "$work/source/$source/scripts/web.sh" --artefacts "$work/web" \
  >"$work/web.log" 2>&1 || { tail -n 30 "$work/web.log"; exit 1; }
bash "$top/scripts/archive.sh" "$work/web" "gallopix-$version-web" "$dist/gallopix-$version-web.tar.xz"
echo "release: gallopix-$version-web.tar.xz"

# The notes: the version's entry in NEWS.
awk -v heading="## $version " 'index($0, heading) == 1 { on = 1; print "Gallopix " substr($0, 4); next }
  /^## / { on = 0 } on' NEWS >"$dist/gallopix-$version-notes.txt"
[ -s "$dist/gallopix-$version-notes.txt" ] || { echo "release: NEWS has no entry for $version" >&2; exit 1; }

sums=$(bash "$top/scripts/sums.sh" "$dist")
if $signing; then
  windows="the Windows program file, uninstaller and installer Authenticode-signed"
else
  windows="the Windows files unsigned (no GALLOPIX_SIGN_CERT and GALLOPIX_SIGN_KEY)"
fi
echo "release: $windows; ${sums#sums: }"
echo "release: dist/$version in $((SECONDS - started))s:"
cat "$dist/SHA256SUMS"
