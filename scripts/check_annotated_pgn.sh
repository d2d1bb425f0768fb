#!/bin/sh
# Checks that two outside PGN readers load the games `quorvel analyse` wrote: Debian's
# pgn-extract and chess.js (1.4.0, from npm, installed outside the project). Run by
# hand, not by the tests:
#   mkdir -p /tmp/cjs && (cd /tmp/cjs && npm install chess.js@1.4.0)
#   CHESSJS_DIR=/tmp/cjs scripts/check_annotated_pgn.sh GAMES.pgn ANNOTATED.pgn
# where ANNOTATED.pgn is `quorvel analyse GAMES.pgn -o ANNOTATED.pgn`. Exits 1 when a
# reader refuses a game or reads another main line.
set -u
if [ $# -ne 2 ]; then
  echo "usage: CHESSJS_DIR=DIR $0 ORIGINAL.pgn ANNOTATED.pgn" >&2
  exit 2
fi
original=$1
annotated=$2
status=0
extract=""
for place in /usr/games/pgn-extract /usr/bin/pgn-extract; do
  [ -x "$place" ] && [ -z "$extract" ] && extract=$place
done
if [ -z "$extract" ]; then
  echo "pgn-extract is not installed (apt-get install pgn-extract)" >&2
  status=2
else
  # Silent, pgn-extract says nothing unless something does not read.
  # Every annotated game has the Annotator tag; pgn-extract writes every game with its
  # seven tags, Event among them.
  games=$(grep -c '^\[Annotator ' "$annotated")
  complaints=$("$extract" -s "$annotated" 2>&1 >/dev/null)
  read_back=$("$extract" -s "$annotated" 2>/dev/null | grep -c '^\[Event ')
  if [ -n "$complaints" ]; then
    echo "$complaints"
    status=1
  fi
  echo "pgn-extract: $read_back of $games games read back${complaints:+, with complaints}"
  [ "$read_back" -eq "$games" ] || status=1
fi
node "$(dirname "$0")/check_annotated_pgn.js" "$original" "$annotated" || status=$?
exit $status
