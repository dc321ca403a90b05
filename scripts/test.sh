#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds, and runs every test twice: in a plain
# build (g++), and in a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also builds the fuzzers and runs each for a
# bounded time.
# DROVIK_SKIP_INSTALL=1 skips the package step on a machine already set up.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${DROVIK_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh

scripts/build.sh build
(cd build && ctest --output-on-failure -j2)

CC=clang CXX=clang++ scripts/build.sh build-asan -DDROVIK_SANITIZE=ON -DDROVIK_FUZZ=ON \
  -DDROVIK_BENCHMARKS=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Whole updates over JACK on the real time constants take a minute or two
# each and prove timing, not memory: the plain build runs them; the sanitizers
# see the same code in the shorter runs over JACK and in process.
realtime='UpdatesTheDrumWithTheRealTimings|ADrumThatNeverComesBackIsAskedEverySecondThenGivenUp'
realtime+='|ABusyCableStillGivesAVerifiedUpdate|DrumFault.EndsWithItsTextAndAFailure/AWrongVersionAfterTheUpdate'
(cd build-asan && ctest --output-on-failure -j2 -E "$realtime")
