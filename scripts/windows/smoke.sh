#!/usr/bin/env bash
# A smoke run of the Windows program under Wine, from the unzipped portable
# folder (after scripts/windows/build.sh --tests):
#  1. paike.exe starts on an empty folder, makes a new school and shows its
#     login window;
#  2. the sample school is written into the folder (paike-sample.exe), and
#     paike-cli.exe checks it, backs it up and exports a class timetable as
#     .docx and .pdf and the grade's whole timetable as .xlsx into a folder with spaces and Chinese in its name;
#     the exit codes must be those of the Linux build on the same school, and
#     the files, opened here with LibreOffice and pdftotext, hold the
#     timetable's Chinese text;
#  3. the sample school is opened as a clerk would: log in, a second
#     paike.exe refused, the main window closed;
#  4. every screen is opened and pictured at 1366 x 768 (paike-screenshots.exe)
#     into build-windows/screens, to be looked at.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
source "$here/wine-env.sh"
# paike.exe on Windows' own platform, whatever the test programs before ran on.
unset WINEQT_QPA_PLATFORM WINEQT_QPA_FONTDIR
version=$(sed -n 's/^project(paike VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$root/build-windows/paike-$version-windows-x64.zip
bin=$root/build-windows/build/bin
linux=$root/build/bin
work=$(mktemp -d /tmp/paike-smoke.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "smoke: $*" >&2; exit 1; }

python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work"
app=$work/paike-$version
[ -f "$app/paike.exe" ] || fail "no paike.exe in the zip"

# 1. A new school on an empty folder; the login window.
# (Windows' own platform, in the Xvfb of wine-env.sh: Qt's offscreen one has no fonts there.)
out=$(cd "$app" && PAIKE_QUIT_ON_LOGIN_SHOWN=1 timeout 120 wine paike.exe 2>/dev/null | tr -d '\r') || true
[ "$out" = "login window shown" ] || fail "paike.exe did not show its login window: $out"
[ -s "$app/data/pkmaindata.db" ] || fail "paike.exe made no database in the portable data folder"
echo "smoke: paike.exe started on an empty folder and showed its login window"

# 2. The sample school; the command line.
cp "$bin/paike-sample.exe" "$app/"
(cd "$app" && timeout 300 wine paike-sample.exe . >/dev/null 2>&1) || fail "paike-sample.exe failed"
outdir_name="排课 导出"
mkdir -p "$work/$outdir_name" "$work/linux/data"
cp "$app/data/pkmaindata.db" "$work/linux/data/"
cli() { (cd "$app" && timeout 300 wine paike-cli.exe "$@" >"$work/out.txt" 2>"$work/err.txt"); }
code() { set +e; "$@"; local c=$?; set -e; echo $c; }
linuxcli() { timeout 300 "$linux/paike" --data "$work/linux/data" "$@" >/dev/null 2>&1; }
for cmd in "check" "backup" "export 班级课表 --grade 高一 --class 1 --format docx" \
           "export 总课表 --grade 高一 --format xlsx" \
           "export 班级课表 --grade 高一 --class 1 --format pdf" "frobnicate"; do
  # shellcheck disable=SC2086
  wout=() lout=()
  if [[ "$cmd" == export* ]]; then wout=(--out "$(winepath -w "$work/$outdir_name")"); lout=(--out "$work/linux/out"); fi
  # shellcheck disable=SC2086
  w=$(code cli $cmd "${wout[@]}")
  # shellcheck disable=SC2086
  l=$(code linuxcli $cmd "${lout[@]}")
  [ "$w" = "$l" ] || fail "paike-cli.exe $cmd: exit code $w, on Linux $l ($(tr -d '\r' <"$work/err.txt" | head -3))"
  echo "smoke: paike-cli.exe $cmd: exit code $w, as on Linux"
done
ls "$app/backup_数据库备份/"*.bak >/dev/null 2>&1 || fail "no backup in backup_数据库备份"
cd "$work/$outdir_name"
for ext in docx xlsx pdf; do
  f=$(ls ./*."$ext" 2>/dev/null | head -1)
  [ -n "$f" ] || fail "no .$ext exported"
  if [ "$ext" = pdf ]; then text=$(pdftotext "$f" - 2>/dev/null)
  else
    # Text of a document; a workbook as CSV in UTF-8 (76), not the system's code page.
    to=txt:Text
    [ "$ext" = xlsx ] && to='csv:Text - txt - csv (StarCalc):44,34,76'
    soffice --headless --convert-to "$to" --outdir "$work/txt" "$f" >/dev/null 2>&1 || true
    text=$(cat "$work"/txt/* 2>/dev/null || true)
    rm -rf "$work/txt"
  fi
  grep -q "高一" <<<"$text" && grep -Eq "星期一|周一" <<<"$text" || fail "$f does not hold the timetable's Chinese text"
  echo "smoke: $f opens here and holds the timetable's Chinese text"
done
cd "$root"

# 3. The sample school on Windows' own platform, driven as a clerk would
#    (xdotool in the Xvfb of wine-env.sh): the login window takes the name
#    and password and Enter; the main window comes; a second paike.exe on the
#    same folder says "程序已经运行！" and ends; the main window closed and
#    its question answered, the program ends.
window() {  # window <title pattern> <seconds>: the window's id, once it shows
  local i
  for ((i = 0; i < $2 * 2; i++)); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 && return 0
    sleep 0.5
  done
  return 1
}
shown() {  # the titles of the windows shown, for a failure's message
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$id" 2>/dev/null; done | paste -sd '|'
}
gone() {  # gone <pid> <seconds>
  local i
  for ((i = 0; i < $2 * 2; i++)); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.5; done
  return 1
}
(cd "$app" && exec wine paike.exe >/dev/null 2>&1) &
first=$!
w=$(window "登录" 120) || fail "no login window on the sample school (shown: $(shown))"
sleep 2  # the window fades in
xdotool windowactivate --sync "$w" 2>/dev/null || true
{
  xdotool key --window "$w" ctrl+a && xdotool type --window "$w" admin
  xdotool key --window "$w" Tab ctrl+a && xdotool type --window "$w" paike
  xdotool key --window "$w" Return
} 2>/dev/null  # (xdotool complains of Xvfb's focus; the keys arrive)
main=$(window "松石智能排课" 60) || fail "no main window after logging in (shown: $(shown))"
echo "smoke: logged in through the login window; the main window shows"
(cd "$app" && exec wine paike.exe >/dev/null 2>&1) &
second=$!
m=$(window "错误！" 60) || fail "a second paike.exe on the same folder showed no message (shown: $(shown))"
xdotool key --window "$m" Return 2>/dev/null
gone $second 30 || fail "the second paike.exe did not end after its message"
echo "smoke: a second paike.exe said the program is running, and ended"
# (WM_CLOSE, as the window's close button sends it)
wine taskkill /im paike.exe >/dev/null 2>&1 || true
q=$(window "提示" 30) || fail "closing the main window asked nothing (shown: $(shown))"
xdotool key --window "$q" Return 2>/dev/null
gone $first 60 || fail "paike.exe did not end after its main window was closed"
echo "smoke: the main window closed, its question answered: paike.exe ended"

# 4. Every screen, pictured.
shots=$root/build-windows/screens
rm -rf "$shots" && mkdir -p "$shots"
cp "$bin/paike-screenshots.exe" "$app/"
# (Qt's offscreen platform on Windows reads its fonts from a folder named to it.)
(cd "$app" && WINEQT_QPA_FONTDIR='C:\windows\Fonts' timeout 900 wine paike-screenshots.exe "$(winepath -w "$shots")" >/dev/null 2>&1) ||
  fail "paike-screenshots.exe failed"
echo "smoke: $(ls "$shots" | wc -l) screens pictured under Wine in $shots"
