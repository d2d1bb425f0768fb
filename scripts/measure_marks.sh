#!/bin/sh
# Measures how well the analysis marks moves: games between Debian's stockfish levels
# (apt-get install stockfish), analysed by Quorvel at its defaults, judged by stockfish
# at a fixed depth on every position (a move loses the drop of the mover's expected
# score 1/(1+10^(-cp/400)); a real blunder loses 0.20 or more).
#
#   scripts/measure_marks.sh ENGINE OUT_DIR [GAMES.pgn]
#
# Without GAMES.pgn, plays GAMES (default 48) games at 10 s + 0.1 s among the levels
# 1350, 1500, 1700 and 2000 from the openings in scripts/marks_openings.pgn into
# OUT_DIR/games.pgn. Then writes OUT_DIR/annotated.pgn and prints the judge's three
# figures: how many ?? marks are real blunders, how many ?/?? marks fall on moves that
# lose less than 0.10, how many real blunders are marked ? or ??. The judge is
# JUDGE (a script taking GAMES.pgn ANNOTATED.pgn --depth D --cache FILE), at DEPTH
# (default 16); its evaluations are cached in OUT_DIR/judge_cache.json. JOBS (default 1)
# games are analysed at once and as many judges run side by side
# (scripts/judge_in_parallel.py); CONCURRENCY (default 2) games are played at once.
set -eu
engine=$1
out=$2
games=${3:-}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
fastchess=${FASTCHESS:-$here/../../shared/tools/fastchess}
judge=${JUDGE:-$here/../../shared/tools/judge_analysis.py}
stockfish=${STOCKFISH:-/usr/games/stockfish}
if [ -z "$games" ]; then
  games=$out/games.pgn
  rounds=$(( ${GAMES:-48} / 12 ))
  (cd "$out" && "$fastchess" \
    -engine "cmd=$stockfish" name=sf1350 option.UCI_LimitStrength=true option.UCI_Elo=1350 \
    -engine "cmd=$stockfish" name=sf1500 option.UCI_LimitStrength=true option.UCI_Elo=1500 \
    -engine "cmd=$stockfish" name=sf1700 option.UCI_LimitStrength=true option.UCI_Elo=1700 \
    -engine "cmd=$stockfish" name=sf2000 option.UCI_LimitStrength=true option.UCI_Elo=2000 \
    -each tc=10+0.1 option.Threads=1 option.Hash=16 -rounds "$rounds" -repeat \
    -concurrency "${CONCURRENCY:-2}" \
    -openings "file=$here/marks_openings.pgn" format=pgn order=random \
    -pgnout file=games.pgn > fastchess.log)
fi
"$engine" analyse --jobs "${JOBS:-1}" -o "$out/annotated.pgn" "$games"
JUDGE=$judge python3 "$here/judge_in_parallel.py" "$games" "$out/annotated.pgn" --jobs "${JOBS:-1}" \
  --depth "${DEPTH:-16}" --cache "$out/judge_cache.json"
