# Shell functions for a Debian root made from Debian's own packages, for trying the set-up and the tests on a
# release as a newcomer's machine has it. Sourced by try-play.sh and test-debian.sh; needs root and mmdebstrap.

# The Debian archive that this machine's apt already uses: the first source of the host's own release.
debian_archive() {
  local codename uri
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v suite="$codename" '
    BEGIN { RS = ""; FS = "\n" }
    {
      uris = ""; hit = 0
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^URIs:/) { split($i, u, /[ \t]+/); uris = u[2] }
        if ($i ~ /^Suites:/) { n = split($i, s, /[ \t]+/); for (j = 2; j <= n; j++) if (s[j] == suite) hit = 1 }
      }
      if (hit && uris != "") { print uris; exit }
    }')
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk -v suite="$codename" '$1 == "deb" {
        for (i = 2; i < NF; i++) if ($i ~ /^[a-z]+:\/\// && $(i + 1) == suite) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "debian-root: no Debian archive in this machine's apt sources" >&2; return 1; }
  echo "$uri"
}

# make_root SUITE DIR: a fresh minimal root of SUITE (bookworm, trixie) in DIR, with apt pointed at the archive.
make_root() {
  local suite=$1 dir=$2 archive
  archive=$(debian_archive)
  command -v mmdebstrap >/dev/null || { echo "debian-root: mmdebstrap is missing" >&2; return 1; }
  remove_root "$dir"
  mkdir -p "$(dirname "$dir")"
  mmdebstrap --quiet --variant=minbase "$suite" "$dir" "$archive"
  cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
}

# enter_root DIR / leave_root DIR: the kernel's file systems inside the root, for programs run there.
enter_root() {
  local dir=$1
  mountpoint -q "$dir/proc" || mount -t proc proc "$dir/proc"
  for fs in sys dev; do
    mountpoint -q "$dir/$fs" || { mount --rbind "/$fs" "$dir/$fs" && mount --make-rslave "$dir/$fs"; }
  done
}
leave_root() {
  local dir=$1 fs
  for fs in dev sys proc; do
    mountpoint -q "$dir/$fs" && umount -R -l "$dir/$fs"
  done
  return 0
}

# remove_root DIR: the root gone, never what an earlier run left mounted in it (the machine's /dev, /sys).
remove_root() {
  local dir=$1
  [ -d "$dir" ] || return 0
  leave_root "$dir"
  mountpoint -q "$dir/tmp/.X11-unix" && umount -l "$dir/tmp/.X11-unix"
  rm -rf --one-file-system "$dir"
}

# copy_source TOP DIR: the project's files (as git knows them) into DIR/src/gallopix, without build folders.
copy_source() {
  local top=$1 dir=$2
  rm -rf "$dir/src/gallopix"
  mkdir -p "$dir/src/gallopix"
  git -C "$top" ls-files -z --cached --others --exclude-standard |
    tar -C "$top" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$dir/src/gallopix" -xf -
}

# in_root DIR COMMAND...: runs COMMAND in the root as root, with a plain environment (CI passed on).
in_root() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# The packages installed in a root, and their installed size in KiB.
root_packages() { chroot "$1" dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' | grep -c '^ii'; }
root_kib() { chroot "$1" dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size}\n' | awk '$1 == "ii" { s += $2 } END { print s + 0 }'; }
