#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, headless (Qt's offscreen
# platform), on this Debian machine:
#  - every test program built for Windows (scripts/windows/build.sh --tests);
#    tests that need LibreOffice, Chromium, PostgreSQL, a second user or a
#    small mounted file system skip there and say why;
#  - a smoke run of the real paike.exe and paike-cli.exe from the unzipped
#    folder (scripts/windows/smoke.sh).
#   scripts/windows/test.sh [name pattern]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
pattern=${1:-}
for p in wine wine64 xvfb xauth fonts-wqy-microhei; do dpkg-query -W -f='${Status}' $p 2>/dev/null | grep -q "install ok installed" || missing=1; done
[ -z "${missing:-}" ] || {
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends wine wine64 xvfb xauth fonts-wqy-microhei >/dev/null
}
source "$here/wine-env.sh"
bash "$here/build.sh" --tests

version=$(sed -n 's/^project(paike VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$root/build-windows/paike-$version
bin=$root/build-windows/build/bin
# The tests find Qt, the plugins and the libraries in the portable folder.
export WINEPATH="$(winepath -w "$dist")"
export QT_PLUGIN_PATH="$(winepath -w "$dist")" QT_QPA_PLATFORM=offscreen

failed=() passed=0
for t in "$bin"/tst_*.exe; do
  name=$(basename "$t" .exe)
  [ -n "$pattern" ] && [[ "$name" != *$pattern* ]] && continue
  log=$root/build-windows/$name.log
  if timeout 900 wine "$t" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "pass  $name ($(grep -m1 '^Totals:' "$log" | cut -d, -f1-3 | sed 's/Totals: //'))"
  else
    failed+=("$name")
    echo "FAIL  $name (log: $log)"
    grep -E '^(FAIL!|QFATAL)' -A2 "$log" | head -20 || true
  fi
done
smoke=skipped
if [ -z "$pattern" ]; then
  if bash "$here/smoke.sh"; then smoke=passed; else smoke=FAILED; failed+=(smoke); fi
fi
echo "$passed test programs passed under Wine, ${#failed[@]} failed${failed[*]:+: ${failed[*]}}; smoke run $smoke"
[ ${#failed[@]} -eq 0 ]
