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
# Without a Chinese font the printouts would have no text.
dpkg-deb -f "$deb" Depends | grep -q "fonts-wqy-microhei | fonts-noto-cjk" || fail "the package does not depend on a Chinese font"

# One menu: a single main category in the desktop entry.
categories=$(sed -n 's/^Categories=//p' "$work/root/usr/share/applications/cn.songshi.paike.desktop")
main=$(tr ';' '\n' <<<"$categories" | grep -cxE "AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility" || true)
[ "$main" -eq 1 ] || fail "the desktop entry is in $main menus: $categories"

# Debian's hardening: fortified calls, stack protector, relocations read-only and bound at start.
# (Read whole first: grep -q leaves early and readelf would end on a broken pipe.)
dynamic=$(readelf -d "$paike") headers=$(readelf -lW "$paike") symbols=$(readelf --dyn-syms -W "$paike")
grep -qE "BIND_NOW|FLAGS_1.*NOW" <<<"$dynamic" || fail "the program is not linked with -z now"
grep -q "GNU_RELRO" <<<"$headers" || fail "the program is not linked with -z relro"
grep -q "__stack_chk_fail" <<<"$symbols" || fail "the program has no stack protector"
# The program may call nothing libc can fortify, so the compiler's flags tell.
grep -qs -- "-D_FORTIFY_SOURCE=" "$build/build.ninja" "$build/CMakeFiles/paike.dir/flags.make" ||
  fail "the program is not built with _FORTIFY_SOURCE"

# The manual pages, English and Chinese: the server, the files, a nightly job.
man1=$(zcat "$work/root/usr/share/man/man1/paike.1.gz")
manzh=$(zcat "$work/root/usr/share/man/zh_CN/man1/paike.1.gz") || fail "no Chinese manual page"
for want in '\\-\\-server' '^\.SH FILES' '^\.SH EXAMPLES' '^30 2 \* \* \* paike backup' '/etc/paike/paike.ini'; do
  grep -qE -- "$want" <<<"$man1" || fail "the manual page lacks $want"
done
for want in '\\-\\-server' '^\.SH 文件' '^\.SH 示例' '^30 2 \* \* \* paike backup' '/etc/paike/paike.ini'; do
  grep -qE -- "$want" <<<"$manzh" || fail "the Chinese manual page lacks $want"
done

# A new user: nothing yet in the home.
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME QT_QPA_PLATFORM DISPLAY
mkdir -p "$HOME"
data="$HOME/.local/share/paike/data"
version=$("$paike" --version)
echo "$version"
[[ "$version" == "paike "* ]] || fail "--version printed: $version"
# One version everywhere: the package, --version, the manual pages, the
# help's pages, the metainfo and the newest changelog entry.
v=$(dpkg-deb -f "$deb" Version)
[ "$version" = "paike $v" ] || fail "--version printed $version, the package is $v"
grep -q "^\.TH PAIKE 1 \"[^\"]*\" \"paike $v\"" <<<"$man1" || fail "the manual page names another version"
grep -q "^\.TH PAIKE 1 \"[^\"]*\" \"paike $v\"" <<<"$manzh" || fail "the Chinese manual page names another version"
for page in "$work"/root/usr/share/paike/help/*.html; do
  if grep -q "@PAIKE_VERSION@\|V[0-9][0-9.]*" "$page" && ! grep -q "松石智能排课软件V$v " "$page"; then
    fail "$(basename "$page") names another version: $(grep -o "V[0-9][0-9.]*\|@PAIKE_VERSION@" "$page" | head -1)"
  fi
done
grep -q "松石智能排课软件V$v " "$work/root/usr/share/paike/help/index.html" || fail "the help does not name the version"
grep -q "<release version=\"$v\"" "$work/root/usr/share/metainfo/cn.songshi.paike.metainfo.xml" || fail "the metainfo lacks release $v"
zcat "$work/root/usr/share/doc/paike/changelog.gz" | sed -n 1p | grep -qF "paike ($v)" || fail "the changelog's newest entry is not $v"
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
# The folders the program makes only their owner may enter.
mode=$(stat -c %a "$HOME/.local/share/paike/backup_数据库备份")
[ "$mode" = 700 ] || fail "the backup folder is $mode"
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
