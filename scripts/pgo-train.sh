#!/bin/sh
# Runs the instrumented engine of a profile-generating build tree over a short,
# representative load, leaving a fresh profile for the profile-using build:
#   pgo-train.sh TRAINING_TREE PROFILE_DIR
# Nothing happens when the profile is newer than both instrumented programs.
set -e
tree=$1
profile=$2
stamp=$profile/trained.stamp
if [ -f "$stamp" ] && [ ! "$tree/quorvel" -nt "$stamp" ] && [ ! "$tree/bench/search_bench" -nt "$stamp" ]; then
  exit 0
fi
echo "training the engine for profile-guided optimisation" >&2
rm -rf "$profile"
mkdir -p "$profile"
# The search over the benchmark positions, then the move generator alone.
"$tree/bench/search_bench" --depth=8 >/dev/null
printf 'debug perft 5\nquit\n' | "$tree/quorvel" >/dev/null
# A search with two threads: the paths of a search that shares its nodes (split points,
# the idle loop, the cutoff tests) are trained too, not laid out as never taken.
printf 'setoption name Threads value 2\ndebug bench 8\nquit\n' | "$tree/quorvel" >/dev/null
touch "$stamp"
