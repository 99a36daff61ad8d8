#!/usr/bin/env bash
# Configures and builds Velorak, printing one short line per stage that had work to do. The full
# output of each stage goes to BUILD/logs/STAGE.log and is shown only when the stage fails (or,
# for warnings, when it prints any).
#
#   scripts/build.sh BUILD JOBS game|all [CMAKE_ARGUMENTS...]
#
# game: what `make run` needs (the resources, the velorak program and the reference server); all: everything the
# build tree configures (tools, tests and benchmarks too).
set -uo pipefail

if [ $# -lt 3 ] || { [ "$3" != game ] && [ "$3" != all ]; }; then
  echo "usage: scripts/build.sh BUILD JOBS game|all [CMAKE_ARGUMENTS...]" >&2
  exit 2
fi
build=$1 jobs=$2 what=$3
shift 3
logs="$build/logs"
mkdir -p "$logs"
live=false
[ -t 1 ] && live=true
worked=false

# Lines that only show progress: make's and ninja's step counters and directory changes, and
# CMake's configure chatter.
progress='^\[ *[0-9]+(%|/[0-9]+)\] |^g?make(\[[0-9]+\])?: (Entering|Leaving) directory|^-- '

show_failure() { # NAME LOG
  grep -v -E "$progress" "$2" | head -n 150 >&2
  echo "build: $1 failed; the whole output is in $2" >&2
  exit 1
}

# stage NAME LOG-NAME COMMAND...: runs one stage and says how much it did.
stage() {
  local name=$1 log="$logs/$2.log"
  shift 2
  local start=$SECONDS
  $live && printf 'build: %s ...' "$name"
  if ! "$@" >"$log" 2>&1; then
    $live && printf '\r\033[K'
    show_failure "$name" "$log"
  fi
  local steps
  steps=$(grep -E "$progress" "$log" | grep -c -v -E 'Built target|(Entering|Leaving) directory')
  $live && printf '\r\033[K'
  if [ "$steps" -gt 0 ]; then
    worked=true
    echo "build: $name: $steps steps in $((SECONDS - start)) s"
  fi
  # Warnings stay visible (a build without VELORAK_WERROR goes on past them).
  grep -v -E "$progress" "$log" | grep -i -E 'warning|warn ' >&2 || true
}

first=false
[ -f "$build/CMakeCache.txt" ] || first=true
if ! cmake -S . -B "$build" "$@" >"$logs/configure.log" 2>&1; then
  show_failure configure "$logs/configure.log"
fi
grep -E '^CMake (Deprecation )?Warning' -A 6 "$logs/configure.log" >&2 || true
if $first; then
  worked=true
  echo "build: configured $build/ ($(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt"))"
fi

stage resources resources cmake --build "$build" -j "$jobs" --target velorak_resources
stage "game program" game cmake --build "$build" -j "$jobs" --target velorak
stage "game server" server cmake --build "$build" -j "$jobs" --target velorak-server
if [ "$what" = all ]; then
  rest="tools, tests and benchmarks"
  grep -q '^BUILD_TESTING:BOOL=OFF$' "$build/CMakeCache.txt" && rest=tools
  stage "$rest" all cmake --build "$build" -j "$jobs"
fi
$worked || echo "build: $build/ is up to date"
exit 0
