// What the kings of a position stand in, found once for all of its moves: the men
// pinned to a king, and the squares and men from which the side to move gives check.
// The tests of single moves are then bit tests.
#pragma once

#include <cstdint>

#include "board/board.h"

// The men of either colour that alone stand on a line between `colour`'s king and an
// enemy bishop, rook or queen moving along that line, as sq64 bits: the squares for
// which square_shields_king holds.
uint64_t king_blockers(const board& b, int colour);

// The side to move's men pinned to its own king, as sq64 bits.
inline uint64_t pinned_men(const board& b) {
  return king_blockers(b, b.side_to_move) & b.colour_map[b.side_to_move];
}

// The checks the side to move can give: for each class of man (piece_to_kind / 2) the
// squares from which a man of that class attacks the enemy king over today's board, and
// the men whose leaving their line may uncover an attack on it.
struct check_info {
  int enemy_king;
  uint64_t discoverers;
  uint64_t check_squares[6];
};

void check_info_fill(check_info& info, const board& b);

// As move_gives_check, from the position's check_info.
bool move_gives_check_known(int move, board& b, const check_info& info);

// A position's check_info, filled when first asked for: a node that tests no move for
// check pays nothing.
struct check_cache {
  bool filled = false;
  check_info info;
};

inline bool move_gives_check_cached(int move, board& b, check_cache& cache) {
  if (!cache.filled) {
    check_info_fill(cache.info, b);
    cache.filled = true;
  }
  return move_gives_check_known(move, b, cache.info);
}

// The squares from which a pawn of the colour attacks sq64 square q (sq64 bits).
extern uint64_t pawn_check_bits[2][64];
// Fills pawn_check_bits; called with the attack tables.
void check_tables_init();
