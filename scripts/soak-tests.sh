#!/usr/bin/env bash
# Runs chosen ctest tests again and again on a busy machine, and prints each test's passes out of the runs.
# Round after round, the tests run one after another; two busy loops (normal priority, each ended by its
# process id when the soak ends, and by `timeout` after SOAK_LOOP_SECONDS at the latest) keep two cores
# busy throughout. With --second FOLDER, every run has a second copy of the same test beside it, started at
# the same moment from the other build folder, as when two checkouts or two CI legs test at once.
# Usage: scripts/soak-tests.sh [-n RUNS] [--build FOLDER] [--second FOLDER] [--no-loops] TEST...
#   TEST: a test's full ctest name (e2e.orca_game); RUNS defaults to 5; FOLDER to build-test-plain.
# The output of each failed run is kept in FOLDER/soak-logs; the last lines give the table.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build="$top/build-test-plain"
second=""
loops=2
tests=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --build) build=$(realpath "$2"); shift 2 ;;
    --second) second=$(realpath "$2"); shift 2 ;;
    --no-loops) loops=0; shift ;;
    -*) echo "soak-tests: unknown option $1" >&2; exit 2 ;;
    *) tests+=("$1"); shift ;;
  esac
done
[ ${#tests[@]} -gt 0 ] || { sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "soak-tests: -n takes a count of runs" >&2; exit 2; }
folders=("$build")
[ -z "$second" ] || folders+=("$second")
for folder in "${folders[@]}"; do
  [ -f "$folder/CTestTestfile.cmake" ] || { echo "soak-tests: $folder is no build folder" >&2; exit 2; }
  for test in "${tests[@]}"; do
    ctest --test-dir "$folder" -N -R "^${test//./\\.}\$" | grep -q '^Total Tests: 1$' ||
      { echo "soak-tests: no test $test in $folder" >&2; exit 2; }
  done
done

logs="$build/soak-logs"
mkdir -p "$logs"
busy=()
running=()
# stop_tree PID: stops the process and everything it started, by their process ids, the deepest first.
stop_tree() {
  local child
  for child in $(pgrep -P "$1"); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
# At the end, and when the soak is stopped early: the loops, and any test still running with its servers.
stop_all() {
  local pid
  for pid in "${running[@]}" "${busy[@]}"; do stop_tree "$pid"; done
  for pid in "${running[@]}" "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  running=()
  busy=()
}
trap stop_all EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$loops"); do
  timeout "${SOAK_LOOP_SECONDS:-14400}" bash -c 'while :; do :; done' &
  busy+=($!)
done

declare -A passed second_passed
for test in "${tests[@]}"; do passed[$test]=0; second_passed[$test]=0; done
# run_one FOLDER TEST LOG: the test once from that folder; its status.
run_one() {
  ctest --test-dir "$1" -R "^${2//./\\.}\$" --output-on-failure >"$3" 2>&1 &&
    grep -q '^100% tests passed' "$3" && ! grep -q 'Skipped\|Not Run' "$3"
}
started=$SECONDS
for run in $(seq "$runs"); do
  for test in "${tests[@]}"; do
    log="$logs/$test-$run.log"
    other_pid=""
    if [ -n "$second" ]; then
      run_one "$second" "$test" "$log.second" &
      other_pid=$!
    fi
    run_one "$build" "$test" "$log" &
    own_pid=$!
    running=("$own_pid" $other_pid)
    result=passed
    if wait "$own_pid"; then
      passed[$test]=$((passed[$test] + 1))
    else
      result=FAILED
    fi
    other=""
    if [ -n "$other_pid" ]; then
      if wait "$other_pid"; then
        second_passed[$test]=$((second_passed[$test] + 1)); other=", beside it passed"
        rm -f "$log.second"
      else
        other=", beside it FAILED ($log.second)"
      fi
    fi
    running=()
    if [ $result = passed ]; then
      rm -f "$log"
    else
      result="FAILED ($log: $(grep -m1 -E '^(FAILED|Traceback)' "$log" || echo 'see the log'))"
    fi
    echo "soak: run $run/$runs $test $result$other, load $(cut -d' ' -f1 /proc/loadavg)"
  done
done
stop_all
echo "soak: $runs runs of ${#tests[@]} tests in $((SECONDS - started)) s, $loops busy loops beside them" \
  "${second:+and a second copy from $second}"
printf '%-40s %s\n' test passed
for test in "${tests[@]}"; do
  printf '%-40s %s/%s%s\n' "$test" "${passed[$test]}" "$runs" \
    "${second:+   beside it ${second_passed[$test]}/$runs}"
done
