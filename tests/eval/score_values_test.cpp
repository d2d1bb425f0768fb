/*
 * Pins down the score arithmetic at its edges: piece values, mate distances, the ply shift for
 * table scores and the limits of the predicates. Each test compares against fixed numbers, and the
 * conversions are also checked by a round trip.
 */
#include <gtest/gtest.h>

#include "board/test_tables.h"

namespace {

class ScoreValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
};

// EMPTY and EDGE are worth 0, but codes 3 and 255 must read -1.
TEST_F(ScoreValuesTest, PieceValuesByCode) {
  struct {
    int code;
    int value;
  } cases[] = {{WHITE_PAWN, 100},  {BLACK_PAWN, 100},  {WHITE_KNIGHT, 325}, {BLACK_BISHOP, 325},
               {WHITE_ROOK, 500},  {BLACK_QUEEN, 1000}, {WHITE_KING, 10000}, {BLACK_KING, 10000},
               {EMPTY, 0},         {EDGE, 0},           {3, -1},             {255, -1}};
  for (const auto& c : cases) EXPECT_EQ(piece_value[c.code], c.value) << c.code;
}

// The rows fit (30000 - |score| + 1) / 2 with the score's sign: 29745 gives 256 / 2 = 128, while
// 29744 is no mate and gives 0.
TEST_F(ScoreValuesTest, MateMoves) {
  struct {
    int score;
    int moves;
  } cases[] = {{29999, 1},  {29998, 1},  {SCORE_MATE - 3, 2}, {-29998, -1}, {-(SCORE_MATE - 4), -2},
               {-30000, 0}, {29744, 0},  {29745, 128},        {-29744, 0},  {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(score_to_mate_moves(c.score), c.moves) << c.score;
}

TEST_F(ScoreValuesTest, TableConversionsAreInverse) {
  EXPECT_EQ(score_to_table(SCORE_MATE - 10, 5), SCORE_MATE - 5);
  EXPECT_EQ(score_from_table(SCORE_MATE - 5, 5), SCORE_MATE - 10);
  EXPECT_EQ(score_to_table(-(SCORE_MATE - 10), 5), -(SCORE_MATE - 5));
  EXPECT_EQ(score_from_table(-(SCORE_MATE - 5), 5), -(SCORE_MATE - 10));
  EXPECT_EQ(score_to_table(500, 5), 500);
  EXPECT_EQ(score_to_table(SCORE_MATE_BOUND, 5), SCORE_MATE_BOUND);
  // A v within 12 of SCORE_MATE is stored above it, and must still come back unchanged.
  for (int v = SCORE_MATE_BOUND + 1; v <= SCORE_MATE; v += 17) {
    EXPECT_EQ(score_from_table(score_to_table(v, 12), 12), v);
    EXPECT_EQ(score_from_table(score_to_table(-v, 12), 12), -v);
  }
}

TEST_F(ScoreValuesTest, Predicates) {
  EXPECT_FALSE(score_is_decisive(15000));
  EXPECT_TRUE(score_is_decisive(15001));
  EXPECT_TRUE(score_is_decisive(-15001));
  EXPECT_FALSE(score_is_mate(29744));
  EXPECT_TRUE(score_is_mate(29745));
  EXPECT_TRUE(score_is_mate(-29745));
  EXPECT_TRUE(score_is_valid(SCORE_MATE));
  EXPECT_FALSE(score_is_valid(SCORE_NONE));
  EXPECT_TRUE(score_window_is_valid(-1, 1));
  // The lower end must be strictly below the upper, so equal ends fail.
  EXPECT_FALSE(score_window_is_valid(1, 1));
  EXPECT_FALSE(score_window_is_valid(SCORE_NONE, 0));
}

}  // namespace
