#!/usr/bin/env bash
# Start-up figures of the game in a window under a private X server (Xvfb): from exec to the
# first frame on the screen, for the first screen (logging in to a reference server on a free
# loopback port) and for a race (--race 0 12), five runs each; and from the login's answer
# (seen by a relay in front of the server) to the screen after the first screen.
#
#   scripts/measure-startup.sh [BUILD]
#
# BUILD defaults to build. The figures are printed, not checked; each run gets a fresh data
# directory, so the player's own progress is never touched.
set -euo pipefail

build=${1:-build}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
python3 "$(dirname "$0")/../tests/e2e/window_run.py" "$build/host/desktop/velorak" \
  "$build/server/velorak-server" "$shots" --measure
