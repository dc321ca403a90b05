#!/usr/bin/env bash
# Builds the Debian package: a Release build of the two programs in
# build-package/ (no tests, benchmarks, sanitizers or fuzzer hooks), with
# Debian's own compiler and linker flags, then cpack. Prints the .deb's path:
# build-package/vantor-drovik-os-update_VERSION_ARCH.deb.
# DROVIK_PACKAGE_DIR=DIR builds elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${DROVIK_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh > /dev/null
dir=${DROVIK_PACKAGE_DIR:-build-package}

# Files and directories in the package get Debian's usual modes whatever the
# caller's umask.
umask 022
# Hardening and reproducible paths as in any Debian package; no debug
# information, since the programs are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DDROVIK_PACKAGE=ON -DDROVIK_TESTS=OFF -DDROVIK_BENCHMARKS=OFF \
  -DDROVIK_SANITIZE=OFF -DDROVIK_FUZZ=OFF > /dev/null
cmake --build "$dir" -j2 >&2
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/*.deb
