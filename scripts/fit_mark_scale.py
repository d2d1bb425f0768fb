#!/usr/bin/env python3
"""Fits the analysis' centipawn scale to a reference engine's: every position of the
games is searched by Quorvel to a fixed depth, and its value (White's view) is set
against the reference's value of the same position from a judge cache
(scripts/measure_marks.sh writes one: keys "DEPTH|position ...", White's view).
Prints the factor reference / Quorvel by several estimators, over positions where both
values are within 7 pawns.

    scripts/fit_mark_scale.py GAMES.pgn ENGINE DEPTH JUDGE_CACHE.json [JUDGE_DEPTH]
"""
import json, re, statistics, subprocess, sys


def games_of(path):
    text = subprocess.run(["/usr/games/pgn-extract", "-s", "--nocomments", "--novars", "--nonags", "-Wuci", path],
                          capture_output=True, text=True).stdout
    games, fen = [], None
    for block in re.split(r"\n\s*\n", text.strip()):
        if block.lstrip().startswith("["):
            found = re.search(r'\[FEN "([^"]+)"\]', block)
            fen = found.group(1) if found else None
            continue
        games.append((fen, [w for w in block.split() if w not in ("1-0", "0-1", "1/2-1/2", "*")]))
    return games


def values_of(games, engine, depth):
    process = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    def send(line):
        process.stdin.write(line + "\n")
        process.stdin.flush()
    send("uci"); send("setoption name OwnBook value false"); send("isready")
    while process.stdout.readline().strip() != "readyok":
        pass
    values = {}
    for fen, moves in games:
        send("ucinewgame")
        for k in range(len(moves) + 1):
            position = ("position fen " + fen if fen else "position startpos") + (" moves " + " ".join(moves[:k]) if k else "")
            send(position); send("go depth %d" % depth)
            score = None
            while True:
                line = process.stdout.readline()
                if line.startswith("info") and " score cp " in line:
                    words = line.split()
                    score = int(words[words.index("score") + 2])
                if line.startswith("bestmove"):
                    break
            white = (k % 2 == 0) == (not fen or fen.split()[1] == "w")
            if score is not None:
                values[position] = score if white else -score
    send("quit")
    return values


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    games_path, engine, depth, cache_path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    judge_depth = sys.argv[5] if len(sys.argv) > 5 else "16"
    ours = values_of(games_of(games_path), engine, depth)
    reference = json.load(open(cache_path))
    pairs = [(v, reference[judge_depth + "|" + p]) for p, v in ours.items() if judge_depth + "|" + p in reference]
    pairs = [(v, s) for v, s in pairs if abs(v) < 700 and abs(s) < 700]
    print("%d positions" % len(pairs))
    print("least squares, reference = k * quorvel:  k = %.3f" % (sum(v * s for v, s in pairs) / sum(v * v for v, s in pairs)))
    print("least squares, quorvel = c * reference:  1/c = %.3f" % (sum(s * s for v, s in pairs) / sum(v * s for v, s in pairs)))
    ratios = [s / v for v, s in pairs if abs(v) > 50 and v * s > 0]
    print("median ratio (|quorvel| > 50, same sign): %.3f" % statistics.median(ratios))
    print("mean |reference| / mean |quorvel|: %.3f" % (sum(abs(s) for v, s in pairs) / sum(abs(v) for v, s in pairs)))


if __name__ == "__main__":
    main()
