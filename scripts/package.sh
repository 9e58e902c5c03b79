#!/usr/bin/env bash
# Builds the program and makes the Debian package in build/
# (paike_<version>_amd64.deb); prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --package
(cd build && cpack -G DEB >/dev/null)
ls -1 "$PWD"/build/paike_*_amd64.deb
