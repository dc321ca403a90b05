#!/bin/bash
# The README's pictures of the window, taken by the window tests: run the
# tests first (scripts/test.sh, or ctest -R MainWindow in a build), then this
# copies the window's pictures from that build into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shots=$build/tests/app/screenshots
for name in window-start window-mid-update window-after-update window-after-failure; do
  if [ ! -f "$shots/$name.png" ]; then
    echo "update-pictures: $shots/$name.png is missing; run the window tests in $build first" >&2
    exit 1
  fi
  cp "$shots/$name.png" "docs/$name.png"
done
echo "update-pictures: docs/ holds the pictures from $shots"
