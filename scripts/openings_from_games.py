#!/usr/bin/env python3
"""Writes the positions after the first N plies of games as EPD lines: varied openings
for measuring matches, from games whose moves are in coordinate notation (a match
runner's PGN output with notation=uci). Positions that repeat are written once.

    scripts/openings_from_games.py games.pgn [plies] > openings.epd
"""
import re
import sys

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"


def board_of(placement):
    board = {}
    for rank_index, row in enumerate(placement.split('/')):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
            else:
                board[(file, 7 - rank_index)] = c
                file += 1
    return board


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


def square(text):
    return (ord(text[0]) - ord('a'), int(text[1]) - 1)


def play(board, rights, move):
    origin, target = square(move[0:2]), square(move[2:4])
    piece = board.pop(origin)
    if piece.lower() == 'k' and abs(target[0] - origin[0]) == 2:
        rook_from = (7 if target[0] == 6 else 0, origin[1])
        board[(5 if target[0] == 6 else 3, origin[1])] = board.pop(rook_from)
    if piece.lower() == 'p' and origin[0] != target[0] and target not in board:
        board.pop((target[0], origin[1]), None)
    if len(move) == 5:
        piece = move[4].upper() if piece.isupper() else move[4].lower()
    board[target] = piece
    # A move from or to a king's or rook's home square ends the rights it touches.
    for home, letters in (((4, 0), "KQ"), ((7, 0), "K"), ((0, 0), "Q"),
                          ((4, 7), "kq"), ((7, 7), "k"), ((0, 7), "q")):
        if home in (origin, target):
            for letter in letters:
                rights.discard(letter)


def main():
    path = sys.argv[1]
    plies = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    seen = set()
    text = open(path, encoding='utf-8', errors='replace').read()
    for game in re.split(r'\n(?=\[Event )', text):
        if '[FEN ' in game:
            continue
        body = game[game.rfind(']') + 1:]
        moves = re.findall(r'\b([a-h][1-8][a-h][1-8][qrbn]?)\b', body)
        if len(moves) < plies:
            continue
        board, rights = board_of(START), set("KQkq")
        for move in moves[:plies]:
            play(board, rights, move)
        castling = "".join(c for c in "KQkq" if c in rights) or "-"
        epd = f"{placement_of(board)} {'w' if plies % 2 == 0 else 'b'} {castling} -"
        if epd not in seen:
            seen.add(epd)
            print(epd)


if __name__ == '__main__':
    main()
