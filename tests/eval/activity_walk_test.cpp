// The activity term from the kind bitboards against the same term computed man by man
// from the piece lists (as the engine once did), at every position of a walk.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/attacks.h"
#include "board/position_walk.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/terms.h"
#include "eval_fixture.h"

namespace {

// One side's totals from its own point of view, before activity_weight is applied.
struct sums {
  int opening;
  int endgame;
};

int listed_men_value(const board& b, const int* target, uint64_t squares) {
  int sum = 0;
  // Each step takes the lowest set bit and clears it. An empty set gives 0, and __builtin_ctzll,
  // undefined for zero, is never reached with it.
  for (; squares != 0; squares &= squares - 1) sum += target[b.piece_at[sq64_to_square[__builtin_ctzll(squares)]]];
  return sum;
}

// The mobility, attack and rook terms of one side, walking its piece list.
sums listed_side_activity(const board& b, const material_entry& mat_info, const pawn_entry& pawn_info, int me,
                          uint64_t guarded) {
  sums s = {0, 0};
  const int* target = mobility_target[me];
  const uint64_t own = b.colour_map[me], enemy = b.colour_map[me ^ 1], empty = ~b.occupied, safe = ~guarded;
  uint64_t diagonal = 0, straight = 0;
  // Entry 0 is the king, which is skipped, and a zero ends the list. This pass must be complete
  // before the next one, since a slider may look through a partner that stands later in the list.
  for (const int* p = b.piece_squares[me] + 1; *p != 0; p++) {
    const uint64_t bit = uint64_t{1} << square_to_sq64[*p];
    if (b.piece_at[*p] & BISHOP_BIT) diagonal |= bit;
    if (b.piece_at[*p] & ROOK_BIT) straight |= bit;
  }
  auto slider = [&](uint64_t (*reach)(uint64_t, int), int q, uint64_t through, int& mob, int& att) {
    const uint64_t direct = reach(~empty, q);
    // Partners in "through" are lifted off the board for mobility only. A rook on a1 behind one on
    // a4, with the file otherwise empty, counts a2, a3 and a5 to a8: six squares instead of two.
    // Enemy men behind the partner are not hits, because hits come from the direct reach.
    const uint64_t seen = (direct & through) != 0 ? reach(~empty & ~through, q) : direct;
    const uint64_t hit = direct & enemy;
    // A direct hit on a guarded man still counts as mobility, but adds nothing to the attack
    // value.
    mob = __builtin_popcountll(seen & empty & safe) + __builtin_popcountll(hit);
    att = listed_men_value(b, target, hit & safe);
  };
  const int o = me ^ 1;
  auto seventh = [&](int square) {
    // Besides the man's own rank, this needs either bit 0 of the enemy's pawn flags or the enemy
    // king one rank further on.
    return relative_rank(square, me) == 10 &&
           ((pawn_info.flags[o] & 1) || relative_rank(b.piece_squares[o][0], me) == 11);
  };
  for (const int* p = b.piece_squares[me] + 1; *p != 0; p++) {
    const int square = *p, q = square_to_sq64[square];
    int mob = 0, att = 0;
    switch (b.piece_at[square] & ~3) {
      case KNIGHT_BIT: {
        // Unlike the sliders, a knight gets no mobility for a guarded enemy man. Six free squares
        // and an attack value of 5 give 24 - 12 + 5 - 2 = 15 in the opening and 20 in the endgame.
        const uint64_t squares = knight_reach_bits[q] & ~own & safe;
        mob = __builtin_popcountll(squares);
        att = listed_men_value(b, target, squares & enemy);
        s.opening += 4 * mob - 12 + att - 2;
        s.endgame += 4 * mob - 12 + 2 * att - 2;
        break;
      }
      case BISHOP_BIT:
        slider(diagonal_reach, q, diagonal, mob, att);
        s.opening += 5 * (mob - 4) + att - 2;
        s.endgame += 5 * (mob - 4) + 2 * att - 2;
        break;
      case ROOK_BIT: {
        slider(straight_reach, q, straight, mob, att);
        s.opening += 2 * mob - 10 + att - 2;
        s.endgame += 4 * mob - 20 + 2 * att - 2;
        const int f = square_file(square);
        // Taken from every rook first, then won back by file: -10 with an own pawn on it, 0 with
        // only enemy pawns, +10 with none. On an open file that is also the enemy king's, with the
        // flag set, the opening sum is +30.
        s.opening -= 10;
        s.endgame -= 10;
        if (b.pawn_rank_bits[me][f] == 0) {
          s.opening += 10;
          s.endgame += 10;
          if (b.pawn_rank_bits[o][f] == 0) {
            s.opening += 10;
            s.endgame += 10;
          }
          if (mat_info.cflags[me] & 8) {
            const int d = std::abs(f - square_file(b.piece_squares[o][0]));
            if (d <= 1) s.opening += 10;
            if (d == 0) s.opening += 10;
          }
        }
        if (seventh(square)) {
          s.opening += 20;
          s.endgame += 40;
        }
        break;
      }
      case QUEEN_BITS:
        // With no partners given, a queen looks through nothing.
        slider(queen_reach, q, 0, mob, att);
        s.opening += mob - 9 + att / 2 - 2;
        s.endgame += 2 * mob - 18 + att - 2;
        if (seventh(square)) {
          s.opening += 10;
          s.endgame += 20;
        }
        break;
      default:
        break;
    }
  }
  return s;
}

class activity_walk : public eval_test {};

TEST_F(activity_walk, SameTermAsTheListWalkEverywhere) {
  int positions = 0;
  walk_test_positions([&](const board& b) {
    material_entry mat_info;
    pawn_entry pawn_info;
    material_compute(mat_info, b);
    pawn_compute(pawn_info, b);
    uint64_t pawn_attacks[2];
    eval_pawn_attacks(b, pawn_attacks);
    // Each side is handed the other side's pawn attacks as its guarded squares.
    const sums white = listed_side_activity(b, mat_info, pawn_info, WHITE, pawn_attacks[BLACK]);
    const sums black = listed_side_activity(b, mat_info, pawn_info, BLACK, pawn_attacks[WHITE]);
    int opening = 0, endgame = 0;
    eval_piece_activity(b, mat_info, pawn_info, pawn_attacks, opening, endgame);
    // Weight and shift must follow the subtraction: with a weight of 128, sums of 2 and 1 give 0,
    // but shifted separately they would give 1 - 0 = 1.
    ASSERT_EQ(opening, ((white.opening - black.opening) * activity_weight) >> 8) << fen_of(b);
    ASSERT_EQ(endgame, ((white.endgame - black.endgame) * activity_weight) >> 8) << fen_of(b);
    positions++;
  });
  // Keeps the test from passing on a walk that compared few positions or none.
  EXPECT_GT(positions, 10000);
}

}  // namespace
