#!/usr/bin/env bash
# Builds, once, what the Windows program is built against: Qt 6 and the
# libraries the program links, cross-compiled with Debian's MinGW-w64 (POSIX
# threads) from Debian's own source packages, into a cache folder outside the
# checkout:
#   ${PAIKE_WINDOWS_CACHE:-~/.cache/paike-windows}/<key>/   (prefix: bin include lib qt)
# The key is made of the source packages' versions, so a new Debian version
# builds anew beside the old one. About an hour on two cores; nothing is
# done when the cache is complete.
#   scripts/windows/toolchain.sh          build what is missing
#   scripts/windows/toolchain.sh --prefix print the prefix (empty when not built)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${PAIKE_WINDOWS_CACHE:-$HOME/.cache/paike-windows}
jobs=${PAIKE_WINDOWS_JOBS:-2}
triple=x86_64-w64-mingw32

# ---- the source packages and their versions -------------------------------------------------
# Qt must be the host's own version: the host's moc, rcc and uic (qt6-base-dev-tools)
# build the Windows Qt and the program.
# (the machine's own architecture: arm64 packages may be installed beside it)
native=$(dpkg --print-architecture)
qt_version=$(dpkg-query -W -f='${source:Version}' "libqt6core6:$native" 2>/dev/null || true)
apt_opts=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
          -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache")

