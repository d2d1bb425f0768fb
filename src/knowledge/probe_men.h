// What the endgame bridges need to know of the men on a board.
#pragma once

#include "board/squares.h"

// Men of one kind the libraries are told about, by class: pawn 0, knight 1, bishop 2,
// rook 3, queen 4, king 5.
constexpr int MEN_CLASS_KING = 5;

constexpr int men_class(int piece) {
  if ((piece & PAWN_BITS) != 0) return 0;
  if ((piece & KING_BIT) != 0) return MEN_CLASS_KING;
  if ((piece & QUEEN_BITS) == QUEEN_BITS) return 4;
  if ((piece & ROOK_BIT) != 0) return 3;
  if ((piece & BISHOP_BIT) != 0) return 2;
  return 1;
}

// The 64-square number (a1 = 0 ... h8 = 63) of a padded board square.
constexpr int men_square64(int square) {
  return (square_rank(square) - 4) * 8 + (square_file(square) - 4);
}

// Megabytes of a cache option, kept to the option's range 1..1024.
constexpr int men_cache_megabytes(int megabytes) {
  return megabytes < 1 ? 1 : megabytes > 1024 ? 1024 : megabytes;
}
