#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tool need:
# scripts/install-deps.sh [build|rest]. With "build", only what the build
# itself needs; with "rest", everything else (what the tests, the programs
# and the package check run). Without, all of them.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

build=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-format lld
  libwxgtk3.2-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev
  nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)
rest=(
  jackd2
  pipewire pipewire-jack wireplumber dbus
  xvfb xauth xdotool imagemagick x11-utils fonts-dejavu-core
  desktop-file-utils file valgrind time bc python3 faketime
  dpkg-dev help2man lintian
)
case "${1:-all}" in
  build) packages=("${build[@]}") ;;
  rest) packages=("${rest[@]}") ;;
  all) packages=("${build[@]}" "${rest[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [build|rest]" >&2
    exit 2
    ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# jackd2 asks about realtime scheduling during install; answer it up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
