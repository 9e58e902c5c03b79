#!/usr/bin/env bash
# Renders the pictures of the help (help/images/<menu item>.png, plus the main
# window and the login window) from the real screens on the sample school,
# offscreen. Rerun it whenever a screen changes or a new one is registered:
#   bash scripts/helppictures.sh            (builds first when needed)
# A screen that is not registered yet simply gets no picture; the help shows
# its caption until it has one.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/bin/paike-screenshots ]; then bash scripts/build.sh; fi
export QT_QPA_PLATFORM=offscreen
out=help/images
mkdir -p "$out"
# The help pages name their pictures; render exactly those.
mapfile -t names < <(grep -oh 'images/[A-Za-z_]*\.png' help/*.html | sed 's#images/##; s#\.png##' | sort -u)
build/bin/paike-screenshots "$out" "${names[@]}" 2> >(grep -v '^  message' >&2)
# Pictures no page names any more go away.
for f in "$out"/*.png; do
  n=$(basename "$f" .png)
  printf '%s\n' "${names[@]}" | grep -qx "$n" || rm -f "$f"
done
ls "$out"
