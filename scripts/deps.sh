#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when missing.
set -euo pipefail
pkgs=(cmake g++ ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev
      libbenchmark-dev fonts-wqy-microhei libzip-dev ccache
      libsodium-dev libssl-dev libfreexl-dev
      # tests only: LibreOffice opens the workbooks and documents we write
      libreoffice-calc-nogui libreoffice-writer-nogui
      # tests only: PDF read back, the web page in a real browser, calendars
      # parsed by an independent reader
      poppler-utils chromium python3-icalendar)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
