#!/usr/bin/env python3
"""Writes the positions after the first N plies of games as EPD lines: varied openings
for measuring matches, from games whose moves are in coordinate notation (a match
runner's PGN output with notation=uci). Positions that repeat are written once.

    scripts/openings_from_games.py games.pgn [plies] > openings.epd
"""
import re
import sys

from uci_games import MOVE, START, board_of, games_of, play


def placement_of(board):
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            piece = board.get((file, rank))
            if piece is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += piece
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows)


def main():
    path = sys.argv[1]
    plies = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    seen = set()
    for tags, body in games_of(path):
        if 'FEN' in tags:
            continue
        moves = re.findall(r'\b(' + MOVE + r')\b', body)
        if len(moves) < plies:
            continue
        board, rights = board_of(START), set("KQkq")
        for move in moves[:plies]:
            play(board, move, rights)
        castling = "".join(c for c in "KQkq" if c in rights) or "-"
        epd = f"{placement_of(board)} {'w' if plies % 2 == 0 else 'b'} {castling} -"
        if epd not in seen:
            seen.add(epd)
            print(epd)


if __name__ == '__main__':
    main()
