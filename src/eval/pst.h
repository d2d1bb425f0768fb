// Piece-square tables, built from profiles and scaled by option weights.
#pragma once
#include <cstdint>

// [kind index][sq64][0 opening, 1 endgame], White's point of view.
extern int16_t piece_square[12][64][2];

void pst_build();
