# Shell functions for fetching Debian 13's source packages, sourced by windows-deps.sh and web-deps.sh.

# own_sources DIR WHO: a sources list and state folder of our own in DIR, for Debian 13's source packages
# from the archive the machine's apt already uses, while the machine's own apt set-up stays as it is; sets
# apt_own, the options that point apt at them, and reads the list. WHO names the script in what it prints.
own_sources() {
  local dir=$1 who=$2 archive
  archive=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p' | head -n 1 || true)
  [ -n "$archive" ] || archive=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
    /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$archive" ] || { echo "$who: no Debian archive in this machine's apt sources" >&2; exit 1; }
  mkdir -p "$dir/lists/partial" "$dir/archives/partial"
  cat >"$dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive trixie main
LIST
  apt_own=(-o "Dir::Etc::SourceList=$dir/sources.list" -o Dir::Etc::SourceParts=- -o "Dir::State::Lists=$dir/lists"
           -o "Dir::Cache::Archives=$dir/archives" -o APT::Get::List-Cleanup=0)
  apt-get "${apt_own[@]}" -q update >/dev/null
}

# source_version SOURCE: the newest version of SOURCE in our own list.
source_version() { apt-cache "${apt_own[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1; }

# unpacked SOURCE DIR: the source package unpacked in DIR (Debian's own patches applied), its folder printed.
unpacked() {
  rm -rf "$2" && mkdir -p "$2"
  (cd "$2" && apt-get "${apt_own[@]}" -q source --only-source "$1=$(source_version "$1")" >/dev/null)
  find "$2" -mindepth 1 -maxdepth 1 -type d | head -n 1
}
