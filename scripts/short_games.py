#!/usr/bin/env python3
"""Writes a file of many short games for timing `quorvel analyse` on a large database:
the games of a PGN file, each cut after 10 to 14 plies (the count cycles with the game's
number), repeated in turn until COUNT games are written. Comments, variations and
numeric glyphs are dropped; the tags are kept, with the result set to "*".

  scripts/short_games.py GAMES.pgn COUNT > short.pgn

The timing the README gives: scripts/short_games.py games.pgn 2000 > games2000.pgn, then
/usr/bin/time build/quorvel analyse --depth 4 -o /dev/null games2000.pgn."""
import re
import sys


def read_games(text):
    games = []
    for chunk in re.split(r"\n(?=\[Event )", text.strip()):
        tags = [line for line in chunk.splitlines() if line.startswith("[")]
        body = "\n".join(line for line in chunk.splitlines() if not line.startswith("["))
        body = re.sub(r"\{[^}]*\}", " ", body)
        while re.search(r"\([^()]*\)", body):
            body = re.sub(r"\([^()]*\)", " ", body)
        body = re.sub(r"\$\d+", " ", body)
        moves = [t for t in body.split() if not re.match(r"^\d+\.+$", t) and t not in ("1-0", "0-1", "1/2-1/2", "*")]
        moves = [re.sub(r"^\d+\.+", "", t) for t in moves]
        if tags and moves:
            games.append((tags, moves))
    return games


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    games = read_games(open(sys.argv[1], encoding="utf-8", errors="replace").read())
    if not games:
        sys.exit("no game in " + sys.argv[1])
    count = int(sys.argv[2])
    out = []
    for n in range(count):
        tags, moves = games[n % len(games)]
        plies = moves[: 10 + n % 5]
        tags = [t if not t.startswith("[Result ") else '[Result "*"]' for t in tags]
        text = []
        for i, move in enumerate(plies):
            text.append(f"{i // 2 + 1}. {move}" if i % 2 == 0 else move)
        out.append("\n".join(tags) + "\n\n" + " ".join(text) + " *\n")
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
