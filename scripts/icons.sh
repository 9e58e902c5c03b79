#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/paike.svg) at the sizes the
# desktops use (packaging/icons/paike-<size>.png, committed). Rerun after
# changing the drawing. Needs rsvg-convert (Debian librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" paike.svg -o "paike-$size.png"
done
ls
