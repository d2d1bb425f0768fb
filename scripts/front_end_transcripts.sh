#!/bin/sh
# Prints what the engine's front ends answer for fixed work, with the readings of the
# clock (time, nps, cpuload, seconds) masked: the bench rows and total, a self-play
# match at fixed depth, the analysis of the test games at fixed depth and nodes, and a
# UCI session of searches at fixed depth and nodes. Two builds that search alike print
# the same text, so a change to how the front ends enter the search is checked with
#   scripts/front_end_transcripts.sh OLD/quorvel > old.txt
#   scripts/front_end_transcripts.sh build/quorvel > new.txt && cmp old.txt new.txt
set -eu
engine=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
games=$root/tests/data/pgn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mask() {
  sed -E -e 's/(time|nps|cpuload|hashfull) [0-9.]+/\1 T/g' \
         -e 's/[0-9]+\.[0-9]+s\b/Ts/g' -e 's/[0-9.]+ (ms|sec|seconds|s)\b/T \1/g' \
         -e 's/(speed|Overall time|Time|time|speed) *[0-9.]+/\1 T/g' -e 's/[0-9]+ nps/N nps/g'
}
echo "## bench"
"$engine" bench 6 2>&1 | mask
echo "## debug match"
printf 'setoption name Hash value 16\ndebug match 2 0 0 0\nquit\n' | "$engine" 2>&1 | tr '\r' '\n' | grep -v '^Game ' | mask
for limit in "--depth 5" "--nodes 20000"; do
  for file in three_games.pgn annotated.pgn chess960.pgn; do
    echo "## analyse $limit $file"
    # shellcheck disable=SC2086
    "$engine" analyse $limit --hash 16 "$games/$file" 2>/dev/null | mask || true
  done
done
echo "## uci"
{
  printf 'uci\nsetoption name OwnBook value false\nsetoption name Hash value 16\nisready\n'
  printf 'position startpos moves e2e4 e7e5\ngo depth 9\n'
  printf 'setoption name MultiPV value 3\nposition fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3\ngo depth 7\n'
  printf 'setoption name MultiPV value 1\nucinewgame\nposition startpos moves d2d4 g8f6 c2c4\ngo nodes 50000\n'
  printf 'position fen 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1\ngo depth 4\n'
  printf 'position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 4\n'
  printf 'setoption name Clear Hash\nposition startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1\ngo depth 6\n'
  printf 'isready\nquit\n'
} | "$engine" 2>&1 | mask
