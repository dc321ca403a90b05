#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds, and runs every test twice: in a plain
# build (g++), and in a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also builds the fuzzers and runs each for a
# bounded time, two at a time beside the tests. The whole updates on the real
# time constants run in the plain build only, beside all the rest. Ends with
# each stage's time.
# DROVIK_SKIP_INSTALL=1 skips the package step on a machine already set up.
# DROVIK_STAGE_LOG=FILE adds the stages' times to FILE instead, as "NAME
# SECONDS" lines (.ci/run prints them with its own).
set -euo pipefail
cd "$(dirname "$0")/.."
own_log=0
if [ -z "${DROVIK_STAGE_LOG:-}" ]; then
  DROVIK_STAGE_LOG=$(mktemp)
  own_log=1
fi
# Runs one stage and notes its time, failed or not; returns its status.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "$name $((SECONDS - start))" >> "$DROVIK_STAGE_LOG"
  return $status
}
background=""
realtime=""
installer=""
finish() {
  local status=$?
  # An install stopped halfway would leave the package system for the next
  # run to mend: it is waited for, never stopped.
  [ -z "$installer" ] || wait "$installer" 2> /dev/null || true
  [ -z "$background" ] || kill -- "-$background" 2> /dev/null || true
  [ -z "$realtime" ] || kill -- "-$realtime" 2> /dev/null || true
  if [ "$own_log" = 1 ]; then
    awk '{ printf "%-12s %5d s\n", $1, $2 }' "$DROVIK_STAGE_LOG"
    printf "%-12s %5d s\n" total "$SECONDS"
    rm -f "$DROVIK_STAGE_LOG"
  fi
  exit $status
}
trap finish EXIT

export -f stage
export DROVIK_STAGE_LOG
# The packages the tests run are installed while the plain build compiles:
# the one waits on the disk and the network, the other on the CPU.
if [ "${DROVIK_SKIP_INSTALL:-0}" != 1 ]; then
  stage install scripts/install-deps.sh build
  install_log=$(mktemp)
  setsid bash -c 'stage install-rest scripts/install-deps.sh rest' > "$install_log" 2>&1 &
  installer=$!
fi

stage build scripts/build.sh build
if [ -n "$installer" ]; then
  status=0
  wait "$installer" || status=$?
  installer=""
  [ "$status" = 0 ] || { cat "$install_log"; exit $status; }
  rm -f "$install_log"
fi
# The plain build's whole updates on the real time constants take minutes,
# spent waiting on the drum, not on the CPU: they run from here to the end,
# beside everything else, in a process group of their own.
realtime_log=$(mktemp)
setsid bash -c 'stage test-realtime ctest --test-dir build --output-on-failure -j2 -L realtime' \
  > "$realtime_log" 2>&1 &
realtime=$!
# The sanitizer build is built at the lowest priority while the plain build's
# tests run: they spend most of their time waiting on timers, pipes and JACK,
# and get the CPU whenever they ask for it. Its own process group, so that a
# failed test stops it whole; its output is shown if it fails.
asan_log=$(mktemp)
setsid nice -n 19 bash -c 'stage build-asan env CC=clang CXX=clang++ scripts/build.sh build-asan \
  -DDROVIK_SANITIZE=ON -DDROVIK_FUZZ=ON -DDROVIK_BENCHMARKS=OFF' > "$asan_log" 2>&1 &
background=$!
stage test ctest --test-dir build --output-on-failure -j3 -LE realtime
status=0
wait "$background" || status=$?
background=""
[ "$status" = 0 ] || { cat "$asan_log"; exit $status; }
rm -f "$asan_log"

source scripts/asan-env.sh
# The fuzzers run for a set time each and are busy all of it, where the tests
# mostly wait: they run beside the tests, at the lowest priority, two at a
# time.
fuzz_log=$(mktemp)
setsid nice -n 19 bash -c 'source scripts/asan-env.sh
  stage fuzz-asan ctest --test-dir build-asan --output-on-failure -j2 "${asan_fuzzers[@]}"' \
  > "$fuzz_log" 2>&1 &
background=$!
stage test-asan ctest --test-dir build-asan --output-on-failure -j3 "${asan_tests[@]}"
status=0
wait "$background" || status=$?
background=""
cat "$fuzz_log"
rm -f "$fuzz_log"
[ "$status" = 0 ] || exit $status
wait "$realtime" || status=$?
realtime=""
cat "$realtime_log"
rm -f "$realtime_log"
exit $status
