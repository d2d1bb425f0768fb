/*
 * Checks that moves packed into integers become coordinate text and come back, give up their
 * fields, and sort as wanted inside a move list. Writing text needs only the move, but parsing
 * also takes a board, because castling and en passant look like plain moves in text. The shared
 * tables are built before each test body runs, since every square conversion here reads them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/move.h"
#include "board/test_tables.h"

namespace {

class MoveTextTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  board b;
};

// move_make takes indexes from 0 to 63, while names such as E7 are squares of the padded board, so
// each one is converted first.
int sq64(int square) { return square_to_sq64[square]; }

TEST_F(MoveTextTest, TextOfMoves) {
  struct {
    int move;
    const char* text;
  } cases[] = {
      {move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x0000, "e7e8n"},
      {move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x3000, "e7e8q"},
      {move_make(sq64(B2), sq64(A1)) | MOVE_PROMOTION | 0x2000, "b2a1r"},
      {move_make(sq64(E1), sq64(G1)) | MOVE_CASTLE, "e1g1"},
      {move_make(sq64(A1), sq64(H8)), "a1h8"},
      {NO_MOVE, "null"},
      {NULL_MOVE, "null"},
  };
  for (const auto& c : cases) {
    // Five characters of a promotion such as e7e8q and the terminator fill this exactly.
    char text[6];
    ASSERT_TRUE(move_text(c.move, text, sizeof text));
    EXPECT_STREQ(text, c.text);
  }
  // The plain move e7e8 would fit in five bytes with its terminator, yet it must be refused: the
  // room asked for does not shrink when there is no promotion letter. A refusal leaves the buffer
  // as it was.
  char small[5] = "xxxx";
  EXPECT_FALSE(move_text(move_make(sq64(E7), sq64(E8)), small, sizeof small));
  EXPECT_STREQ(small, "xxxx");
}

TEST_F(MoveTextTest, ParseAddsKindsFromTheBoard) {
  board_from_fen(b, "r3k2r/4P3/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  // Parsing settles form and kind, not legality: e7e8q is accepted although the black king stands
  // on e8.
  struct {
    const char* text;
    int move;
  } cases[] = {
      {"e1g1", move_make(sq64(E1), sq64(G1)) | MOVE_CASTLE},
      {"e1c1", move_make(sq64(E1), sq64(C1)) | MOVE_CASTLE},
      {"e1f1", move_make(sq64(E1), sq64(F1))},
      {"a1c1", move_make(sq64(A1), sq64(C1))},  // a rook moving two files is no castling
      {"e5d6", move_make(sq64(E5), sq64(D6)) | MOVE_EN_PASSANT},
      {"e5e6", move_make(sq64(E5), sq64(E6))},
      {"e7e8q", move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x3000},
      {"e7e8n", move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x0000},
      {"e7e8b", move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x1000},
      {"e7e8r", move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x2000},
      {"e7e8", move_make(sq64(E7), sq64(E8))},
      {"e7e8k", NO_MOVE},
      {"e7e8Q", NO_MOVE},
      {"z1a1", NO_MOVE},
      {"e2e", NO_MOVE},
      {"", NO_MOVE},
      {"e2e4qq", NO_MOVE},
      {"e9e4", NO_MOVE},
  };
  for (const auto& c : cases) EXPECT_EQ(move_parse(c.text, b), c.move) << c.text;
}

TEST_F(MoveTextTest, FieldsOfMoves) {
  board_from_fen(b, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  int ep = move_parse("e5d6", b);
  // The target d6 is empty, so looking there alone would give EMPTY; the kind of the move has to
  // supply the pawn.
  EXPECT_EQ(move_captured_piece(ep, b), BLACK_PAWN);
  EXPECT_EQ(move_captured_piece(move_parse("e1e2", b), b), EMPTY);
  EXPECT_EQ(move_from(ep), E5);
  EXPECT_EQ(move_to(ep), D6);
  // No board is passed, so the colour follows from the move's own squares: e8 gives a white piece,
  // a1 a black one.
  EXPECT_EQ(move_promotion_piece(move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x3000), WHITE_QUEEN);
  EXPECT_EQ(move_promotion_piece(move_make(sq64(B2), sq64(A1)) | MOVE_PROMOTION | 0x0000), BLACK_KNIGHT);
  int move = move_make(sq64(E7), sq64(E8)) | MOVE_PROMOTION | 0x2000;
  // The key holds the from square, then the to square, then two bits of promotion piece; 0x2000
  // gives 2.
  EXPECT_EQ(move_order_key(move), (sq64(E7) << 8) | (sq64(E8) << 2) | 2);
  EXPECT_TRUE(move_valid(move));
  EXPECT_FALSE(move_valid(NO_MOVE));
  EXPECT_FALSE(move_valid(NULL_MOVE));
}

TEST_F(MoveTextTest, SortIsStableAndDescending) {
  move_list list;
  list.count = 0;
  // The three sevens come first as 101, 103, 105, then the fives as 100, 102, and last -3 as 104;
  // equal scores keep their insertion order.
  const int scores[] = {5, 7, 5, 7, -3, 7};
  for (int i = 0; i < 6; i++) {
    list.moves[list.count] = static_cast<uint16_t>(100 + i);
    list.scores[list.count++] = static_cast<int16_t>(scores[i]);
  }
  list_sort(list);
  const int order[] = {101, 103, 105, 100, 102, 104};
  for (int i = 0; i < 6; i++) EXPECT_EQ(list.moves[i], order[i]) << i;
  // Sorting is by descending score, so these scores must fall as the order key rises.
  list_score_by_order(list);
  list_sort(list);
  for (int i = 1; i < 6; i++) EXPECT_LT(move_order_key(list.moves[i - 1]), move_order_key(list.moves[i]));
  move_list copy;
  list_copy(copy, list);
  EXPECT_EQ(copy.count, 6);
  EXPECT_TRUE(list_contains(copy, 104));
  EXPECT_FALSE(list_contains(copy, 106));
  list_keep_if(
      copy, b, [](int m, board&) { return m % 2 == 0; }, true);
  EXPECT_EQ(copy.count, 3);
  for (int i = 0; i < copy.count; i++) EXPECT_EQ(copy.moves[i] % 2, 0);
}

}  // namespace
