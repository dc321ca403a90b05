#!/usr/bin/env bash
# Builds and runs the benchmarks (they start their own JACK server).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${DROVIK_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh > /dev/null
scripts/build.sh build > /dev/null
build/bench/midi_round_trip_bench "$@"
