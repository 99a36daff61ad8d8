#!/usr/bin/env bash
# Measures how much of a core the game uses while it idles on its start screen in a window:
# starts a private X server (Xvfb), opens the game in it, lets it settle, and reports the CPU
# time the process used over a measuring window as a share of one core.
#
#   scripts/measure-idle-cpu.sh [PROGRAM] [SECONDS] [GAME OPTIONS...]
#
# PROGRAM defaults to build/host/desktop/velorak, SECONDS to 10; GAME OPTIONS (for example
# --race 1 3) choose another screen than the first level's. The game's stored data goes to a
# fresh temporary directory, so the player's own progress is never touched.
set -euo pipefail

program=${1:-build/host/desktop/velorak}
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
settle=3

if ! command -v Xvfb >/dev/null; then
  echo "measure-idle-cpu: Xvfb is missing (apt-get install xvfb)" >&2
  exit 1
fi
if [ ! -x "$program" ]; then
  echo "measure-idle-cpu: $program is not a program (build it with make build)" >&2
  exit 1
fi

data=$(mktemp -d)
display=""
xvfb=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

# The first free display number from :90 on.
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=":$n"
    break
  fi
done
if [ -z "$display" ]; then
  echo "measure-idle-cpu: no free X display between :90 and :120" >&2
  exit 1
fi
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

DISPLAY=$display SDL_AUDIODRIVER=dummy "$program" --data "$data" "$@" >/dev/null 2>&1 &
game=$!
sleep "$settle"
if ! kill -0 "$game" 2>/dev/null; then
  echo "measure-idle-cpu: the game did not stay open" >&2
  exit 1
fi

ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle on the start screen: %.1f %% of a core (%.2f s of CPU in %d s)\n", 100 * t / hz / s, t / hz, s }'
