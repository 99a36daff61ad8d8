#!/usr/bin/env bash
# Load runs of velorak-server on loopback with wrk: for SQLite and for PostgreSQL (a throw-away
# cluster with its durable defaults), three bounded runs each against the same server:
#   health   GET /health, the ceiling (no store work)
#   ranking  friend-ranking reads only
#   mix      10 % logins, 70 % ranking reads, 20 % score uploads
#   upload   score uploads only (not run unless MODES names it)
# from PLAYERS simulated players (seeded with sessions, 20 friends each and times on ten
# levels). Prints requests/s, p50/p99 latency, errors and the server's CPU time per request
# (user + system, the figure least moved by other load on the machine) per run, and checks that
# every upload the server accepted is in the store afterwards; "db us" is the same for
# PostgreSQL's processes (SQLite runs inside the server). "vs health" is the run's rate as
# a share of the health run's rate just before it, so the two are measured side by side. On
# PostgreSQL it checks at the end that the circles' times the rankings read agree with the
# times and friendships.
#   bench/server_load.sh            (after make build)
# Environment: DURATION (10s), CONNECTIONS (200), WRK_THREADS (4), PLAYERS (10000),
# DB_CONNECTIONS (the server's --db-connections; unset: its default), THREADS (the server's
# --threads; connections + 56), MODES ("health ranking mix"), REPEAT (1: the modes run this
# many times in a row), STORES ("sqlite sqlite-normal postgres"; sqlite-normal is SQLite with
# --sqlite-synchronous normal), SERVER_CPUS / WRK_CPUS / DB_CPUS (taskset CPU lists to pin
# the server, wrk and PostgreSQL's processes to, e.g. 0-5, 12-14 and 6-11, as production runs
# the database on a machine of its own; unset: not pinned), SERVER_OPTIONS (more options for
# the server, e.g. "--db-read-trips 4").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
server_program=${VELORAK_SERVER:-$root/build/server/velorak-server}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-200}
wrk_threads=${WRK_THREADS:-4}
players=${PLAYERS:-10000}
db_connections=${DB_CONNECTIONS:-}
threads=${THREADS:-$((connections + 56))}
modes=${MODES:-health ranking mix}
repeat=${REPEAT:-1}
stores=${STORES:-sqlite sqlite-normal postgres}
server_pin=()
wrk_pin=()
read -r -a server_extra <<<"${SERVER_OPTIONS:-}"
if [ -n "${SERVER_CPUS:-}" ]; then server_pin=(taskset -c "$SERVER_CPUS"); fi
if [ -n "${WRK_CPUS:-}" ]; then wrk_pin=(taskset -c "$WRK_CPUS"); fi
clock_ticks=$(getconf CLK_TCK)
here=$root/bench/server
for tool in wrk psql python3 sqlite3; do
  command -v $tool >/dev/null || { echo "server_load: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done
[ -x "$server_program" ] || { echo "server_load: build velorak-server first (make build)" >&2; exit 1; }

work=$(mktemp -d /tmp/velorak-load-XXXXXX)
chmod 755 "$work"
server_pid=""
pg_dir=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$pg_dir" ]; then bash "$root/server/scripts/pg-cluster.sh" stop "$pg_dir" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {  # DB_URL [OPTIONS...] -> sets server_pid and port
  : >"$work/server.out"
  local url=$1
  shift
  local pool=()
  if [ -n "$db_connections" ]; then pool=(--db-connections "$db_connections"); fi
  "${server_pin[@]}" "$server_program" --db "$url" --listen 127.0.0.1:0 --threads "$threads" \
    "${pool[@]}" --access-log off "${server_extra[@]}" "$@" >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  for _ in $(seq 100); do
    if grep -q "^listening on" "$work/server.out"; then break; fi
    sleep 0.1
  done
  port=$(sed -n 's/^listening on 127.0.0.1://p' "$work/server.out")
  [ -n "$port" ] || { cat "$work/server.err" >&2; exit 1; }
}

stop_server() {
  kill "$server_pid"; wait "$server_pid" || true; server_pid=""
}

count_scores() {  # STORE WHERE
  if [ "$1" != postgres ]; then sqlite3 "$2" "SELECT COUNT(*) FROM scores"; else psql -tAc "SELECT COUNT(*) FROM scores" "$2"; fi
}

server_cpu_ticks() {  # user + system time of the server so far, in clock ticks
  awk '{print $14 + $15}' "/proc/$server_pid/stat"
}

store_cpu_ticks() {  # user + system time of PostgreSQL's processes so far (0 for SQLite)
  if [ -z "$pg_dir" ]; then echo 0; return; fi
  local postmaster
  postmaster=$(head -1 "$pg_dir/data/postmaster.pid")
  # Backends that ended took their time with them; the server's connections live through a run.
  { echo "/proc/$postmaster/stat"; for child in $(pgrep -P "$postmaster"); do echo "/proc/$child/stat"; done; } |
    xargs cat 2>/dev/null | awk '{sum += $14 + $15} END {print sum + 0}'
}

