#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that a desktop finds the
# program: the executables, a valid .desktop entry and an icon at every size.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
for program in drovik-os-update drovik-update; do
  test -x "$prefix/bin/$program" || { echo "missing bin/$program"; exit 1; }
done
entry="$prefix/share/applications/drovik-os-update.desktop"
desktop-file-validate "$entry"
grep -qx 'Exec=drovik-os-update' "$entry"
grep -qx 'Icon=drovik-os-update' "$entry"
for size in 16 24 32 48 64 96 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/drovik-os-update.png"
  file "$icon" | grep -q "PNG image data, $size x $size" || { echo "bad icon: $icon"; exit 1; }
done
echo "installed and complete"
