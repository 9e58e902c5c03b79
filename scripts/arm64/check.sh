#!/usr/bin/env bash
# Makes the arm64 package (scripts/package.sh --arch arm64) and runs what it
# installs under qemu-user on the large sample school: --version, check, and
# export 网页, whose folder must be the same, file for file, as the one this
# machine's own build writes.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(bash scripts/package.sh --arch arm64 | tail -1)
[ -x build/bin/paike ] && [ -x build/bin/paike-sample ] || bash scripts/build.sh --target paike --target paike-sample
work=$(mktemp -d /tmp/paike-arm64.XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
arm=(qemu-aarch64-static "$work/root/usr/bin/paike")
export QT_QPA_PLATFORM=offscreen
fail() { echo "arm64: $*" >&2; exit 1; }

version=$(sed -n 's/^project(paike VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("${arm[@]}" --version)" = "paike $version" ] || fail "--version does not say paike $version"
mkdir -p "$work/school"
build/bin/paike-sample --large "$work/school" >/dev/null
"${arm[@]}" --data "$work/school/data" check >/dev/null || fail "check failed (exit code $?)"
"${arm[@]}" --data "$work/school/data" export 网页 --out "$work/arm64" >/dev/null || fail "export 网页 failed"
build/bin/paike --data "$work/school/data" export 网页 --out "$work/amd64" >/dev/null
diff -r "$work"/arm64/*/ "$work"/amd64/*/ >/dev/null || fail "the web folder differs from this machine's"
echo "arm64: $(basename "$deb") ($(du -k "$deb" | cut -f1) KB): --version, check and export 网页 under qemu, the same web folder as on $(dpkg --print-architecture)"
