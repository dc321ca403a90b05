#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the tool and runs it; arguments go to
# drovik-update (default: a whole update of the built-in simulated drum).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${DROVIK_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh > /dev/null
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target drovik-update > /dev/null
exec build/cli/drovik-update "${@:---simulate}"
