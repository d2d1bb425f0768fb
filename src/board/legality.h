// Legality tests of single moves, the legal move list and game-state tests.
#pragma once

#include "board/board.h"
#include "board/move.h"

bool move_pseudo_ok(int move, board& b);
bool quiet_pseudo_ok(int move, board& b);
bool move_in_pseudo_list(int move, board& b);
bool move_legal_ok(int move, board& b);
// As move_legal_ok, with the side to move's pinned men given (pinned_men).
bool move_legal_pinned(int move, board& b, uint64_t pinned);
void list_legal(move_list& list, board& b);
bool board_is_checkmate(board& b);
bool board_is_stalemated(board& b);
// Drawn by the fifty-move rule (at clock 100, unless mated) or by repetition. A position
// that repeats one from the search's root on is drawn at once; one that repeats only the
// game's past (before the root, board_mark_root) is drawn when it stood twice before.
// With the root marked at the position itself, that is the game's threefold rule.
bool board_is_draw_by_rule(board& b);
