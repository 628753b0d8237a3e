#!/usr/bin/env bash
# Runs one Windows program of the build under Wine, in a Wine prefix of its own that is made for the run and
# removed after it, its server stopped by `wineserver -k` on that prefix alone: the Windows build's tests
# run through it (CMAKE_CROSSCOMPILING_EMULATOR). Qt's variables reach a program under Wine only with the
# prefix WINE (WINEQT_QPA_PLATFORM arrives as QT_QPA_PLATFORM), so each QT_ variable is passed on that way,
# and Qt Test writes to standard error rather than to the debugger's output, which Wine drops.
# Usage: wine-run.sh [--display] [--sound] PROGRAM.exe [ARGUMENT...]
#   --display  a private X server (Xvfb, 1024x768) for Wine's windows, so Qt's own windows platform runs
#   --sound    a private PulseAudio with a null sink, which Wine's sound driver plays into; without it Wine
#              has no sound device at all
# The options may also come from GALLOPIX_WINE_RUN (e.g. "--display"), for tests whose command CMake makes.
# Each server is the run's own, started here and stopped by its process id.
set -euo pipefail
display=0 sound=0
options=(${GALLOPIX_WINE_RUN:-})
while (($#)) && [[ $1 == --* ]]; do
  options+=("$1")
  shift
done
for option in ${options[@]+"${options[@]}"}; do
  case $option in
    --display) display=1 ;;
    --sound) sound=1 ;;
    *) echo "wine-run.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

folder=$(mktemp -d "${TMPDIR:-/tmp}/gallopix-wine.XXXXXX")
prefix=$folder/prefix
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree=d;mshtml=d"
xvfb= pulse=
stop() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  for pid in $pulse $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$folder"
}
trap stop EXIT

if ((display)); then
  # The server writes its display number once it takes connections.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s $folder/display ]] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "wine-run.sh: Xvfb did not start" >&2; exit 2; }
    sleep 0.1
  done
  [[ -s $folder/display ]] || { echo "wine-run.sh: Xvfb gave no display" >&2; exit 2; }
  export DISPLAY=:$(head -n1 "$folder/display")
else
  unset DISPLAY
fi

# Wine's sound driver finds the private server through these; with no server given it finds none, as
# autospawn is off and the runtime folder is the run's own.
mkdir -m 0700 -p "$folder/runtime"
printf 'autospawn = no\n' >"$folder/client.conf"
export XDG_RUNTIME_DIR=$folder/runtime PULSE_RUNTIME_PATH=$folder/runtime/pulse PULSE_CLIENTCONFIG=$folder/client.conf \
       PULSE_COOKIE=$folder/cookie PULSE_SERVER=unix:$folder/runtime/pulse/native
if ((sound)); then
  HOME=$folder pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
    "--load=module-null-sink sink_name=null" "--load=module-native-protocol-unix auth-anonymous=1" \
    "--load=module-always-sink" >/dev/null 2>&1 &
  pulse=$!
  for _ in $(seq 150); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse" 2>/dev/null || { echo "wine-run.sh: PulseAudio did not start" >&2; exit 2; }
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || { echo "wine-run.sh: PulseAudio does not answer" >&2; exit 2; }
  pactl set-default-sink null >/dev/null 2>&1 || true
fi

while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
export WINEQT_FORCE_STDERR_LOGGING=1
wineboot -i >/dev/null 2>&1
status=0
wine "$@" || status=$?
exit $status
