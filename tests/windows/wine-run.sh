#!/usr/bin/env bash
# Runs one Windows program of the build under Wine, in a Wine prefix of its own that is made for the run and
# removed after it, its server stopped by `wineserver -k` on that prefix alone: the Windows build's tests
# run through it (CMAKE_CROSSCOMPILING_EMULATOR). Qt's variables reach a program under Wine only with the
# prefix WINE (WINEQT_QPA_PLATFORM arrives as QT_QPA_PLATFORM), so each QT_ variable is passed on that way,
# and Qt Test writes to standard error rather than to the debugger's output, which Wine drops.
# Usage: wine-run.sh PROGRAM.exe [ARGUMENT...]
set -euo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/gallopix-wine.XXXXXX")
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree=d;mshtml=d"
stop() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap stop EXIT
while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
export WINEQT_FORCE_STDERR_LOGGING=1
wineboot -i >/dev/null 2>&1
status=0
wine "$@" || status=$?
exit $status
