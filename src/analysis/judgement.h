// How a move is judged: the expected score a player keeps from the engine's value of a
// position, as people convert advantages, and the marks and accuracy the expected score
// a move gave away earns.
#pragma once

// The marks, as numeric annotation glyphs.
constexpr int NAG_MISTAKE = 2;     // ?
constexpr int NAG_BLUNDER = 4;     // ??
constexpr int NAG_INACCURACY = 6;  // ?!

// The curve: the Elo expectancy with a pawn counted as 100 rating points, as players
// reckon it, 1 / (1 + 10^(-x / 400)) for x centipawns. It is steeper than the engine's
// own win/draw/loss model (fitted to its fast self-play) near equality, where people
// convert a small edge less often, and flat beyond a few pawns.
constexpr double ELO_CENTIPAWNS = 400.0;
// How much a move must lower its side's expected score (0 lost .. 1 won) for each mark.
constexpr double INACCURACY_DROP = 0.06;
constexpr double MISTAKE_DROP = 0.11;
constexpr double BLUNDER_DROP = 0.20;
// A side this far ahead, in centipawns, is clearly winning: a move that leaves it as
// clearly winning as it was, for the same side, earns no mark however much it gives
// away, as players convert such edges whichever way they keep them. Walking into a
// mate from a game that was only clearly lost is still judged by the curve.
constexpr int DECIDED_CENTIPAWNS = 150;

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
// A move's two values from one search: the mover's best value and the played move's.
struct judged_values {
  int best = 0;
  int played = 0;
};
// Of a move's values at the last two depths of one search, those that judge it: the
// ones with the lesser mark, and on equal marks the lesser drop, so that a loss one
// depth alone sees is not marked as one.
judged_values judgement_confirmed(const judged_values& last, const judged_values& before);
// A move's accuracy, 0..100, from the expected score it lost (0..1): Lichess's formula,
// 103.1668 * exp(-4.354 * drop) - 3.1669, held within 0..100.
double move_accuracy(double drop);
