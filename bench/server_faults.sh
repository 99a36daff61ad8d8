#!/usr/bin/env bash
# Fault runs of velorak-server, each scripted end to end (after make build):
#   1. SIGKILL in the middle of a score-upload load, on SQLite and on PostgreSQL: every upload
#      the server accepted is in the store afterwards, and a restarted server serves at once.
#   1b. SIGTERM in the middle of the same load: requests in flight are answered, the server exits
#      with status 0, and every accepted upload is in the store.
#   2. The database unavailable at start: a PostgreSQL address nobody answers, an SQLite file
#      that cannot be created: a clear message and exit status 1, never a half-working server.
#   3. PostgreSQL lost in the middle of a run and back: status-0 answers while it is away, the
#      same server process serves again when it returns.
#   4. The SQLite store out of room in the middle of a run and back (the server's file size
#      limit dropped to one byte with prlimit, as a full disk or an exhausted quota): uploads
#      answer status 0 and none is reported stored that is not, reads go on, the same process
#      stores again once there is room.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
server_program=${VELORAK_SERVER:-$root/build/server/velorak-server}
here=$root/bench/server
cluster="$root/server/scripts/pg-cluster.sh"
work=$(mktemp -d /tmp/velorak-faults-XXXXXX)
chmod 755 "$work"
server_pid=""
pg_dir=""
cleanup() {
  if [ -n "$server_pid" ]; then kill -9 "$server_pid" 2>/dev/null || true; fi
  if [ -n "$pg_dir" ]; then bash "$cluster" stop "$pg_dir" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {  # DB_URL [PORT [LOG]] -> server_pid, port (the server's log appended to LOG)
  "$server_program" --db "$1" --listen "127.0.0.1:${2:-0}" --threads 64 --access-log off \
    >"$work/server.out" 2>>"${3:-$work/server.err}" &
  server_pid=$!
  for _ in $(seq 200); do
    grep -q "^listening on" "$work/server.out" 2>/dev/null && break
    sleep 0.02
  done
  port=$(sed -n 's/^listening on 127.0.0.1://p' "$work/server.out")
}

echo "== 1. SIGKILL during score uploads"
for store in sqlite postgres; do
  if [ "$store" = sqlite ]; then where="$work/kill.db"; url="sqlite:$where"; else
    pg_dir="$work/pg-kill"; url=$(bash "$cluster" start "$pg_dir"); where=$url; fi
  start_server "$url"
  python3 "$here/seed.py" "$store" "$where" "$work/sessions" 2000
  python3 "$here/fault_client.py" uploads "$port" "$work/sessions" "$work/accepted" 32 >"$work/uploads.out" &
  client=$!
  sleep 2
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  wait "$client"
  killed_port=$port
  start_server "$url" "$killed_port" &
  served_ms=$(python3 "$here/fault_client.py" wait "$killed_port" 10)
  wait
  # The restarted server is the background job's child: find it by its own command line (any
  # program name: VELORAK_SERVER may name a copy).
  server_pid=$(pgrep -f -x -- "$server_program --db $url --listen 127.0.0.1:$killed_port .*" | head -1 || true)
  if [ -z "$server_pid" ]; then
    echo "server_faults: the restarted server ($server_program on port $killed_port) is not running" >&2
    exit 1
  fi
  verdict=$(python3 "$here/fault_client.py" verify "$store" "$where" "$work/accepted")
  echo "$store: killed with SIGKILL after 2 s of uploads from 32 connections; $verdict;" \
    "restarted server answered after ${served_ms} ms"
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""
  if [ -n "$pg_dir" ]; then bash "$cluster" stop "$pg_dir"; pg_dir=""; fi
done

echo "== 1b. SIGTERM during score uploads"
where="$work/term.db"
start_server "sqlite:$where"
python3 "$here/seed.py" sqlite "$where" "$work/sessions" 2000
python3 "$here/fault_client.py" uploads "$port" "$work/sessions" "$work/accepted" 32 >"$work/uploads.out" &
client=$!
sleep 2
kill -TERM "$server_pid"
set +e
wait "$server_pid"
status=$?
set -e
server_pid=""
wait "$client"
verdict=$(python3 "$here/fault_client.py" verify sqlite "$where" "$work/accepted")
echo "sqlite: SIGTERM after 2 s of uploads from 32 connections; exit status $status; $verdict"

echo "== 2. database unavailable at start"
free_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for url in "postgresql://postgres@127.0.0.1:$free_port/postgres?connect_timeout=3" \
           "sqlite:/nonexistent-velorak-dir/v.db"; do
  set +e
  started=$(date +%s%N)
  message=$("$server_program" --db "$url" --listen 127.0.0.1:0 2>&1 >/dev/null)
  status=$?
  set -e
  took=$(( ($(date +%s%N) - started) / 1000000 ))
  echo "--db $url -> exit status $status after $took ms: $message"
done

echo "== 3. PostgreSQL lost during a run and back"
pg_dir="$work/pg-lost"
url=$(bash "$cluster" start "$pg_dir")
start_server "$url"
python3 "$here/seed.py" postgres "$url" "$work/sessions" 2000
python3 "$here/fault_client.py" probe "$port" "$work/sessions" 8 >"$work/probe.out" &
probe=$!
sleep 1
bash "$cluster" kill "$pg_dir"
echo "PostgreSQL stopped at t=1s (immediate shutdown)"
sleep 2
bash "$cluster" restart "$pg_dir" >/dev/null
echo "PostgreSQL back at t=3s"
wait "$probe"
cat "$work/probe.out"
if kill -0 "$server_pid" 2>/dev/null; then echo "the same server process ran throughout"; fi
echo "server log:"; sort "$work/server.err" | uniq -c | sort -rn | head -5
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""

echo "== 4. SQLite store out of room during a run and back (uploads and ranking reads, one at a time each)"
where="$work/full.db"
# The server's log goes through a pipe: the file size limit below would cut a log file short.
mkfifo "$work/full-err.fifo"
cat "$work/full-err.fifo" >"$work/full.err" &
log_reader=$!
start_server "sqlite:$where" 0 "$work/full-err.fifo"
python3 "$here/seed.py" sqlite "$where" "$work/sessions" 2000
python3 "$here/fault_client.py" probe "$port" "$work/sessions" 4 uploads "$work/full-accepted" \
  >"$work/full-uploads.out" &
uploader=$!
python3 "$here/fault_client.py" probe "$port" "$work/sessions" 4 >"$work/full-reads.out" &
reader=$!
sleep 1
prlimit --pid "$server_pid" --fsize=1:unlimited
echo "no room for the store's files from t=1s (file size limit 1 byte)"
sleep 1.5
prlimit --pid "$server_pid" --fsize=unlimited:unlimited
echo "room again from t=2.5s"
wait "$uploader" "$reader"
paste -d' ' <(sed 's/^/uploads: /' "$work/full-uploads.out") <(sed 's/^t=[ 0-9.]*s/| reads:/' "$work/full-reads.out")
verdict=$(python3 "$here/fault_client.py" verify sqlite "$where" "$work/full-accepted")
echo "uploads answered stored: $verdict"
if kill -0 "$server_pid" 2>/dev/null; then echo "the same server process ran throughout"; fi
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""
wait "$log_reader" || true
echo "server log:"; sort "$work/full.err" | uniq -c | sort -rn | head -5
