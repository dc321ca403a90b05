#!/usr/bin/env bash
# Builds and runs every benchmark (they start their own JACK server), measures
# a whole simulated update's time and peak memory, and prints one table.
# The whole update over a 5-pin MIDI cable takes over five minutes: by default
# it goes over USB-MIDI whole and over the cable with a sixteenth of each
# section (about a minute for both); DROVIK_BENCH_FULL=1 adds the whole image
# over the cable.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${DROVIK_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh > /dev/null
scripts/build.sh build > /dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {
  local bench=$1
  shift
  echo "running $bench..." >&2
  build/bench/$bench --benchmark_format=json --benchmark_out="$out/$bench.json" \
    --benchmark_out_format=json "$@" > /dev/null
}
for bench in frame_bench midi_round_trip_bench transfer_bench; do
  run $bench
done
if [ "${DROVIK_BENCH_FULL:-0}" = 1 ]; then
  run update_bench
else
  run update_bench --benchmark_filter='BM_UpdateOverUsb|BM_UpdateOverFivePinCut'
fi
echo "running drovik-update --simulate..." >&2
start=$(date +%s.%N)
/usr/bin/time -f %M -o "$out/peak_kb" build/cli/drovik-update --simulate > /dev/null
seconds=$(echo "$(date +%s.%N) - $start" | bc)
python3 bench/report.py "$out/frame_bench.json" "$out/midi_round_trip_bench.json" \
  "$out/transfer_bench.json" "$out/update_bench.json" "$(cat "$out/peak_kb")" "$seconds"
