// Legality tests of single moves, the legal move list and game-state tests.
#pragma once

#include "board/board.h"
#include "board/move.h"

bool move_pseudo_ok(int move, board& b);
bool quiet_pseudo_ok(int move, board& b);
bool move_in_pseudo_list(int move, board& b);
bool move_legal_ok(int move, board& b);
void list_legal(move_list& list, board& b);
bool board_is_checkmate(board& b);
bool board_is_stalemated(board& b);
bool board_is_draw_by_rule(board& b);
