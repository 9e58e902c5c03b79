#!/usr/bin/env bash
# Makes the Debian package from the build folder, unpacks it into a throw-away
# root and uses it as a new user would: the unpacked program with a home of
# its own (its data in that home's data folder), then lintian,
# desktop-file-validate and appstreamcli on what the package holds.
#   check-package.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (bash scripts/deps.sh --tests)"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/paike_*_amd64.deb)
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"
paike="$work/root/usr/bin/paike"
[ -x "$paike" ] || fail "no /usr/bin/paike in the package"
for f in usr/share/paike/xlt usr/share/paike/help/index.html usr/share/applications/cn.songshi.paike.desktop \
         usr/share/metainfo/cn.songshi.paike.metainfo.xml usr/share/icons/hicolor/scalable/apps/paike.svg \
         usr/share/icons/hicolor/48x48/apps/paike.png usr/share/doc/paike/copyright; do
  [ -e "$work/root/$f" ] || fail "missing from the package: $f"
done
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "the package does not depend on Qt's libraries"

# A new user: nothing yet in the home.
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME QT_QPA_PLATFORM DISPLAY
mkdir -p "$HOME"
data="$HOME/.local/share/paike/data"
version=$("$paike" --version)
echo "$version"
[[ "$version" == "paike "* ]] || fail "--version printed: $version"
"$paike" --help | grep -q "安装方式：数据保存在用户的数据文件夹中（$data）" || fail "--help does not name the data folder"
set +e
"$paike" check >/dev/null 2>"$work/err"; code=$?
set -e
[ "$code" -eq 3 ] || fail "check without a database ended $code"
grep -q "找不到数据库文件" "$work/err" || fail "check without a database said: $(cat "$work/err")"

# The sample school in that data folder, then a backup and a check.
mkdir -p "$HOME/.local/share/paike"
"$build/bin/paike-sample" "$HOME/.local/share/paike" >/dev/null
backup=$("$paike" backup)
[ -s "$backup" ] || fail "backup wrote nothing: $backup"
[[ "$backup" == "$HOME/.local/share/paike/backup_数据库备份/排课_"*.bak ]] || fail "backup went to $backup"
set +e
"$paike" check >"$work/check" 2>&1; code=$?
set -e
[ "$code" -eq 1 ] || fail "check of the half-placed sample school ended $code"
[ -s "$work/check" ] || fail "check printed nothing"
echo "backup: $backup; check: $(wc -l <"$work/check") lines"

desktop-file-validate "$work/root/usr/share/applications/cn.songshi.paike.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/cn.songshi.paike.metainfo.xml"
# lintian: errors fail, warnings are shown.
lintian --no-tag-display-limit "$deb" | tee "$work/lintian"
if grep -q "^E:" "$work/lintian"; then fail "lintian found errors"; fi
echo "PASS"
