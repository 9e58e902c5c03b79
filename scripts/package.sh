#!/usr/bin/env bash
# Builds the program and makes the Debian package; prints its path.
#   scripts/package.sh                build/paike_<version>_amd64.deb
#   scripts/package.sh --arch arm64   build-arm64/paike_<version>_arm64.deb, cross-built
#                                     with Debian's g++-aarch64-linux-gnu against Debian's
#                                     arm64 packages (multiarch); the same source
set -euo pipefail
cd "$(dirname "$0")/.."
arch=amd64
[ "${1:-}" = "--arch" ] && arch=${2:?"--arch amd64|arm64"}
case "$arch" in
  amd64)
    bash scripts/build.sh --package
    (cd build && cpack -G DEB >/dev/null)
    ls -1 "$PWD"/build/paike_*_amd64.deb ;;
  arm64)
    bash scripts/deps.sh
    bash scripts/deps.sh --arm64
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    cmake -S . -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/arm64/aarch64.cmake" -DPAIKE_TESTS=OFF >/dev/null
    cmake --build build-arm64 -j2
    # dpkg-shlibdeps reads the arm64 libraries' symbols with the cross objdump
    (cd build-arm64 && DEB_HOST_ARCH=arm64 DEB_HOST_GNU_TYPE=aarch64-linux-gnu cpack -G DEB >/dev/null)
    ls -1 "$PWD"/build-arm64/paike_*_arm64.deb ;;
  *) echo "scripts/package.sh: no such architecture: $arch (amd64, arm64)" >&2; exit 2 ;;
esac
