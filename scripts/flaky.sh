#!/usr/bin/env bash
# Runs the whole test suite N times in a row under load, to find the tests
# that pass only sometimes: scripts/flaky.sh N
# A run is the plain build's tests, then, if build-asan/ exists, the sanitizer
# build's tests and fuzzers with the same exclusions as scripts/test.sh. The
# load is a CPU hog on every core (one busy process a core, at the tests' own
# priority, started and stopped by its pid), so each run has about half the
# machine a quiet run would have. Per run it prints pass or fail, the names of
# the failed tests and the wall time, and keeps ctest's output; the exit status
# is non-zero if any run failed. Builds once at the start (scripts/build.sh);
# the runs rebuild nothing.
# DROVIK_FLAKY_FILTER=REGEX runs only the tests whose names match (ctest -R),
# e.g. DROVIK_FLAKY_FILTER=MidiStreamTest for a quick try.
# DROVIK_FLAKY_DIRS="PLAIN ASAN" names other build trees (default: build build-asan).
# DROVIK_FLAKY_LOAD=suites makes the load a second suite instead of the hog:
# the plain build's tests and the sanitizer build's run at the same time,
# each the other's load.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:?usage: scripts/flaky.sh N}
filter=()
[ -z "${DROVIK_FLAKY_FILTER:-}" ] || filter=(-R "$DROVIK_FLAKY_FILTER")

read -r plain asan <<< "${DROVIK_FLAKY_DIRS:-build build-asan}"
scripts/build.sh "$plain"
[ ! -d "$asan" ] || scripts/build.sh "$asan"
source scripts/asan-env.sh

logs=$(mktemp -d "${TMPDIR:-/tmp}/drovik-flaky.XXXXXX")
echo "ctest's output goes to $logs"
hogs=()
stop_hogs() {
  local pid
  for pid in "${hogs[@]}"; do kill "$pid" 2> /dev/null || true; done
  hogs=()
}
trap stop_hogs EXIT

# Runs ctest in DIR with ARGS; the failed tests' names go to the file in
# $failures, so that a suite run in the background reports them too.
suite() {
  local dir=$1 log=$2
  shift 2
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  if ! ctest --test-dir "$dir" --output-on-failure "${filter[@]}" "$@" > "$log" 2>&1; then
    if [ -s "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
      sed "s|^[0-9]*:|$dir: |" "$dir/Testing/Temporary/LastTestsFailed.log" >> "$failures"
    else
      echo "$dir: ctest failed (see $log)" >> "$failures"
    fi
  fi
}

# The sanitizer build's tests, then its fuzzers.
asan_suite() {
  suite "$asan" "$logs/$run-asan.log" -j3 "${asan_tests[@]}"
  suite "$asan" "$logs/$run-fuzz.log" -j2 "${asan_fuzzers[@]}"
}

bad_runs=0
for run in $(seq "$runs"); do
  if [ "${DROVIK_FLAKY_LOAD:-hog}" != suites ]; then
    for _ in $(seq "$(nproc)"); do
      yes > /dev/null &
      hogs+=($!)
    done
  fi
  start=$SECONDS
  failures="$logs/$run-failed"
  : > "$failures"
  if [ "${DROVIK_FLAKY_LOAD:-hog}" = suites ] && [ -d "$asan" ]; then
    asan_suite &
    asan_pid=$!
    suite "$plain" "$logs/$run-plain.log" -j3
    wait "$asan_pid"
  else
    suite "$plain" "$logs/$run-plain.log" -j3
    [ ! -d "$asan" ] || asan_suite
  fi
  stop_hogs
  if [ ! -s "$failures" ]; then
    echo "run $run: pass, $((SECONDS - start)) s"
  else
    bad_runs=$((bad_runs + 1))
    echo "run $run: FAIL, $((SECONDS - start)) s"
    sed 's/^/  /' "$failures"
  fi
done
echo "$bad_runs of $runs runs failed"
[ "$bad_runs" = 0 ]
