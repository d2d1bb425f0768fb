"""Games in coordinate notation, as a match runner writes them with notation=uci:
the games of a PGN file, and their positions replayed on a plain board (standard
castling as the king's two-square move)."""
import re

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
MOVE = r'[a-h][1-8][a-h][1-8][qrbn]?'


def games_of(path):
    """The games of a PGN file, each as (tags, movetext)."""
    text = open(path, encoding='utf-8', errors='replace').read()
    for game in re.split(r'\n(?=\[Event )', text):
        tags = dict(re.findall(r'\[(\w+) "([^"]*)"\]', game))
        yield tags, game[game.rfind(']') + 1:]


def board_of(placement):
    """A board, square (file, rank) to piece letter, from a FEN's placement field."""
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


def square(text):
    return (ord(text[0]) - ord('a'), int(text[1]) - 1)


# The castling rights a move from or to each home square ends.
HOME_RIGHTS = (((4, 0), "KQ"), ((7, 0), "K"), ((0, 0), "Q"),
               ((4, 7), "kq"), ((7, 7), "k"), ((0, 7), "q"))


def play(board, move, rights=None):
    """Plays a coordinate move; the castling rights it ends leave `rights` (a set)."""
    origin, target = square(move[0:2]), square(move[2:4])
    piece = board.pop(origin)
    if piece.lower() == 'k' and abs(target[0] - origin[0]) == 2:
        rook_from = (7 if target[0] == 6 else 0, origin[1])
        board[(5 if target[0] == 6 else 3, origin[1])] = board.pop(rook_from)
    if piece.lower() == 'p' and origin[0] != target[0] and target not in board:
        board.pop((target[0], origin[1]), None)  # en passant
    if len(move) == 5:
        piece = move[4].upper() if piece.isupper() else move[4].lower()
    board[target] = piece
    if rights is not None:
        for home, letters in HOME_RIGHTS:
            if home in (origin, target):
                rights.difference_update(letters)
