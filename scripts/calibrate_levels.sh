#!/bin/sh
# Measures one playing level against a referee level: Quorvel with UCI_LimitStrength at
# ELO against Debian's stockfish (apt-get install stockfish) at REFEREE_ELO, GAMES games
# in pairs from OPENINGS (an EPD file, for example the output of
# scripts/openings_from_games.py, or a PGN file of opening lines such as
# scripts/marks_openings.pgn), at the clock TC. Prints the match runner's result.
#
#   scripts/calibrate_levels.sh ENGINE ELO REFEREE_ELO [GAMES] [TC] [OPENINGS] [PGN]
#
# The referee's levels run from 1350 to 2850; they were calibrated by their authors at
# 60 s + 0.6 s a game, the default clock here. The levels' table was measured at
# 20 s + 0.2 s (CONCURRENCY=2, 40 games a setting), because the referee's levels and
# full strength spend nearly their whole clock. Below the referee's range, set
# REFEREE=build/quorvel to measure self-play steps between two of Quorvel's own levels.
set -eu
engine=$1
elo=$2
referee_elo=$3
games=${4:-40}
tc=${5:-60+0.6}
openings=${6:-}
pgn=${7:-/dev/null}
fastchess=${FASTCHESS:-../shared/tools/fastchess}
referee=${REFEREE:-/usr/games/stockfish}
set -- -engine "cmd=$engine" "name=Quorvel-$elo" option.UCI_LimitStrength=true \
  "option.UCI_Elo=$elo" option.Hash=16 "option.Move Overhead=50" \
  -engine "cmd=$referee" "name=Referee-$referee_elo" option.UCI_LimitStrength=true \
  "option.UCI_Elo=$referee_elo" option.Hash=16 option.Threads=1 \
  -each "tc=$tc" -rounds $((games / 2)) -repeat -concurrency "${CONCURRENCY:-1}" \
  -pgnout "file=$pgn"
if [ -n "$openings" ]; then
  case $openings in
    *.pgn) format=pgn ;;
    *) format=epd ;;
  esac
  set -- "$@" -openings "file=$openings" "format=$format" order=random
fi
"$fastchess" "$@"
