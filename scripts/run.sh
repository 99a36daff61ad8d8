#!/usr/bin/env bash
# Plays Velorak from a built tree, with a game server to log in to:
#   - VELORAK_SERVER=URL names one (nothing is started);
#   - otherwise the server on loopback port 8642 (the development build's) is used when one is
#     listening there, and when none is, the reference server is started there with its SQLite
#     store in the player's data directory, and stopped again when the game quits.
# Without any server the game still plays: the login fails and progress is kept locally.
#
#   scripts/run.sh BUILD [velorak options...]
set -uo pipefail

build=${1:-build}
shift || true
port=8642
data="${XDG_DATA_HOME:-$HOME/.local/share}/velorak"
url="${VELORAK_SERVER:-}"

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

server=""
stop_server() {
  [ -n "$server" ] || return 0
  kill -TERM "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if [ -z "$url" ]; then
  url="http://127.0.0.1:$port"
  if ! listening; then
    mkdir -p "$data"
    "$build/server/velorak-server" --db "sqlite:$data/velorak-server.sqlite" \
      --listen "127.0.0.1:$port" >>"$data/velorak-server.log" 2>&1 &
    server=$!
    for _ in $(seq 50); do
      listening && break
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    if ! listening; then
      echo "run: the game server did not start (see $data/velorak-server.log); playing offline" >&2
      stop_server
    fi
  fi
fi

"$build/host/desktop/velorak" --server "$url" "$@"
