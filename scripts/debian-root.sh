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
  # Whatever else is mounted inside (the X socket folder, a cache bound in), deepest first: a folder bound
  # from the same file system would otherwise be emptied with the root.
  awk -v root="$dir/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r | while read -r point; do
    umount -l "$point"
  done
  rm -rf --one-file-system "$dir"
}

# copy_source TOP DIR: the project's files (as git knows them) into DIR/src/gallopix, without build folders;
# from a source tarball's folder (no .git), all of it.
copy_source() {
  local top=$1 dir=$2
  rm -rf "$dir/src/gallopix"
  mkdir -p "$dir/src/gallopix"
  if [ -e "$top/.git" ]; then
    git -C "$top" ls-files -z --cached --others --exclude-standard |
      tar -C "$top" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$dir/src/gallopix" -xf -
  else
    tar -C "$top" --exclude='./build*' -cf - . | tar -C "$dir/src/gallopix" -xf -
  fi
}

# in_root DIR COMMAND...: runs COMMAND in the root as root, with a plain environment (CI passed on). A run
# on another clock (faketime's FAKETIME) keeps it there, through the root's own libfaketime.
in_root() {
  local dir=$1 clock=() faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
  shift
  if [ -n "${FAKETIME:-}" ]; then
    if [ -e "$dir$faketime" ]; then
      # Each program keeps the offset on its own: none leaves a shared clock behind in /dev/shm.
      clock=(LD_PRELOAD="$faketime" FAKETIME="$FAKETIME" FAKETIME_DISABLE_SHM=1)
      [ -z "${NO_FAKE_STAT:-}" ] || clock+=(NO_FAKE_STAT="$NO_FAKE_STAT")
      [ -z "${FAKETIME_SKIP_CMDS:-}" ] || clock+=(FAKETIME_SKIP_CMDS="$FAKETIME_SKIP_CMDS")
      [ -z "${FAKETIME_ONLY_CMDS:-}" ] || clock+=(FAKETIME_ONLY_CMDS="$FAKETIME_ONLY_CMDS")
    else
      echo "debian-root: $dir has no libfaketime; the run there keeps the real clock" >&2
    fi
  fi
  chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${clock[@]}" "$@"
}

# The packages installed in a root, and their installed size in KiB.
root_packages() { chroot "$1" dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' | grep -c '^ii'; }
root_kib() { chroot "$1" dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size}\n' | awk '$1 == "ii" { s += $2 } END { print s + 0 }'; }

# kept_root SUITE DIR SET-UP-OPTION WHO: the root of SUITE in DIR, entered, with the project copied in; kept
# from an earlier run while the set-up's package list for SET-UP-OPTION (--tests, --windows) is unchanged,
# else made anew. WHO names the script in what it prints. The list is DIR/var/lib/gallopix-packages, which
# the caller writes once the set-up has run (keep_package_list).
kept_root() {
  local suite=$1 dir=$2 option=$3 who=$4 kept="$2/var/lib/gallopix-packages" started
  if [ -f "$kept" ]; then
    enter_root "$dir"
    copy_source "$top" "$dir"
    if ! diff -q <(in_root "$dir" bash /src/gallopix/scripts/setup.sh "$option" --list) "$kept" >/dev/null; then
      echo "$who: the set-up's package list changed; the $suite root is made anew"
      leave_root "$dir"
      rm -f "$kept"
    fi
  fi
  if [ ! -f "$kept" ]; then
    started=$SECONDS
    make_root "$suite" "$dir"
    enter_root "$dir"
    copy_source "$top" "$dir"
    echo "$who: a fresh minimal $suite root in $((SECONDS - started))s"
  fi
}

# keep_package_list DIR SET-UP-OPTION: records what the root was set up with, for kept_root.
keep_package_list() {
  in_root "$1" bash /src/gallopix/scripts/setup.sh "$2" --list >"$1/var/lib/gallopix-packages"
}