apt_private() {  # apt-get/apt-cache on the source lists of this cache only (the system's stay as they are)
  mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"
  if [ ! -f "$cache/apt/sources.list" ]; then
    cat >"$cache/apt/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
  fi
  [ -n "$(ls "$cache/apt/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${apt_opts[@]}" update -qq >/dev/null
}

versions_of() {  # every version of a source package the lists know, newest first
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -uVr
}

# A source package unpacked (Debian's patches applied) into src/<name>; the
# version that could be fetched is printed. The security archive sometimes
# lists a version it no longer holds: the next one is tried then.
fetch() {
  local name=$1 want=${2:-} v
  local list
  if [ -n "$want" ]; then list=$want; else list=$(versions_of "$name"); fi
  mkdir -p "$cache/src"
  for v in $list; do
    local plain=${v#*:}
    if [ -d "$cache/src/$name-$plain" ]; then echo "$plain"; return; fi
    if (cd "$cache/src" && apt-get "${apt_opts[@]}" source -qq --download-only "$name=$v" >/dev/null 2>&1); then
      (cd "$cache/src" && rm -rf "$name-$plain.tmp" &&
       dpkg-source --no-check -x "${name}_${plain}.dsc" "$name-$plain.tmp" >/dev/null &&
       mv "$name-$plain.tmp" "$name-$plain")
      echo "$plain"
      return
    fi
  done
  echo "cannot fetch the source package $name ($list)" >&2
  exit 1
}

need_host_packages() {
  local pkgs=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
              qt6-base-dev-tools qt6-base-dev cmake ninja-build dpkg-dev tcl make autoconf automake libtool pkg-config
              bison flex xz-utils)
  local missing=() p
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

if [ "${1:-}" = "--prefix" ]; then
  # Only what is here: no source lists, no toolchain.
  [ -n "$(ls "$cache/apt/lists" 2>/dev/null | grep -v partial)" ] || exit 0
else
  need_host_packages
fi
apt_private
if [ -z "$qt_version" ]; then echo "Qt 6 is not installed on this machine (Debian: qt6-base-dev)" >&2; exit 1; fi

# The key: every source version, and the recipe's number: raise it when a change
# below must build anew (editing comments or messages need not).
recipe=r1
sqlite_v=$(versions_of sqlite3 | head -1)
sodium_v=$(versions_of libsodium | head -1)
zip_v=$(versions_of libzip | head -1)
freexl_v=$(versions_of freexl | head -1)
pg_v=$(dpkg-query -W -f='${source:Version}' "libpq5:$native" 2>/dev/null || versions_of postgresql-15 | head -1)
key="qt${qt_version%%+*}-sqlite${sqlite_v%%-*}-sodium${sodium_v%%-*}-zip${zip_v%%-*}-freexl${freexl_v%%-*}-pq${pg_v%%-*}-$recipe"
prefix=$cache/$key

if [ "${1:-}" = "--prefix" ]; then
  [ -f "$prefix/.complete" ] && echo "$prefix"
  exit 0
fi
if [ -f "$prefix/.complete" ]; then
  echo "the Windows toolchain is ready: $prefix"
  exit 0
fi

began=$(date +%s)
mkdir -p "$prefix"/{bin,include,lib/pkgconfig} "$cache/work"
work=$cache/work
log=$prefix/build.log
echo "building the Windows toolchain into $prefix (log: $log)"
cc=$triple-gcc-posix
cxx=$triple-g++-posix
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
stage() { [ -f "$prefix/.$1" ]; }
done_stage() { touch "$prefix/.$1"; echo "  $1 done ($(( $(date +%s) - began )) s)"; }

pkg_config_file() {  # name description version library: a .pc file for what is in the prefix
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $2
Version: $3
Libs: -L\${libdir} -l$4
Cflags: -I\${includedir}
EOF
}

# ---- zlib: Debian's MinGW build of it (libz-mingw-w64-dev) ------------------------------------
if ! stage zlib; then
  cp /usr/$triple/include/zlib.h /usr/$triple/include/zconf.h "$prefix/include/"
  cp /usr/$triple/lib/libz.a "$prefix/lib/"
  pkg_config_file zlib "zlib compression library" 1.2.13 z
  done_stage zlib
fi

# ---- iconv over the Windows code pages (what FreeXL needs; MinGW has no iconv) ----------------
if ! stage iconv; then
  $cc -O2 -c "$here/iconv/iconv.c" -I"$here/iconv" -o "$work/iconv.o" >>"$log" 2>&1
  $triple-ar rcs "$prefix/lib/libiconv.a" "$work/iconv.o"
  cp "$here/iconv/iconv.h" "$here/iconv/localcharset.h" "$prefix/include/"
  done_stage iconv
fi

# ---- SQLite: one shared sqlite3.dll, used by Qt's driver and by the program alike -------------
if ! stage sqlite; then
  v=$(fetch sqlite3 "$sqlite_v")
  src=$cache/src/sqlite3-$v
  b=$work/sqlite
  rm -rf "$b" && mkdir -p "$b"
  # The amalgamation is generated on the host (tclsh), then compiled for Windows.
  (cd "$b" && "$src/configure" --disable-tcl >>"$log" 2>&1 && make sqlite3.c >>"$log" 2>&1)
  flags=(-O2 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE
         -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE -DSQLITE_THREADSAFE=1
         "-DSQLITE_API=__declspec(dllexport)")
  $cc "${flags[@]}" -shared "$b/sqlite3.c" -o "$prefix/bin/sqlite3.dll" -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a" >>"$log" 2>&1
  cp "$b/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$b/sqlite3.h" "$prefix/include/"
  pkg_config_file sqlite3 "SQL database engine" "${v%%-*}" sqlite3
  done_stage sqlite
fi

autotools_build() {  # name version configure-arguments…
  local name=$1 v=$2; shift 2
  local src=$cache/src/$name-$v b=$work/$name
  rm -rf "$b" && cp -a "$src" "$b"
  (cd "$b" && { [ -x configure ] || autoreconf -fi >>"$log" 2>&1; } &&
   ./configure --host=$triple --prefix="$prefix" CC=$cc CXX=$cxx "$@" >>"$log" 2>&1 &&
   make -j"$jobs" >>"$log" 2>&1 && make install >>"$log" 2>&1)
}

# ---- libsodium (Argon2id, HMAC-SHA256): static -----------------------------------------------
if ! stage sodium; then
  v=$(fetch libsodium "$sodium_v")
  autotools_build libsodium "$v" --disable-shared --enable-static
  done_stage sodium
fi

# ---- libzip (with zlib): static --------------------------------------------------------------
if ! stage zip; then
  v=$(fetch libzip "$zip_v")
  b=$work/libzip-build
  rm -rf "$b"
  cmake -S "$cache/src/libzip-$v" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw.cmake" \
    -DPAIKE_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" >>"$log" 2>&1
  cmake --build "$b" -j"$jobs" >>"$log" 2>&1
  cmake --install "$b" >>"$log" 2>&1
  done_stage zip
fi

# ---- FreeXL (.xls), over the iconv above: static ---------------------------------------------
if ! stage freexl; then
  v=$(fetch freexl "$freexl_v")
  autotools_build freexl "$v" --disable-shared --enable-static \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" LIBS="-liconv"
  done_stage freexl
fi

# ---- libpq (the PostgreSQL client) for Qt's server driver: libpq.dll -------------------------
if ! stage pq; then
  v=$(fetch postgresql-15 "$pg_v")
  src=$cache/src/postgresql-15-$v
  b=$work/pq
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$src/configure" --host=$triple --prefix="$prefix" CC=$cc \
      --without-readline --without-zlib --without-icu --without-openssl --without-gssapi --without-ldap \
      >>"$log" 2>&1 &&
   make -C src/include -j"$jobs" >>"$log" 2>&1 &&
   make -C src/common -j"$jobs" >>"$log" 2>&1 &&
   make -C src/port -j"$jobs" >>"$log" 2>&1 &&
   make -C src/interfaces/libpq -j"$jobs" >>"$log" 2>&1 &&
   make -C src/interfaces/libpq install >>"$log" 2>&1 &&
   make -C src/include install >>"$log" 2>&1)
  # the DLL beside the others
  [ -f "$prefix/lib/libpq.dll" ] && mv "$prefix/lib/libpq.dll" "$prefix/bin/"
  done_stage pq
fi

# ---- Qt 6 (qtbase): only what the program uses ------------------------------------------------
if ! stage qt; then
  v=$(fetch qt6-base "$qt_version")
  b=$work/qt-build
  # An interrupted build goes on where it stopped (ninja knows what is done).
  [ -f "$b/build.ninja" ] || rm -rf "$b"
  # -DFEATURE_tabletevent=OFF: Debian's source lacks the Wintab headers the
  # Windows platform plugin would include for tablets.
  cmake -S "$cache/src/qt6-base-$v" -B "$b" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw.cmake" -DPAIKE_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix/qt" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
    -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF \
    -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_psql=ON \
    -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" \
    -DPostgreSQL_INCLUDE_DIR="$prefix/include" -DPostgreSQL_LIBRARY="$prefix/lib/libpq.a" \
    -DFEATURE_system_zlib=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DINPUT_openssl=no \
    >>"$log" 2>&1
  cmake --build "$b" -j"$jobs" >>"$log" 2>&1
  cmake --install "$b" >>"$log" 2>&1
  done_stage qt
fi

touch "$prefix/.complete"
echo "the Windows toolchain is ready: $prefix ($(( ($(date +%s) - began) / 60 )) min)"
