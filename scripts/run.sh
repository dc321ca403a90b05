#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the tool and starts its window
# (DROVIK_MIDI_API=sim: against the built-in simulated drum). Without a
# display, or with arguments, it runs drovik-update instead: by default a
# whole update of the built-in simulated drum.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${DROVIK_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh > /dev/null
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target drovik-os-update drovik-update > /dev/null
if [ $# -eq 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/drovik-os-update
fi
if [ $# -eq 0 ]; then
  echo "No display to open the window on: running drovik-update --simulate instead," \
    "a whole update of the built-in simulated drum."
fi
exec build/cli/drovik-update "${@:---simulate}"
