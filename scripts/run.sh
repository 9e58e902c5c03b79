#!/usr/bin/env bash
# Builds and starts the program. A fresh database is created on first start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/bin/paike "$@"
