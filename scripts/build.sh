#!/usr/bin/env bash
# Configures and builds into ./build (two parallel jobs: the machines have two
# cores). --tests also installs what only the tests need.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh "$@"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j2
