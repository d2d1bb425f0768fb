#!/usr/bin/env python3
"""Fits the engine's win/draw/loss model to its own games.

Reads PGN files written by a match runner with moves in coordinate notation and the
engine's score after each move in the comment ("{+0.35/12 0.120s}", the mover's view),
replays every game to know the material on the board, and fits

    win  = 1 / (1 + exp(-(s - a) / b))      loss = 1 / (1 + exp((s + a) / b))
    a = A0 + A1 * x,  b = max(B0 + B1 * x, 20),      x = material / 8200

where s is the score in centipawns for the side to move and material counts the
engine's piece values of both sides' men, kings left out (8200 at the start). Book
moves (depth 0), mate scores and scores beyond 2000 are left out.

    scripts/fit_wdl.py games.pgn [more.pgn ...]

prints the four constants, the fit by score bucket and the Brier scores of the model
and of a constant model (the draw and decisive rates of the sample).
"""
import math
import re
import sys

from uci_games import MOVE, START, board_of, games_of, play

VALUES = {'p': 100, 'n': 325, 'b': 325, 'r': 500, 'q': 1000, 'k': 0}
FULL_MATERIAL = 8200


def material(board):
    return sum(VALUES[p.lower()] for p in board.values())


def samples_of(path):
    for tags, body in games_of(path):
        result = tags.get('Result')
        if result not in ('1-0', '0-1', '1/2-1/2'):
            continue
        white_score = {'1-0': 1.0, '0-1': 0.0, '1/2-1/2': 0.5}[result]
        fen = tags.get('FEN')
        board = board_of(fen.split()[0] if fen else START)
        white_to_move = not fen or fen.split()[1] == 'w'
        for move, comment in re.findall('(' + MOVE + r')\s*\{([^}]*)\}', body):
            score = re.match(r'\s*([+-]?\d+\.\d+)/(\d+)', comment)
            if score and int(score.group(2)) > 0:
                s = round(float(score.group(1)) * 100)
                if abs(s) <= 2000:
                    outcome = white_score if white_to_move else 1.0 - white_score
                    yield s, material(board), outcome
            play(board, move)
            white_to_move = not white_to_move


def logistic(t):
    return 1.0 / (1.0 + math.exp(-max(min(t, 50.0), -50.0)))


def odds(p, s, m):
    x = m / FULL_MATERIAL
    a = p[0] + p[1] * x
    b = max(p[2] + p[3] * x, 20.0)
    win = logistic((s - a) / b)
    loss = logistic(-(s + a) / b)
    return win, max(1.0 - win - loss, 0.0), loss


def log_likelihood(p, data):
    total = 0.0
    for s, m, outcome in data:
        w, d, l = odds(p, s, m)
        q = w if outcome == 1.0 else (l if outcome == 0.0 else d)
        total += math.log(max(q, 1e-9))
    return total / len(data)


def fit(data):
    p = [150.0, 100.0, 120.0, 60.0]
    step = [40.0, 40.0, 30.0, 30.0]
    best = log_likelihood(p, data)
    while max(step) > 0.5:
        improved = False
        for i in range(len(p)):
            for sign in (1.0, -1.0):
                trial = list(p)
                trial[i] += sign * step[i]
                value = log_likelihood(trial, data)
                if value > best:
                    p, best, improved = trial, value, True
                    break
        if not improved:
            step = [x / 2.0 for x in step]
    return p, best


def brier(probabilities, outcome):
    target = (1.0, 0.0, 0.0) if outcome == 1.0 else ((0.0, 0.0, 1.0) if outcome == 0.0 else (0.0, 1.0, 0.0))
    return sum((a - b) ** 2 for a, b in zip(probabilities, target))


def main():
    data = [sample for path in sys.argv[1:] for sample in samples_of(path)]
    if not data:
        sys.exit("no positions found")
    p, best = fit(data)
    wins = sum(1 for _, _, o in data if o == 1.0) / len(data)
    losses = sum(1 for _, _, o in data if o == 0.0) / len(data)
    constant = (wins, 1.0 - wins - losses, losses)
    model_brier = sum(brier(odds(p, s, m), o) for s, m, o in data) / len(data)
    constant_brier = sum(brier(constant, o) for _, _, o in data) / len(data)
    print(f"positions {len(data)}")
    print(f"A0 {p[0]:.1f} A1 {p[1]:.1f} B0 {p[2]:.1f} B1 {p[3]:.1f}  log-likelihood {best:.4f}")
    print(f"Brier: model {model_brier:.4f}, constant {constant_brier:.4f}")
    print("score bucket   positions  expected  actual   (expected score, side to move)")
    edges = [-2000, -600, -300, -150, -75, -25, 25, 75, 150, 300, 600, 2001]
    for low, high in zip(edges, edges[1:]):
        bucket = [(s, m, o) for s, m, o in data if low <= s < high]
        if not bucket:
            continue
        expected = sum(odds(p, s, m)[0] + odds(p, s, m)[1] / 2 for s, m, _ in bucket) / len(bucket)
        actual = sum(o for _, _, o in bucket) / len(bucket)
        print(f"[{low:5d},{high:5d})  {len(bucket):9d}  {expected:8.3f}  {actual:6.3f}")


if __name__ == '__main__':
    main()
