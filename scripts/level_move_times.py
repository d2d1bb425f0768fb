#!/usr/bin/env python3
"""The time a player took a move in a match runner's PGN, and its losses on time.

   scripts/level_move_times.py GAMES.pgn [NAME_PREFIX]

Reads the seconds the runner writes in each move's comment ("{+0.31/9 0.214s}"), for the
player whose name starts with NAME_PREFIX (default "Quorvel"), and prints how many moves,
their median, 10th and 90th percentiles, and the games that player lost on time.
"""
import re
import statistics
import sys


def games_of(text):
    for chunk in re.split(r"\n(?=\[Event )", text):
        if chunk.strip():
            yield chunk


def tag(game, name):
    found = re.search(r'^\[%s "([^"]*)"\]' % name, game, re.M)
    return found.group(1) if found else ""


def main():
    path = sys.argv[1]
    prefix = sys.argv[2] if len(sys.argv) > 2 else "Quorvel"
    times = []
    forfeits = 0
    games = 0
    with open(path, encoding="utf-8", errors="replace") as handle:
        text = handle.read()
    for game in games_of(text):
        white, black = tag(game, "White"), tag(game, "Black")
        if white.startswith(prefix):
            colour = 0
        elif black.startswith(prefix):
            colour = 1
        else:
            continue
        games += 1
        body = game[game.rfind("]") + 1:]
        # The set-up position's side to move starts the count.
        fen = tag(game, "FEN")
        first = 1 if fen and fen.split()[1] == "b" else 0
        comments = re.findall(r"\{([^}]*)\}", body)
        for index, comment in enumerate(comments):
            seconds = re.search(r"(\d+(?:\.\d+)?)s\b", comment)
            if seconds and (index + first) % 2 == colour:
                times.append(float(seconds.group(1)))
        termination = tag(game, "Termination")
        result = tag(game, "Result")
        lost = (result == "0-1" and colour == 0) or (result == "1-0" and colour == 1)
        if lost and "time" in termination.lower():
            forfeits += 1
    if not times:
        print("no timed moves of %s in %s" % (prefix, path))
        return 1
    times.sort()
    deciles = statistics.quantiles(times, n=10)
    print("%s: %d games, %d moves, median %.3f s, 10%% %.3f s, 90%% %.3f s, lost on time %d"
          % (prefix, games, len(times), statistics.median(times), deciles[0], deciles[-1],
             forfeits))
    return 0


if __name__ == "__main__":
    sys.exit(main())
