#!/usr/bin/env bash
# Configures and builds into ./build (two parallel jobs: the machines have two
# cores). --tests also installs what only the tests need; --target builds one
# target and what it needs (scripts/run.sh: only the program and its shipped
# files); without it, everything.
#   scripts/build.sh [--tests|--package] [--target name]
set -euo pipefail
cd "$(dirname "$0")/.."
deps=() targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) deps+=("$1"); shift ;;
  esac
done
bash scripts/deps.sh "${deps[@]}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j2 "${targets[@]}"
