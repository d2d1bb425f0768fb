/*
 * Pins down the lookup tables and small conversions that the board code rests on: square names,
 * the padded board's margin, piece codes, step lists and king distances. The tests go both ways
 * where they can, from index to square to text and back, so that tables which must be inverses of
 * each other cannot drift apart.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/test_tables.h"

namespace {

class SquaresTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
};

TEST_F(SquaresTest, SquareParseAcceptsOnlyTwoCharacterSquares) {
  // Zero stands for refused text and is itself a margin square. A rank is 16 apart: h8 lies three
  // files and four ranks from e4, so it is 120 + 3 + 64 = 187.
  struct {
    const char* text;
    int square;
  } cases[] = {{"e4", 120}, {"a1", A1}, {"h8", H8}, {"a8", A8}, {"h1", H1},
               {"i1", 0},   {"a9", 0},  {"a", 0},   {"a1x", 0}, {"", 0}, {"A1", 0}, {"a0", 0}};
  for (const auto& c : cases) EXPECT_EQ(square_parse(c.text), c.square) << c.text;
}

TEST_F(SquaresTest, SquareTextRoundTripsEveryRealSquare) {
  for (int q = 0; q < 64; q++) {
    int square = sq64_to_square[q];
    char text[3];
    ASSERT_TRUE(square_text(square, text, sizeof text));
    EXPECT_EQ(square_parse(text), square);
    EXPECT_EQ(square_to_sq64[square], q);
    EXPECT_TRUE(square_on_board(square));
  }
  char text[3] = "zz";
  // Two bytes leave no room for the terminator, so nothing may be written.
  EXPECT_FALSE(square_text(H8, text, 2));
  EXPECT_STREQ(text, "zz");
  square_text(187, text, 3);
  EXPECT_STREQ(text, "h8");
}

TEST_F(SquaresTest, EveryMarginSquareIsOffTheBoard) {
  int real = 0;
  for (int s = 0; s < 256; s++) {
    if (square_on_board(s)) {
      real++;
      EXPECT_GE(square_to_sq64[s], 0);
    } else {
      EXPECT_EQ(square_to_sq64[s], -1) << s;
      EXPECT_EQ(promotion_rank[s], 0) << s;
    }
  }
  EXPECT_EQ(real, 64);
  // Both end ranks are marked, whatever the colour of the pawn.
  EXPECT_EQ(promotion_rank[A1], 1);
  EXPECT_EQ(promotion_rank[H8], 1);
  EXPECT_EQ(promotion_rank[E2], 0);
}

TEST_F(SquaresTest, PieceCodesLettersAndKinds) {
  for (int kind = 0; kind < 12; kind++) {
    int code = kind_to_piece[kind];
    EXPECT_EQ(piece_to_kind[code], kind);
    EXPECT_EQ(piece_class[code], kind >> 1);
    EXPECT_EQ(piece_of_char(PIECE_LETTERS[kind]), code);
    EXPECT_EQ(char_of_piece(code), PIECE_LETTERS[kind]);
    // The low two bits of a code are 1 or 2 for the colour, matching the kind's lowest bit.
    EXPECT_EQ((code & 3) - 1, kind & 1);
    EXPECT_TRUE(piece_valid(code));
  }
  EXPECT_EQ(piece_of_char('x'), EMPTY);
  EXPECT_EQ(piece_of_char('\0'), EMPTY);
  EXPECT_FALSE(piece_valid(EDGE));
  EXPECT_FALSE(piece_valid(EMPTY));
  // Values outside 0 to 255 must be refused as well.
  EXPECT_FALSE(piece_valid(-1));
  EXPECT_FALSE(piece_valid(256));
  EXPECT_TRUE(piece_valid(97));
  EXPECT_EQ(piece_class[EDGE], -1);
}

TEST_F(SquaresTest, StepListsFollowThePieces) {
  EXPECT_EQ(piece_steps[WHITE_PAWN], nullptr);
  EXPECT_EQ(piece_steps[BLACK_PAWN], nullptr);
  EXPECT_EQ(piece_steps[EDGE], nullptr);
  EXPECT_EQ(piece_steps[EMPTY], nullptr);
  EXPECT_EQ(piece_steps[WHITE_KNIGHT], piece_steps[BLACK_KNIGHT]);
  EXPECT_EQ(piece_steps[WHITE_KNIGHT][0], -33);
  EXPECT_EQ(piece_steps[BLACK_BISHOP][3], 17);
  EXPECT_EQ(piece_steps[WHITE_ROOK][0], -16);
  // A zero ends each list, here after the queen's eight steps.
  EXPECT_EQ(piece_steps[WHITE_QUEEN][8], 0);
  EXPECT_EQ(piece_steps[BLACK_KING][7], 17);
}

TEST_F(SquaresTest, KingDistance) {
  // Differences between real squares run from -119 to 119 (h8 - a1 = 187 - 68), so adding 119
  // makes the index start at zero. A difference of 8 joins no two real squares and holds -1.
  EXPECT_EQ(king_distance[0 + 119], 0);
  EXPECT_EQ(king_distance[33 + 119], 2);
  EXPECT_EQ(king_distance[8 + 119], -1);
  EXPECT_EQ(square_distance(A1, H8), 7);
  EXPECT_EQ(square_distance(H1, A8), 7);
  EXPECT_EQ(square_distance(E4, F6), 2);
}

}  // namespace
