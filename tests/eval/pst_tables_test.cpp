/*
 * Checks the piece-square table built from three option weights, indexed by kind, square and stage
 * (0 opening, 1 endgame). The table and the options outlive a single test, so each test starts
 * from weights of 100 and puts them back afterwards. Even kinds are White's, and the odd kind
 * after each is its Black twin.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/test_tables.h"

namespace {

int sq(const char* text) { return square_to_sq64[square_parse(text)]; }

class PstTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_tables_init();
    set_weights("100", "100", "100");
  }
  void TearDown() override { set_weights("100", "100", "100"); }
  // The build comes after all three assignments, so the table reflects the new set as a whole.
  static void set_weights(const char* activity, const char* king, const char* pawn) {
    option_assign("Piece Activity", activity);
    option_assign("King Safety", king);
    option_assign("Pawn Structure", pawn);
    pst_build();
  }
  static void expect_entry(int kind, const char* square, int opening, int endgame) {
    EXPECT_EQ(piece_square[kind][sq(square)][0], opening) << "kind " << kind << " on " << square;
    EXPECT_EQ(piece_square[kind][sq(square)][1], endgame) << "kind " << kind << " on " << square;
  }
};

TEST_F(PstTablesTest, DefaultWhiteEntries) {
  struct {
    int kind;
    const char* square;
    int opening, endgame;
  } cases[] = {
      {0, "a2", -15, 0},   {0, "d4", 25, 0},     {0, "e4", 25, 0},     {0, "d3", 15, 0},
      {0, "d5", 15, 0},    {0, "d2", 5, 0},      {0, "c4", 0, 0},      {2, "a1", -50, -40},
      {2, "d4", 15, 10},   {2, "e5", 20, 10},    {2, "a8", -135, -40}, {2, "h8", -135, -40},
      {2, "b8", -25, -30}, {2, "d7", 5, -5},     {4, "a1", -18, -18},  {4, "d1", -14, -6},
      {4, "d4", 8, 6},     {4, "b2", 0, -6},     {4, "c1", -16, -9},   {6, "a5", -6, 0},
      {6, "d7", 3, 0},     {8, "a1", -5, -24},   {8, "d4", 0, 8},      {8, "a8", 0, -24},
      {10, "g1", 50, -48}, {10, "e1", 10, -24},  {10, "a1", 40, -72},  {10, "d4", -30, 24},
      {10, "e8", -70, -24},
  };
  for (const auto& c : cases) expect_entry(c.kind, c.square, c.opening, c.endgame);
  for (int s = 0; s < 64; s++) EXPECT_EQ(piece_square[0][s][1], 0);
}

TEST_F(PstTablesTest, BlackIsTheNegatedMirror) {
  expect_entry(3, "a1", 135, 40);
  for (int kind = 0; kind < 12; kind += 2) {
    for (int s = 0; s < 64; s++) {
      for (int stage = 0; stage < 2; stage++) {
        // XOR with 56 flips the rank and keeps the file: a8 pairs with a1, so White's -135 there
        // meets Black's 135.
        EXPECT_EQ(piece_square[kind][s][stage] + piece_square[kind + 1][s ^ 56][stage], 0);
      }
    }
  }
}

TEST_F(PstTablesTest, OptionWeightsScaleTheirTables) {
  set_weights("0", "200", "50");
  for (int kind = 2; kind <= 9; kind++) {
    for (int s = 0; s < 64; s++) {
      EXPECT_EQ(piece_square[kind][s][0], 0);
      EXPECT_EQ(piece_square[kind][s][1], 0);
    }
  }
  // The king's endgame half follows Piece Activity, here 0, while its opening half follows King
  // Safety: g1 goes from 50 to 100.
  for (int s = 0; s < 64; s++) EXPECT_EQ(piece_square[10][s][1], 0);
  expect_entry(10, "g1", 100, 0);
  expect_entry(0, "a2", -7, 0);  // -15 x 128 / 256 truncates toward zero
  expect_entry(0, "d4", 12, 0);
}

TEST_F(PstTablesTest, WeightsOutsideTheirRangeCountAsTheNearerEnd) {
  set_weights("400", "-5", "400");
  // The next build overwrites the table in place, so this result is copied for the comparison.
  int16_t at_most[12][64][2];
  memcpy(at_most, piece_square, sizeof at_most);
  expect_entry(10, "g1", 0, -192);  // king weight 0; endgame -48 x 4
  // These extremes must clamp to the same ends as 400, -5 and 400 did, leaving every entry
  // identical.
  set_weights("2147483647", "-2147483648", "99999");
  EXPECT_EQ(memcmp(at_most, piece_square, sizeof at_most), 0);
}

}  // namespace
