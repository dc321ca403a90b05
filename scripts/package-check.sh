#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as a user gets
# it: lintian finds no error; installed with apt, it holds what it should, both
# programs run from /usr/bin, the window opens with the simulated drum and
# with whatever MIDI system the machine has, and the desktop entry is valid;
# purged, nothing of it is left. The package is purged again on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh)
name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

echo "lintian $deb"
lintian --fail-on error --tag-display-limit 0 "$deb"

installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$name" 2> /dev/null)" = installed ]; }
if installed; then
  echo "$name is installed already: this check installs and removes it itself"
  exit 1
fi
work=$(mktemp -d)
purge() {
  if installed; then $sudo apt-get remove --purge -y -q "$name" > /dev/null; fi
  rm -rf "$work"
}
trap purge EXIT
$sudo apt-get install -y -q "$(realpath "$deb")"
dpkg -L "$name" | grep -v '^/\.$' > "$work/list"

echo "the package's files"
expected=(
  /usr/bin/drovik-os-update /usr/bin/drovik-update
  /usr/share/applications/drovik-os-update.desktop
  /usr/share/man/man1/drovik-os-update.1.gz /usr/share/man/man1/drovik-update.1.gz
  "/usr/share/doc/$name/copyright" "/usr/share/doc/$name/changelog.gz"
)
for size in 16 24 32 48 64 96 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/drovik-os-update.png")
done
for file in "${expected[@]}"; do
  if ! grep -qxF "$file" "$work/list" || [ ! -f "$file" ]; then
    echo "missing: $file"
    exit 1
  fi
done
! grep -q drovik-sim "$work/list" || { echo "drovik-sim is a tool for tests, not shipped"; exit 1; }

echo "the programs from /usr/bin"
export XDG_CONFIG_HOME=$work/config JACK_NO_START_SERVER=1
[ "$(/usr/bin/drovik-update --version)" = "drovik-update $version" ] ||
  { echo "drovik-update --version does not say $version"; exit 1; }
/usr/bin/drovik-update --simulate > "$work/simulate" ||
  { cat "$work/simulate"; echo "drovik-update --simulate failed"; exit 1; }
tail -n1 "$work/simulate"
desktop-file-validate /usr/share/applications/drovik-os-update.desktop
# With the simulated drum the port dialog opens over the window; with no MIDI
# system at all (as on a bare CI machine) the window still opens and says why.
scripts/window-check.sh '^MIDI Interfaces$' env DROVIK_MIDI_API=sim /usr/bin/drovik-os-update
scripts/window-check.sh '^Vantor Drovik OS Update' env -u DROVIK_MIDI_API /usr/bin/drovik-os-update

echo "removal"
$sudo apt-get remove --purge -y -q "$name" > /dev/null
! installed || { echo "$name is still installed"; exit 1; }
left=0
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A directory stays while another package owns it or keeps files in it.
  if [ -d "$path" ] && [ ! -L "$path" ] &&
    { dpkg -S "$path" > /dev/null 2>&1 || [ -n "$(ls -A "$path")" ]; }; then
    continue
  fi
  echo "left behind: $path"
  left=1
done < "$work/list"
[ "$left" = 0 ] || exit 1
echo "$name $version: built, installed, run and removed"
