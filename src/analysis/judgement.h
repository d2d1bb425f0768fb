// How a move is judged: the expected score a player keeps from the engine's value of a
// position, as people convert advantages, and the marks and accuracy the expected score
// a move gave away earns.
#pragma once

// The marks, as numeric annotation glyphs.
constexpr int NAG_MISTAKE = 2;     // ?
constexpr int NAG_BLUNDER = 4;     // ??
constexpr int NAG_INACCURACY = 6;  // ?!

// The curve: Lichess's win-probability curve for players, 1 / (1 + e^(-k x)) with
// k = 0.00368208 and x in its reference centipawns; the engine's centipawns are brought
// to that scale first: the engine counts a given edge about 15% lower than the reference
// (fitted against stockfish on positions of games between its rated levels,
// scripts/fit_mark_scale.py).
constexpr double EXPECTED_SCORE_SLOPE = 0.00368208;
constexpr double REFERENCE_PER_ENGINE_CENTIPAWN = 1.15;
// How much a move must lower its side's expected score (0 lost .. 1 won) for each mark.
constexpr double INACCURACY_DROP = 0.05;
constexpr double MISTAKE_DROP = 0.10;
constexpr double BLUNDER_DROP = 0.15;
// A game this far ahead, in reference centipawns, is decided: a move that leaves it as
// decided as it was, for the same side, earns no mark however much it gives away.
constexpr int DECIDED_REFERENCE_CENTIPAWNS = 500;

// The side to move's expected score from the engine's value for it: 1 for a won
// position (a mate, a won table ending), 0 for a lost one.
double judgement_expected(int value);
// Whether a value leaves the game decided, for the side to move (+1), against it (-1),
// or not (0).
int judgement_decided(int value);
// The expected score a move lost: the mover's best value against the value of the
// move played, both from the same position and search depth; never below 0.
double judgement_drop(int best, int played);
// The mark for the move played: 0 below INACCURACY_DROP or when the game stays decided.
int judgement_mark(int best, int played);
// A move's accuracy, 0..100, from the expected score it lost (0..1): Lichess's formula,
// 103.1668 * exp(-4.354 * drop) - 3.1669, held within 0..100.
double move_accuracy(double drop);
