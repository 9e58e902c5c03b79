# Sourced by the Windows scripts: a Wine prefix of our own (64-bit), made
# once in the toolchain's cache, quiet, with a Chinese font Windows programs
# find under the names Chinese Windows has (微软雅黑, 宋体).
export WINEPREFIX=${PAIKE_WINEPREFIX:-${PAIKE_WINDOWS_CACHE:-$HOME/.cache/paike-windows}/wine}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine needs a display even for Qt's offscreen platform (Qt's event loop
# runs on a hidden window): the sourcing script starts again inside a
# display of its own (Xvfb), never on the user's.
if [ -z "${PAIKE_UNDER_XVFB:-}" ]; then
  export PAIKE_UNDER_XVFB=1
  unset WAYLAND_DISPLAY
  exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" bash "$0" "$@"
fi
if [ ! -f "$WINEPREFIX/.paike-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || { echo "wineboot failed: is Debian's wine installed?" >&2; exit 1; }
  wineserver -w
  font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei' 2>/dev/null || true)
  if [ -n "$font" ] && [ -f "$font" ]; then
    cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    reg=$(mktemp --suffix .reg)
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n"Microsoft YaHei UI"="WenQuanYi Micro Hei"\r\n"SimSun"="WenQuanYi Micro Hei"\r\n"MS Shell Dlg"="WenQuanYi Micro Hei"\r\n"MS Shell Dlg 2"="WenQuanYi Micro Hei"\r\n' >"$reg"
    wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1 || true
    wineserver -w
    rm -f "$reg"
  fi
  touch "$WINEPREFIX/.paike-ready"
fi
