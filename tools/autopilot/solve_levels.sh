#!/bin/sh
# Solves the level set with the autopilot and writes what ships with it:
#   assets/levels/solutions/level<S><LL>.input   the input script the autopilot found
#   assets/levels/video<S><LL>                    the run's recording (watch mode)
#   assets/levels/FIT.md                          the fit table of every level
#
# usage: tools/autopilot/solve_levels.sh BUILD_DIR [LEVEL ...] [-j N]
#
# LEVEL is "S:L", "S:*" or "level<S><LL>"; none means all 130 levels. Only the named levels are
# solved again (a hand-made solution of another level stays); the fit table always covers all.
# The levels are ridden from BUILD_DIR/Resources, which this script brings up to date first.
# A level whose search finds no finishing run keeps its old files and is reported; the exit
# status is then 1 (also when the fit table has a level outside its window).
set -eu

if [ $# -lt 1 ] || [ "$1" = "--help" ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
levels="$root/assets/levels"
jobs=$(nproc 2>/dev/null || echo 4)
[ "$jobs" -gt 8 ] && jobs=8

list=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$list" "$work"' EXIT

counts="40 30 30 30"
count_of() { echo "$counts" | cut -d' ' -f$(($1 + 1)); }
add_level() {
    scene=$1
    level=$2
    if [ "$scene" -lt 0 ] || [ "$scene" -gt 3 ] || [ "$level" -lt 0 ] ||
        [ "$level" -ge "$(count_of "$scene")" ]; then
        echo "solve_levels: no level $scene:$level" >&2
        exit 2
    fi
    echo "$scene $level" >> "$list"
}
while [ $# -gt 0 ]; do
    case "$1" in
    -j) jobs=$2; shift 2; continue ;;
    level[0-3][0-9][0-9]) add_level "$(echo "$1" | cut -c6)" "$(echo "$1" | cut -c7-8 | sed 's/^0//')" ;;
    [0-3]:\*) s=${1%%:*}; l=0
        while [ $l -lt "$(count_of "$s")" ]; do add_level "$s" $l; l=$((l + 1)); done ;;
    [0-3]:[0-9]|[0-3]:[0-9][0-9]) add_level "${1%%:*}" "${1#*:}" ;;
    *) echo "solve_levels: bad level name $1 (try 1:5, 1:* or level105)" >&2; exit 2 ;;
    esac
    shift
done
if [ ! -s "$list" ]; then
    for s in 0 1 2 3; do
        l=0
        while [ $l -lt "$(count_of $s)" ]; do echo "$s $l" >> "$list"; l=$((l + 1)); done
    done
fi

cmake --build "$build" --target velorak-ride velorak_levels > /dev/null
ride="$build/tools/velorak-ride"
mkdir -p "$levels/solutions"

# One search per level, in parallel; each writes into the work directory first so a failed
# search leaves the committed files alone.
export ride work
xargs -P "$jobs" -L 1 sh -c '
    name=$(printf "level%d%02d" "$0" "$1")
    video=$(printf "video%d%02d" "$0" "$1")
    "$ride" --scene "$0" --level "$1" --autopilot --quiet \
        --save-inputs "$work/$name.input" --record "$work/$video" > "$work/$name.json" \
        2> "$work/$name.err" || true
    echo "$name $(cat "$work/$name.json")"
' < "$list" | sort

status=0
while read -r scene level; do
    name=$(printf "level%d%02d" "$scene" "$level")
    video=$(printf "video%d%02d" "$scene" "$level")
    if [ -s "$work/$name.input" ] && [ -s "$work/$video" ]; then
        mv "$work/$name.input" "$levels/solutions/$name.input"
        mv "$work/$video" "$levels/$video"
    else
        echo "solve_levels: $name: no finishing run; its old files stay" >&2
        sed 's/^/    /' "$work/$name.err" >&2
        status=1
    fi
done < "$list"

# The new recordings go into the built resources, then the table is ridden from the scripts.
cmake "$build" > /dev/null
cmake --build "$build" --target velorak_resources > /dev/null
"$ride" --fit-table "$levels/FIT.md" --solutions "$levels/solutions" || status=1
exit $status
