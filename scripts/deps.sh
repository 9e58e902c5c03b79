#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when missing;
# with --tests also those only the tests need, with --package what making the
# Debian package needs, with --arm64 what cross-building the package for
# arm64 needs (Debian's arm64 packages beside the machine's own: multiarch).
set -euo pipefail
pkgs=(cmake g++ ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev
      qt6-translations-l10n fonts-wqy-microhei libzip-dev ccache
      libsodium-dev libfreexl-dev
      libqt6sql6-psql)
# making the Debian package: dpkg-shlibdeps finds the libraries it depends on
package_pkgs=(dpkg-dev)
# tests only: the benchmarks' library; LibreOffice opens the workbooks and
# documents we write; PDF read back (poppler), the web page in a real browser,
# calendars parsed by an independent reader; the package is checked by
# lintian, desktop-file-validate and appstreamcli; a PostgreSQL server of
# the tests' own (scripts/test-postgresql.sh)
test_pkgs=(libbenchmark-dev
           libreoffice-calc-nogui libreoffice-writer-nogui
           poppler-utils chromium python3-icalendar
           "${package_pkgs[@]}" lintian desktop-file-utils appstream
           postgresql)
# cross-building for arm64: the compiler, the arm64 libraries, qemu to run the result
arm64_pkgs=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user-static
            qt6-base-dev:arm64 libqt6sql6-sqlite:arm64 libsqlite3-dev:arm64 libsodium-dev:arm64
            libzip-dev:arm64 libfreexl-dev:arm64)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
case "${1:-}" in
  --tests) pkgs+=("${test_pkgs[@]}") ;;
  --package) pkgs+=("${package_pkgs[@]}") ;;
  --arm64)
    pkgs+=("${package_pkgs[@]}" "${arm64_pkgs[@]}")
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      $SUDO dpkg --add-architecture arm64
      $SUDO apt-get update -qq
    fi ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
