// The root search: move ordering at the root, the aspiration loop of one
// iteration and the pass over the root moves, with multi-PV.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/move.h"

// Root kinds passed down by the driver.
constexpr int ROOT_NORMAL = 0;
constexpr int ROOT_FIRST_ITERATION = 1;
constexpr int ROOT_MULTI_PV = 2;

// The legal root moves, sorted by the values of the last root pass.
extern move_list root_list;
// The board the root search plays its moves on: a copy of the protocol board.
extern board search_board;

// Once per search: reductions, search parameters and the first root order.
void root_prepare(move_list& list, board& b);
// One iteration of `depth` plies with its aspiration windows.
int search_iteration(move_list& list, board& b, int depth, int root_kind);
// One pass over the root moves; SCORE_NONE when no move was searched.
int search_root(move_list& list, board& b, int alpha, int beta, int depth, int height,
                int root_kind);
// Writes the moves of a principal variation into the transposition table.
void pv_store(const uint16_t* pv, board& b);
