// The piece-square table the board sums as men move; the evaluation builds it.
#pragma once
#include <cstdint>

// [kind index][sq64][0 opening, 1 endgame], White's point of view.
extern int16_t piece_square[12][64][2];
