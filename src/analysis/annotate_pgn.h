// Writing an analysed game back as PGN: the tags as read with the annotator's, every
// move with the marks, comments and variations it had, the engine's evaluation as
// [%eval ...], its mark and better line, and a summary of each side before the result.
#pragma once

#include <string>

#include "analysis/analyse.h"
#include "analysis/pgn.h"

// Lines of the movetext are at most this long, but for a single longer word (a [%...]
// command, with the text glued to it, counts as one word).
constexpr int PGN_LINE_WIDTH = 79;

// The [%eval] text of a value in White's view: pawns with two decimals ("0.35",
// "-1.20"), or #N / #-N for a mate in N moves by White / by Black.
std::string annotate_eval_text(int white_value);
// The game, ending with a blank line.
std::string annotate_game(const pgn_game& game, const game_analysis& analysis, const std::string& annotator);
// The summary of both sides, as in the game's last comment: each side's name (the
// White or Black tag when it has one), its inaccuracies, mistakes and blunders and its
// average centipawn loss.
std::string annotate_summary(const pgn_game& game, const game_analysis& analysis);
// Removes the [%eval ...] commands of a comment (the engine writes its own), and the
// blanks they leave.
std::string annotate_strip_evals(const std::string& comment);
