#!/usr/bin/env bash
# Re-ride figures of the level set: every committed proof run (assets/levels/solutions) ridden
# again by `velorak-ride --fit-table`, pinned to two processors (taskset -c 0,1, two worker
# processes), five runs; prints the load average before each run, each run's wall, user and
# system time, and the median wall time, and checks that every run wrote the committed
# assets/levels/FIT.md byte for byte.
#
#   scripts/measure-reride.sh [BUILD] [RUNS] [CPUS]
#
# BUILD defaults to build, RUNS to 5, CPUS (a taskset list) to 0,1. The figures are printed,
# not checked against a goal; the rides write to a throw-away directory.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
runs=${2:-5}
cpus=${3:-0,1}
ride="$build/tools/velorak-ride"
[ -x "$ride" ] || { echo "measure-reride: $ride is not built (make build)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "measure-reride: taskset (util-linux) is missing" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

walls=()
for run in $(seq 1 "$runs"); do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  TIMEFORMAT='%R %U %S'
  times=$( { time taskset -c "$cpus" "$ride" --fit-table "$out/FIT.md" \
      --solutions "$root/assets/levels/solutions" --resources "$build/Resources" \
      >"$out/summary" 2>"$out/errors"; } 2>&1 ) || {
    echo "measure-reride: run $run failed:" >&2; cat "$out/summary" "$out/errors" >&2; exit 1; }
  read -r wall user sys <<<"$times"
  same=yes
  cmp -s "$out/FIT.md" "$root/assets/levels/FIT.md" || same=NO
  printf 'run %d: %s s wall, %s s user, %s s sys (load average %s; FIT.md as committed: %s)\n' \
    "$run" "$wall" "$user" "$sys" "$load" "$same"
  [ "$same" = yes ] || { diff "$root/assets/levels/FIT.md" "$out/FIT.md" | head -20 >&2; exit 1; }
  walls+=("$wall")
done
median=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "median wall time of $runs re-rides of the level set on processors $cpus: $median s"
