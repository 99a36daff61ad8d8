#!/bin/sh
# Runs one libFuzzer target for a long session with memory limits that fit AddressSanitizer's
# bookkeeping: its quarantine and allocation records grow the process by hundreds of MiB over a
# long run, so libFuzzer's default 2048 MiB RSS limit ends good runs with a false out-of-memory
# report. The RSS limit is raised to cover them; a single allocation is still capped, so a
# reader that asks for gigabytes is still caught.
#
#   tests/fuzz/run.sh TARGET [CORPUS_DIR...] [libFuzzer flags...]
#
# Defaults (each can be given again to override it): -max_total_time=600 -rss_limit_mb=4096
# -malloc_limit_mb=1024 -timeout=25. The corpus directories are made when missing.
set -eu
if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
target=$1
shift
if [ ! -x "$target" ]; then
  echo "run.sh: $target: no such fuzz target (build with -DVELORAK_FUZZ=ON and clang)" >&2
  exit 2
fi
for argument in "$@"; do
  case $argument in
    -*) ;;
    *) mkdir -p "$argument" ;;
  esac
done
# A smaller quarantine keeps the sanitizer's share of the memory steady.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=16:detect_leaks=1}
export ASAN_OPTIONS
exec "$target" -max_total_time=600 -rss_limit_mb=4096 -malloc_limit_mb=1024 -timeout=25 "$@"
