#!/bin/sh
# The thread figures of a shared machine: Threads 2 (and 8) against Threads 1 over the
# sixteen benchmark positions to a fixed depth, quiet, beside a busy process at nice 19,
# beside one at normal priority, and inside a one-processor CPU quota (root only). Each
# setting is measured ROUNDS times, the settings taking turns; with a second benchmark
# binary the quiet and nice settings are measured for it too, in the same rounds.
#
#   scripts/threads_figures.sh build/bench/threads_bench [ROUNDS] [DEPTH] [OTHER_BENCH]
#
# Prints one line a measurement: setting, binary, speed-up and nodes-per-second ratio.
set -e
bench=$1
rounds=${2:-3}
depth=${3:-13}
other=$4
[ -x "$bench" ] || { echo "usage: $0 THREADS_BENCH [ROUNDS] [DEPTH] [OTHER_BENCH]" >&2; exit 2; }

# speedup_T and nps_ratio_T of one run, as "key=value" words.
figures() {
  "$@" 2>&1 | grep '^threads_speedup' | tr ' ' '\n' | grep -E '^(speedup|nps_ratio|cores|blocks)_' | tr '\n' ' '
}

measure() {
  label=$1; shift
  binary=$1; shift
  printf "%-8s %-28s %s\n" "$label" "$binary" \
    "$(figures "$binary" --depth="$depth" "$@")"
}

round=1
while [ "$round" -le "$rounds" ]; do
  echo "# round $round"
  measure quiet "$bench" --threads=1,2
  [ -n "$other" ] && measure quiet "$other" --threads=1,2
  measure nice19 "$bench" --threads=1,2 --load-nice=19
  [ -n "$other" ] && measure nice19 "$other" --threads=1,2 --load-nice=19
  measure normal "$bench" --threads=1,2,8 --load
  measure quota1 "$bench" --threads=1,2 --quota=1
  round=$((round + 1))
done
