#!/usr/bin/env bash
# Runs the test suite against a PostgreSQL server of its own: a cluster made
# with initdb in a temporary folder, run by an unprivileged user on a local
# socket only (no TCP port), stopped and removed at the end whatever happens.
# The tests find it through PAIKE_TEST_SERVER; tests about the database file
# itself (damaged files, the lock file, the file engine's pragmas) skip there.
#   scripts/test-postgresql.sh [ctest arguments …]   (the build must exist)
#   scripts/test-postgresql.sh --run command …      runs that instead, e.g. a
#     benchmark: build/bin/bench_scheduling (PAIKE_BENCH_SERVER names the
#     server's database "bench" to it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL is not installed (Debian: postgresql); scripts/deps.sh --tests installs it" >&2
  exit 1
fi
if [ ! -e /usr/lib/x86_64-linux-gnu/qt6/plugins/sqldrivers/libqsqlpsql.so ] &&
   ! ls /usr/lib/*/qt6/plugins/sqldrivers/libqsqlpsql.so >/dev/null 2>&1; then
  echo "Qt's PostgreSQL driver is not installed (Debian: libqt6sql6-psql)" >&2
  exit 1
fi

# The server refuses to run as root: it runs as an ordinary account then.
as=()
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  owner=${PAIKE_PG_USER:-postgres}
  id "$owner" >/dev/null 2>&1 || owner=nobody
  as=(runuser -u "$owner" --)
fi

tmp=$(mktemp -d /tmp/paike-pg.XXXXXX)
chmod 755 "$tmp"
mkdir "$tmp/data" "$tmp/socket"
[ ${#as[@]} -eq 0 ] || chown -R "$owner" "$tmp"
port=${PAIKE_PG_PORT:-55432}

stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$tmp/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap stop EXIT INT TERM

"${as[@]}" "$bin/initdb" -D "$tmp/data" -U paike --auth=trust -E UTF8 --locale=C.UTF-8 >"$tmp/initdb.log" 2>&1 ||
  { cat "$tmp/initdb.log" >&2; exit 1; }
# One account of the test server must give a password (the test of the
# password asked at start), and so must the users' own roles of the school
# marked "pktest" (tests/admin/tst_serverroles.cpp); every other one is
# trusted on the local socket.
{ printf 'local all %s scram-sha-256\n' paike_pw +paike_read@pktest +paike_admin@pktest; cat "$tmp/data/pg_hba.conf"; } >"$tmp/hba" && mv "$tmp/hba" "$tmp/data/pg_hba.conf"
[ ${#as[@]} -eq 0 ] || chown "$owner" "$tmp/data/pg_hba.conf"
# Settings of a throw-away server: no durability, the socket in our folder only.
"${as[@]}" "$bin/pg_ctl" -D "$tmp/data" -l "$tmp/server.log" -w \
  -o "-k $tmp/socket -p $port -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null

socket=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$tmp/socket")
export PAIKE_TEST_SERVER="postgresql://paike@$socket:$port/postgres"
export PGHOST="$tmp/socket" PGPORT="$port" PGUSER=paike
# Tests that stop and start a server make a cluster of their own with these.
export PAIKE_PG_BIN="$bin" PAIKE_PG_OWNER="${as[*]:+$owner}"
echo "PostgreSQL $("$bin/postgres" --version | awk '{print $3}') at $tmp/socket:$port"

export QT_QPA_PLATFORM=offscreen
status=0
if [ "${1:-}" = "--run" ]; then
  shift
  "$bin/createdb" -h "$tmp/socket" -p "$port" -U paike bench
  export PAIKE_BENCH_SERVER="postgresql://paike@$socket:$port/bench"
  "$@" || status=$?
  exit $status
fi
cd "$root/build"
ctest --output-on-failure -j2 -E '^tst_package$' "$@" || status=$?
exit $status
