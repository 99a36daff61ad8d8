#!/usr/bin/env bash
# Start-up figures of the game in a window under a private X server (Xvfb): from exec to the
# first frame on the screen for a race (--race 0 12), for the first screen (logging in to a
# reference server on a free loopback port) on a first launch and for a returning player, seven
# runs each; then from exec to the lobby against that server, and from the login's answer (seen
# by a relay in front of the server) to the lobby. Medians, with the load average before and
# after: the machine's other work moves the figures, so compare runs made side by side.
#
#   scripts/measure-startup.sh [BUILD]
#   scripts/measure-startup.sh BUILD OTHER_BUILD   two builds in turn, run by run: their medians
#                                                  and the ratio (the fair way on a busy machine)
#
# BUILD defaults to build. The figures are printed, not checked; the runs use data directories
# of their own, so the player's own progress is never touched. The first frame is seen by
# watching three rows of the screen (a fraction of a millisecond a look).
set -euo pipefail

build=${1:-build}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
against=()
if [ $# -ge 2 ]; then
  against=(--against "$2/host/desktop/velorak")
fi
python3 "$(dirname "$0")/../tests/e2e/window_run.py" "$build/host/desktop/velorak" \
  "$build/server/velorak-server" "$shots" --measure "${against[@]}"
