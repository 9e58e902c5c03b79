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
for p in wine wine64 xvfb xauth xdotool fonts-wqy-microhei; do dpkg-query -W -f='${Status}' $p 2>/dev/null | grep -q "install ok installed" || missing=1; done
[ -z "${missing:-}" ] || {
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends wine wine64 xvfb xauth xdotool fonts-wqy-microhei >/dev/null
}
source "$here/wine-env.sh"
bash "$here/build.sh" --tests

version=$(sed -n 's/^project(paike VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$root/build-windows/paike-$version
bin=$root/build-windows/build/bin
# The test programs run from a copy of the portable folder, as the program
# does: Qt, its plugins (qt.conf) and the shipped folders beside them, and
# Qt's test library from the toolchain (the zip has no use for it).
prefix=$(bash "$here/toolchain.sh" --prefix)
run=$root/build-windows/tests-run
rm -rf "$run"
cp -r "$dist" "$run"
rm -rf "$run/data"
cp "$prefix/qt/bin/Qt6Test.dll" "$bin"/*.exe "$run/"
# Wine hands QT_ variables to Windows programs only when they are written
# with WINE before them.
# Qt's offscreen platform on Windows reads fonts from a folder of its own:
# the Wine prefix's (with the Chinese font of wine-env.sh).
export WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR='C:\windows\Fonts'

# Two at a time (the machine's two cores; each program is mostly one thread).
# A program whose tests have all run and passed sometimes never ends under
# Wine: the C++ runtime's unloading (libstdc++-6.dll) waits for ever after
# QtTest's last line (seen with the login window's tests; the program itself
# ends when its login window is closed). Such a program is ended 30 seconds
# after its log is finished, counted by what its log says, and named.
finished() { grep -q '^\*\*\*\*\*\*\*\*\* Finished testing' "$1" 2>/dev/null; }
one() {
  local name=$1 log=$root/build-windows/$1.log code=0 hung=""
  rm -f "$log"
  # QtTest's own log file: under Wine its standard output reaches no pipe.
  (cd "$run" && exec timeout 900 wine "$name.exe" -o "$(winepath -w "$log"),txt" >"$log.console" 2>&1) &
  local pid=$! after=0
  while kill -0 $pid 2>/dev/null; do
    sleep 1
    if finished "$log"; then
      after=$((after + 1))
      if [ $after -ge 30 ]; then hung=" — hung at exit, ended"; pkill -f "$name.exe" || true; kill $pid 2>/dev/null || true; fi
    fi
  done
  wait $pid || code=$?
  if { [ $code -eq 0 ] || [ -n "$hung" ]; } && finished "$log" && grep -q '^Totals: [0-9]* passed, 0 failed' "$log"; then
    echo "pass  $name ($(grep -m1 '^Totals:' "$log" | cut -d, -f1-3 | sed 's/Totals: //')$hung)" >"$log.result"
  else
    { echo "FAIL  $name (log: $log)"; grep -E '^(FAIL!|QFATAL)' -A2 "$log" | head -20 || true; } >"$log.result"
  fi
  cat "$log.result"
}
names=()
for t in "$run"/tst_*.exe; do
  name=$(basename "$t" .exe)
  [ -n "$pattern" ] && [[ "$name" != *$pattern* ]] && continue
  names+=("$name")
done
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
  one "$name" &
done
wait
# A program that failed runs once more, alone: a window test can lose a race
# under Wine when two programs share the cores. Passing then is said, with
# the first run's log kept beside.
failed=() passed=0 again=()
for name in "${names[@]}"; do
  if grep -q '^pass' "$root/build-windows/$name.log.result"; then passed=$((passed + 1)); continue; fi
  log=$root/build-windows/$name.log
  cp "$log" "$log.first" 2>/dev/null || true
  echo "again $name (alone)"
  if one "$name" | grep -q '^pass'; then passed=$((passed + 1)); again+=("$name"); else failed+=("$name"); fi
done
[ ${#again[@]} -eq 0 ] || echo "passed on a second run alone: ${again[*]} (first runs' logs: build-windows/<name>.log.first)"
smoke=skipped
if [ -z "$pattern" ]; then
  if bash "$here/smoke.sh"; then smoke=passed; else smoke=FAILED; failed+=(smoke); fi
fi
echo "$passed test programs passed under Wine, ${#failed[@]} failed${failed[*]:+: ${failed[*]}}; smoke run $smoke"
[ ${#failed[@]} -eq 0 ]