run() {  # MODE -> RESULT line
  "${wrk_pin[@]}" wrk -t "$wrk_threads" -c "$connections" -d "$duration" --timeout 5s -s "$here/load.lua" \
    "http://127.0.0.1:$port" -- "$work/sessions" "$1" "$wrk_threads" | grep '^RESULT'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); server --threads $threads${db_connections:+ --db-connections $db_connections}${SERVER_OPTIONS:+ $SERVER_OPTIONS}"
if [ -n "${SERVER_CPUS:-}${WRK_CPUS:-}${DB_CPUS:-}" ]; then
  echo "CPUs: server ${SERVER_CPUS:-any}, wrk ${WRK_CPUS:-any}, PostgreSQL ${DB_CPUS:-any}"
fi
printf "%-13s %-8s %9s %9s %8s %8s %7s %7s %7s %s\n" store run "req/s" "vs health" "p50 ms" "p99 ms" errors "cpu us" "db us" "uploads accepted / stored"
for store in $stores; do
  options=()
  if [ "$store" = postgres ]; then
    pg_dir="$work/pg"
    url=$(bash "$root/server/scripts/pg-cluster.sh" start "$pg_dir")
    if [ -n "${DB_CPUS:-}" ]; then
      # Its running processes now; the backends it starts later inherit the postmaster's CPUs.
      postmaster=$(head -1 "$pg_dir/data/postmaster.pid")
      for process in "$postmaster" $(pgrep -P "$postmaster"); do taskset -a -p -c "$DB_CPUS" "$process" >/dev/null; done
    fi
    where=$url
    kind=postgres
  else
    where="$work/$store.db"
    url="sqlite:$where"
    kind=sqlite
    if [ "$store" = sqlite-normal ]; then options=(--sqlite-synchronous normal); fi
  fi
  start_server "$url" "${options[@]}"
  python3 "$here/seed.py" "$kind" "$where" "$work/sessions" "$players"
  health_rps=""
  for mode in $(for _ in $(seq "$repeat"); do echo $modes; done); do
    before=$(count_scores "$store" "$where")
    ticks_before=$(server_cpu_ticks)
    store_before=$(store_cpu_ticks)
    line=$(run "$mode")
    ticks_after=$(server_cpu_ticks)
    store_after=$(store_cpu_ticks)
    after=$(count_scores "$store" "$where")
    rps=$(sed -n 's/.* rps=\([0-9]*\).*/\1/p' <<<"$line")
    p50=$(sed -n 's/.* p50_ms=\([0-9.]*\).*/\1/p' <<<"$line")
    p99=$(sed -n 's/.* p99_ms=\([0-9.]*\).*/\1/p' <<<"$line")
    errors=$(sed -n 's/.* errors=\([0-9]*\) socket_errors=\([0-9]*\).*/\1+\2/p' <<<"$line")
    accepted=$(sed -n 's/.* accepted_uploads=\([0-9]*\).*/\1/p' <<<"$line")
    requests=$(sed -n 's/^RESULT requests=\([0-9]*\).*/\1/p' <<<"$line")
    cpu_us=$(( (ticks_after - ticks_before) * 1000000 / clock_ticks / (requests > 0 ? requests : 1) ))
    db_us=$(( (store_after - store_before) * 1000000 / clock_ticks / (requests > 0 ? requests : 1) ))
    share="-"
    if [ "$mode" = health ]; then health_rps=$rps; elif [ -n "$health_rps" ]; then
      share="$((rps * 100 / health_rps)) %"; fi
    stored=$((after - before))
    verdict=""
    if [ "$mode" = mix ] || [ "$mode" = upload ]; then
      # Every accepted upload added one row; rows beyond them are uploads still in flight when wrk
      # stopped counting (stored, but their answers unread).
      verdict="$accepted / $stored"
      if [ "$accepted" -le "$stored" ]; then verdict="$verdict (none lost)"; else verdict="$verdict (LOST $((accepted - stored)))"; fi
    fi
    printf "%-13s %-8s %9s %9s %8s %8s %7s %7s %7s %s\n" "$store" "$mode" "$rps" "$share" "$p50" "$p99" "$errors" "$cpu_us" "$db_us" "$verdict"
  done
  stop_server
  if [ "$store" = postgres ] && [ "$(psql -tAc "SELECT to_regclass('circle_times') IS NOT NULL" "$where")" = t ]; then
    # The circles' times the rankings read must be exactly what the times and friendships say.
    differ=$(psql -tAc "WITH derived AS (SELECT c.owner_id, s.level, s.user_id, s.micros, u.nick
        FROM (SELECT id AS owner_id, id AS user_id FROM users UNION SELECT user_id, friend_id FROM friends) c
        JOIN scores s ON s.user_id = c.user_id JOIN users u ON u.id = s.user_id),
      kept AS (SELECT owner_id, level, user_id, micros, nick FROM circle_times)
      SELECT (SELECT COUNT(*) FROM (SELECT * FROM derived EXCEPT SELECT * FROM kept) a) +
             (SELECT COUNT(*) FROM (SELECT * FROM kept EXCEPT SELECT * FROM derived) b)" "$where")
    echo "$store circles: $differ rows differ from the times and friendships"
  fi
  if [ -n "$pg_dir" ]; then bash "$root/server/scripts/pg-cluster.sh" stop "$pg_dir"; pg_dir=""; fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
