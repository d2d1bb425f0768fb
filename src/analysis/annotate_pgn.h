// Writing an analysed game back as PGN: the tags as read with the annotator's, every
// move with the marks, comments and variations it had, the engine's evaluation as
// [%eval ...], its mark and better line, and a summary of each side before the result.
#pragma once

#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/pgn.h"

// Lines of the movetext are at most this long, but for a single longer word (a [%...]
// command, with the text glued to it, counts as one word).
constexpr int PGN_LINE_WIDTH = 79;

// An ending the engine knows as won without a mate in sight (a value past
// SCORE_DECISIVE, from the endgame tables or bitbases) is written as this many
// centipawns, a hundred pawns, for the side that wins; other values are held within
// EVAL_HELD either way, below it.
constexpr int EVAL_WON = 10000;
constexpr int EVAL_HELD = 9999;

// The [%eval] text of a value in White's view: pawns with two decimals ("0.35",
// "-1.20"), "100.00" / "-100.00" for an ending White / Black has won (EVAL_WON), or
// #N / #-N for a mate in N moves by White / by Black.
std::string annotate_eval_text(int white_value);
// The words that say what an [%eval] number does not: "White has a won ending." for
// a won ending without a mate in sight; empty for other values.
std::string annotate_eval_words(int white_value);
// "[%eval 0.35]", or "[%eval 100.00] White has a won ending.".
std::string annotate_eval_comment(int white_value);
// The glyphs a move is written with ("$2 $14"): its own, but when the engine marks it
// (`mark` above 0), the mark in place of its move assessments ($1 to $6), which are
// put in `replaced` (those other than the mark).
std::string annotate_move_glyphs(const std::vector<int>& read, int mark, std::vector<int>& replaced);
// The one comment after a move: its evaluation, "book", the engine's mark and better
// move (with the assessments the mark replaced, "Mistake (marked !? in the game)."),
// the move's own comments, their [%eval] commands removed, and its variations that
// play a null move, in words.
std::string annotate_move_comment(const pgn_move& read, const move_verdict& verdict);
// A variation of the file (as pgn_move keeps it, without its parentheses) as it is
// written back: the comments that follow a move and its nested variations joined in one
// comment before them (a comment after a variation, or two in a row, are ones some
// readers refuse), the rest as it was. Null moves, which such readers cannot play
// either, are left to annotate_variation_null_move.
std::string annotate_variation(const std::string& variation);
// Whether a variation plays a null move somewhere (its comments aside): it is then
// written as words in the move's comment, "a line with a null move: (...)".
bool annotate_variation_null_move(const std::string& variation);
// The game, ending with a blank line: one comment before the first move (the game's
// own), one after each move, and the closing words (where reading stopped, the
// summary) in the last move's comment, before its variations.
std::string annotate_game(const pgn_game& game, const game_analysis& analysis, const std::string& annotator);
// The summary of both sides, as in the game's last comment: each side's name (the
// White or Black tag when it has one), its inaccuracies, mistakes and blunders and its
// average centipawn loss.
std::string annotate_summary(const pgn_game& game, const game_analysis& analysis);
// Removes the [%eval ...] commands of a comment (the engine writes its own), and the
// blanks they leave.
std::string annotate_strip_evals(const std::string& comment);
