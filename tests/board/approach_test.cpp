// Pieces approaching a king from the destination tables against the former walk over
// the displacement rows: every piece kind of both colours, every start and king square,
// and every occupancy of the squares the walks cross, with the rest of the board empty
// and full.
#include <gtest/gtest.h>

#include <memory>

#include "board/attacks.h"
#include "board/board.h"
#include "board/test_tables.h"

namespace {

// The former test, as it stood: each listed displacement on the board, reached by a
// knight's jump or along a clear line.
bool walked_approach(const board& b, int piece, int from, int king) {
  int kind = approach_kind[piece];
  if (kind < 0) return false;
  const int* row = approach_moves[kind][king - from + 119];
  for (int i = 0; row[i] != 0; i++) {
    int target = from + row[i];
    if (!square_on_board(target)) continue;
    if (kind == 0) return true;
    int step = delta_ray_step(row[i]);
    int m = from + step;
    while (m != target && b.piece_at[m] == EMPTY) m += step;
    if (m == target) return true;
  }
  return false;
}

// The squares (sq64 bits) the former walk may look at: those strictly between the start
// and each destination on the board.
uint64_t walked_squares(int kind, int from, int king) {
  uint64_t squares = 0;
  for (const int* d = approach_moves[kind][king - from + 119]; *d != 0; d++) {
    if (kind == 0 || !square_on_board(from + *d)) continue;
    const int step = delta_ray_step(*d);
    for (int m = from + step; m != from + *d; m += step) squares |= uint64_t{1} << square_to_sq64[m];
  }
  return squares;
}

// Men (white pawns) on exactly the given squares, apart from the start square.
void set_occupancy(board& b, uint64_t occupied) {
  board_empty(b);
  b.occupied = occupied;
  for (uint64_t bits = occupied; bits != 0; bits &= bits - 1) b.piece_at[sq64_to_square[__builtin_ctzll(bits)]] = WHITE_PAWN;
}

TEST(Approach, SameAnswersAsTheWalkOnEveryOccupancyOfItsLines) {
  test_tables_init();
  auto b = std::make_unique<board>();
  const int pieces[] = {WHITE_KNIGHT, BLACK_KNIGHT, WHITE_BISHOP, BLACK_BISHOP, WHITE_ROOK,
                        BLACK_ROOK,   WHITE_QUEEN,  BLACK_QUEEN,  WHITE_KING,   WHITE_PAWN};
  long cases = 0, approaches = 0;
  for (int piece : pieces) {
    const int kind = approach_kind[piece];
    for (int f64 = 0; f64 < 64; f64++) {
      for (int k64 = 0; k64 < 64; k64++) {
        if (f64 == k64) continue;
        const int from = sq64_to_square[f64], king = sq64_to_square[k64];
        const uint64_t inner = kind < 0 ? 0 : walked_squares(kind, from, king);
        const uint64_t start_and_king = (uint64_t{1} << f64) | (uint64_t{1} << k64);
        uint64_t subset = 0;
        do {
          for (const uint64_t outer : {uint64_t{0}, ~inner & ~start_and_king}) {
            set_occupancy(*b, subset | outer | (uint64_t{1} << k64));
            const bool walked = walked_approach(*b, piece, from, king);
            ASSERT_EQ(piece_approaches_king(*b, piece, from, king), walked)
                << "piece " << piece << " from " << from << " king " << king << " occupied " << b->occupied;
            cases++;
            approaches += walked ? 1 : 0;
          }
          subset = (subset - inner) & inner;
        } while (subset != 0);
      }
    }
  }
  // Both answers occur often.
  EXPECT_GT(approaches, 10000);
  EXPECT_GT(cases - approaches, 10000);
}

}  // namespace
