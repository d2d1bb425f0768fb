#include <gtest/gtest.h>

#include <cstdint>

#include "board/sliders.h"
#include "board/squares.h"
#include "board/test_random.h"
#include "board/test_tables.h"

namespace {

uint64_t bit(int square) { return uint64_t{1} << square_to_sq64[square]; }

// The squares reached from sq64 square q along the steps, walked square by square on
// the padded board: empty squares up to the first occupied one, which is included.
uint64_t walked_reach(uint64_t occupied, int q, const int* steps) {
  uint64_t reach = 0;
  for (int i = 0; steps[i] != 0; i++) {
    for (int t = sq64_to_square[q] + steps[i]; square_on_board(t); t += steps[i]) {
      reach |= bit(t);
      if (occupied & bit(t)) break;
    }
  }
  return reach;
}

TEST(SliderReach, StopsAtTheFirstManOfEachLine) {
  test_tables_init();
  const uint64_t occupied = bit(B1) | bit(A3) | bit(D4) | bit(H8);
  EXPECT_EQ(straight_reach(occupied, square_to_sq64[A1]), bit(B1) | bit(A2) | bit(A3));
  EXPECT_EQ(diagonal_reach(occupied, square_to_sq64[A1]), bit(B2) | bit(C3) | bit(D4));
  EXPECT_EQ(queen_reach(0, square_to_sq64[A1]) & bit(H8), bit(H8));
  EXPECT_EQ(diagonal_reach(occupied, square_to_sq64[E5]) & (bit(D4) | bit(C3)), bit(D4));
}

// Every square over many occupancies, sparse and dense, against the walk.
TEST(SliderReach, AgreesWithTheWalkOnEveryBoard) {
  test_tables_init();
  uint64_t state = 0x2545F4914F6CDD1DULL;
  auto next = [&state] { return next_random(state); };
  for (int round = 0; round < 3000; round++) {
    uint64_t occupied = next();
    if (round % 3 == 1) occupied &= next();
    if (round % 3 == 2) occupied &= next() & next();
    for (int q = 0; q < 64; q++) {
      ASSERT_EQ(diagonal_reach(occupied, q), walked_reach(occupied, q, bishop_steps)) << q << " " << occupied;
      ASSERT_EQ(straight_reach(occupied, q), walked_reach(occupied, q, rook_steps)) << q << " " << occupied;
    }
  }
}

// The squares whose occupancy can change a slider's reach from q: each line without
// its last square.
uint64_t inner_lines(int q, const int* steps) {
  uint64_t inner = 0;
  for (int i = 0; steps[i] != 0; i++) {
    for (int t = sq64_to_square[q] + steps[i]; square_on_board(t + steps[i]); t += steps[i]) inner |= bit(t);
  }
  return inner;
}

// Every square and every occupancy of its inner line squares (up to 4,096 a square),
// each with the outer squares empty, full and random, against the walk.
TEST(SliderReach, AgreesWithTheWalkOnEveryOccupancyOfItsLines) {
  test_tables_init();
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (int q = 0; q < 64; q++) {
    for (const int* steps : {bishop_steps, rook_steps}) {
      const uint64_t inner = inner_lines(q, steps);
      uint64_t subset = 0;
      do {
        for (const uint64_t outer : {uint64_t{0}, ~inner, next_random(state) & ~inner}) {
          const uint64_t occupied = subset | outer;
          const uint64_t reach = steps == rook_steps ? straight_reach(occupied, q) : diagonal_reach(occupied, q);
          ASSERT_EQ(reach, walked_reach(occupied, q, steps)) << q << " " << occupied;
        }
        subset = (subset - inner) & inner;
      } while (subset != 0);
    }
  }
}

}  // namespace
