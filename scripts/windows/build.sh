#!/usr/bin/env bash
# Builds the Windows program on this Debian machine, cross-compiled with
# MinGW-w64 against the toolchain of scripts/windows/toolchain.sh (built
# first when its cache is missing, about an hour), and makes:
#   build-windows/paike-<version>-windows-x64.zip   the portable folder
#   build-windows/paike-<version>-setup.exe         the installer (NSIS)
#   scripts/windows/build.sh [--tests]   --tests also builds the test programs
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON

prefix=$(bash "$here/toolchain.sh" --prefix)
if [ -z "$prefix" ]; then
  bash "$here/toolchain.sh"
  prefix=$(bash "$here/toolchain.sh" --prefix)
fi
for p in nsis python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || {
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" >/dev/null
  }
done

version=$(sed -n 's/^project(paike VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=$root/build-windows
build=$out/build
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw.cmake" -DPAIKE_WINDOWS_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$prefix/qt;$prefix" -DPAIKE_TESTS="$tests" >/dev/null
cmake --build "$build" -j2

# ---- the portable folder ----------------------------------------------------------------------
dist=$out/paike-$version
rm -rf "$dist"
mkdir -p "$dist"/{platforms,sqldrivers,styles,imageformats,translations,data}
cp "$build/bin/paike.exe" "$build/bin/paike-cli.exe" "$dist/"
for m in Core Gui Widgets Sql Xml PrintSupport; do cp "$prefix/qt/bin/Qt6$m.dll" "$dist/"; done
cp "$prefix/qt/plugins/platforms/qwindows.dll" "$prefix/qt/plugins/platforms/qoffscreen.dll" "$dist/platforms/"
cp "$prefix/qt/plugins/sqldrivers/qsqlite.dll" "$prefix/qt/plugins/sqldrivers/qsqlpsql.dll" "$dist/sqldrivers/"
cp "$prefix/qt/plugins/styles/"*.dll "$dist/styles/"
cp "$prefix/qt/plugins/imageformats/"q{ico,jpeg,gif}.dll "$dist/imageformats/" 2>/dev/null || true
cp "$prefix/bin/sqlite3.dll" "$prefix/bin/libpq.dll" "$dist/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$dist/"
done
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dist/translations/"
printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$dist/qt.conf"
for d in xlt 录入模板 bg help; do cp -r "$d" "$dist/"; done
python3 packaging/windows/makeico.py "$dist/paike.ico" packaging/icons/paike-{16,24,32,48,64,128,256}.png
touch "$dist/data/.keep"

# ---- the zip and the installer ----------------------------------------------------------------
zip=$out/paike-$version-windows-x64.zip
rm -f "$zip"
python3 - "$dist" "$zip" <<'EOF'
import os, sys, zipfile
src, out = sys.argv[1], sys.argv[2]
base = os.path.dirname(src)
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, base))
EOF
setup=$out/paike-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSOURCE="$dist" -DOUTFILE="$setup" packaging/windows/paike.nsi
echo "$zip ($(du -h "$zip" | cut -f1))"
echo "$setup ($(du -h "$setup" | cut -f1))"
