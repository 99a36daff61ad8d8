#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for tests, load runs and fault runs.
#   pg-cluster.sh start DIR [PORT]   initdb in DIR, start on 127.0.0.1:PORT (a free port when
#                                    omitted); prints the connection address on standard output
#   pg-cluster.sh stop DIR           stop it (DIR stays; remove it yourself)
#   pg-cluster.sh kill DIR           stop it at once, as a crash would
#   pg-cluster.sh restart DIR        start an existing cluster again on its port
# Set VELORAK_PG_FAST=1 for a cluster that trades durability for speed (tests only).
# As root the cluster runs as the "postgres" user, which owns DIR.
set -euo pipefail

bindir=""
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then bindir=$candidate; break; fi
done
if [ -z "$bindir" ]; then
  echo "pg-cluster: PostgreSQL server binaries not found (Debian package postgresql)" >&2
  exit 3
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

command=${1:-}
dir=${2:-}
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: pg-cluster.sh start|stop|kill|restart DIR [PORT]" >&2
  exit 2
fi

case "$command" in
start)
  port=${3:-}
  if [ -z "$port" ]; then
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  fi
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
  as_owner "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --no-locale \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  {
    echo "listen_addresses = '127.0.0.1'"
    echo "port = $port"
    echo "unix_socket_directories = '$dir'"
    echo "max_connections = 300"
    echo "shared_buffers = 128MB"
    if [ "${VELORAK_PG_FAST:-0}" = 1 ]; then
      echo "fsync = off"
      echo "synchronous_commit = off"
      echo "full_page_writes = off"
    fi
  } | as_owner tee -a "$dir/data/postgresql.conf" >/dev/null
  echo "$port" | as_owner tee "$dir/port" >/dev/null
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  echo "postgresql://postgres@127.0.0.1:$port/postgres"
  ;;
restart)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null
  echo "postgresql://postgres@127.0.0.1:$(cat "$dir/port")/postgres"
  ;;
stop)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null
  ;;
kill)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null
  ;;
*)
  echo "pg-cluster: unknown command $command" >&2
  exit 2
  ;;
esac
