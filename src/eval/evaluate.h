// The static evaluation of a position.
#pragma once
#include <cstdint>

#include "board/board.h"

extern uint64_t square_bit[64];
extern int activity_weight;
extern int king_weight;
extern int pawn_activity_weight;

// Score in centipawns from the side to move's view, within -29744..29744.
int evaluate(const board& b, int thread);
void evaluation_init();
void eval_read_weights();
// The "debug eval" trace: the terms of the current position as "info string" lines.
void eval_trace(const board& b);
