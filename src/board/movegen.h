// Pseudo-legal move generation in a fixed, reproducible order.
#pragma once

#include "board/board.h"
#include "board/move.h"

void list_pseudo(move_list& list, const board& b);
void list_tactical(move_list& list, const board& b);
void list_quiet(move_list& list, const board& b);
void list_promotion_pushes(move_list& list, const board& b, int colour);
void push_all_moves(move_list& list, const board& b);
void push_captures(move_list& list, const board& b);
void push_quiets(move_list& list, const board& b);
void push_en_passant(move_list& list, const board& b);
void push_castles(move_list& list, const board& b);
void push_pawn_move(move_list& list, int from, int to);
void push_promotions(move_list& list, int from, int to);
