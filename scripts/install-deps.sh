#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tool need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-format lld
  libwxgtk3.2-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2
  pipewire pipewire-jack wireplumber dbus
  nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils fonts-dejavu-core
  desktop-file-utils file valgrind time bc python3 faketime
  dpkg-dev help2man lintian
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# jackd2 asks about realtime scheduling during install; answer it up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
