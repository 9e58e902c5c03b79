#!/usr/bin/env bash
# Builds and starts the program. A fresh database is created on first start.
# Only the program and what it needs are built (not the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target paike
exec ./build/bin/paike "$@"
