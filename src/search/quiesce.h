// The quiescence search: captures, promotions, the quiet checks of its first ply
// and every evasion when in check, below the horizon of the interior search.
#pragma once
#include <cstdint>

#include "board/board.h"

// Value of the position from the side to move's view. `depth` is 0 at the first
// quiescence ply and falls by one per ply; `pv` receives the line found.
int search_quiescence(board& b, int alpha, int beta, int depth, int height, uint16_t* pv,
                      int node_type, int thread);

// Mate-distance pruning: narrows the window to the mate scores still possible at this
// height (a mate already on the board counts); true when that decides the node, with
// its value in `value`.
bool mate_distance_prune(board& b, int& alpha, int& beta, int height, int& value);

// A pawn move to the mover's sixth rank or beyond or that makes a passed pawn, a
// capture of a queen, or a capture of a pawn about to promote.
bool move_is_risky(int move, const board& b);
// The mover's pawn on the move's destination would be a passed pawn.
bool pawn_becomes_passed(int move, const board& b);
// The side to move, not in check, has a bare king in a corner with every step
// attacked: stalemate.
bool bare_king_stalemate(const board& b);
