#!/usr/bin/env bash
# Soak test of the program's start (not run by CI): N first starts (the
# database created each time) and N starts on an existing database, while
# busy loops load the machine. Every start must reach its login window and end
# cleanly; anything else is listed with the program's last error output.
#   bash scripts/soak-startup.sh [N=200] [busy loops=2]
# Build first (bash scripts/build.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
n=${1:-200}
loops=${2:-2}
[ -x build/bin/paike ] || { echo "build/bin/paike is missing: run bash scripts/build.sh" >&2; exit 2; }

work=$(mktemp -d)
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cp build/bin/paike "$work/"
mkdir -p "$work/data"
for _ in $(seq "$loops"); do
  (while :; do :; done) &
  busy+=($!)
done

failures=0
start() {  # kind number
  local out rc
  out=$(PAIKE_QUIT_ON_LOGIN_SHOWN=1 QT_QPA_PLATFORM=offscreen timeout 60 "$work/paike" 2>"$work/stderr")
  rc=$?
  if [ "$rc" -ne 0 ] || [[ "$out" != *"login window shown"* ]]; then
    failures=$((failures + 1))
    local why="exit $rc"
    [ "$rc" -gt 128 ] && why="$why (signal $((rc - 128)))"
    echo "$1 start $2: $why"
    tail -n 5 "$work/stderr" | sed 's/^/    /'
  fi
}

began=$(date +%s)
for i in $(seq "$n"); do
  rm -f "$work"/data/pkmaindata.db*
  start first "$i"
done
for i in $(seq "$n"); do start existing "$i"; done
echo "$((2 * n)) starts ($n first, $n on an existing database) with $loops busy loops in $(( $(date +%s) - began )) s: $failures failed"
[ "$failures" -eq 0 ]
