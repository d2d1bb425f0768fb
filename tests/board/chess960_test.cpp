// Chess960 boards: the castling field of their FEN, castling from any king and rook
// squares, and castling coded as the king taking its own rook.
#include <gtest/gtest.h>

#include <string>

#include "board/board_check.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "board/test_tables.h"

namespace {

class Chess960Test : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  board b;
};

std::string text_of(int move) {
  char text[8];
  move_text(move, text, sizeof text);
  return text;
}

// The legal castling moves of the side to move, as text, in generation order.
std::string legal_castles(board& b) {
  move_list list;
  list_legal(list, b);
  std::string castles;
  for (int i = 0; i < list.count; i++) {
    if (!move_is_castle(list.moves[i])) continue;
    if (!castles.empty()) castles += ' ';
    castles += text_of(list.moves[i]);
  }
  return castles;
}

int square_of(const char* text) { return square_parse(std::string(text, 2).c_str()); }

TEST_F(Chess960Test, CastlingFieldNamesRooksByFileOrAsOutermost) {
  struct {
    const char* fen;
    int rights;
    int rooks[4];  // rook square per right, for the rights granted
  } cases[] = {
      // Rook files, both colours and wings.
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", 15, {G1, B1, G8, B8}},
      // K and Q take the outermost rook on their side of the king.
      {"4k3/8/8/8/8/8/8/RR2K1RR w KQ - 0 1", 3, {H1, A1, 0, 0}},
      // Any order and mix; a second letter for a granted right changes nothing.
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w gBkQ - 0 1", 6, {0, B1, G8, 0}},
      // A king off its first rank loses its colour's rights.
      {"1r2k1r1/8/8/8/8/8/4K3/1R4R1 w BGbg - 0 1", 12, {0, 0, G8, B8}},
      // A letter without its rook on the first rank grants nothing.
      {"4k3/8/8/8/8/8/R7/4K2R w AH - 0 1", 1, {H1, 0, 0, 0}},
      // A letter on the king's own file grants nothing.
      {"4k3/8/8/8/8/8/8/R3K2R w E - 0 1", 0, {0, 0, 0, 0}},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    board_from_fen(b, c.fen, true);
    EXPECT_TRUE(b.chess960) << c.fen;
    EXPECT_EQ(b.castle_rights, c.rights) << c.fen;
    for (int right = 0; right < 4; right++) {
      if (c.rights & (1 << right)) {
        EXPECT_EQ(b.castle_rook[right], c.rooks[right]) << c.fen << " right " << right;
      }
    }
    EXPECT_TRUE(board_consistent(b)) << c.fen;
  }
}

TEST_F(Chess960Test, FenReadingOutsideChess960StaysAsItWas) {
  // Standard reading grants rights only to a king on e1/e8 with rooks in the corners.
  board_from_fen(b, "rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1");
  EXPECT_FALSE(b.chess960);
  EXPECT_EQ(b.castle_rights, 0);
  board_from_fen(b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_EQ(b.castle_rights, 15);
  // Rook files are not castling letters there, nor is anything but KQkq and "-" in Chess960.
  EXPECT_EXIT(board_from_fen(b, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1"), ::testing::ExitedWithCode(1),
              "bad FEN \\(pos=30\\)");
  EXPECT_EXIT(board_from_fen(b, "4k3/8/8/8/8/8/8/R3K2R w Hx - 0 1", true), ::testing::ExitedWithCode(1),
              "bad FEN \\(pos=25\\)");
}

// Each case lists the legal castling moves in order, each with the squares its king and
// rook end on.
TEST_F(Chess960Test, CastlingFromAnyStartWithExactLegality) {
  struct castle {
    const char* move;
    const char* king_to;
    const char* rook_to;
  };
  struct {
    const char* what;
    const char* fen;
    const char* castles;
    castle played[2];
  } cases[] = {
      {"king on the b-file", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", "b1h1 b1a1",
       {{"b1h1", "g1", "f1"}, {"b1a1", "c1", "d1"}}},
      {"king on the g-file, already on its king-side destination", "4k3/8/8/8/8/8/8/R5KR w AH - 0 1",
       "g1h1 g1a1", {{"g1h1", "g1", "f1"}, {"g1a1", "c1", "d1"}}},
      {"rook next to the king, king already on c1", "4k3/8/8/8/8/8/8/1RK4R w BH - 0 1", "c1h1 c1b1",
       {{"c1h1", "g1", "f1"}, {"c1b1", "c1", "d1"}}},
      {"rook already on its destination; the king passes it", "4k3/8/8/8/8/8/8/3RK1R1 w DG - 0 1",
       "e1g1 e1d1", {{"e1g1", "g1", "f1"}, {"e1d1", "c1", "d1"}}},
      {"king and rook swap squares", "4k3/8/8/8/8/8/8/R4KR1 w AG - 0 1", "f1g1 f1a1",
       {{"f1g1", "g1", "f1"}, {"f1a1", "c1", "d1"}}},
      {"a square the king crosses is attacked", "4kr2/8/8/8/8/8/8/RK5R w AH - 0 1", "b1a1",
       {{"b1a1", "c1", "d1"}, {}}},
      {"the king's destination is attacked", "4k1r1/8/8/8/8/8/8/RK5R w AH - 0 1", "b1a1",
       {{"b1a1", "c1", "d1"}, {}}},
      // d1 is crossed by the king going to g1, but only the rook lands there going to c1.
      {"only the rook's destination is attacked", "3rk3/8/8/8/8/8/8/RK5R w AH - 0 1", "b1a1",
       {{"b1a1", "c1", "d1"}, {}}},
      {"a man on the king's path", "4k3/8/8/8/8/8/8/R1K1NR2 w AF - 0 1", "c1a1", {{"c1a1", "c1", "d1"}, {}}},
      {"a man on the rook's path", "4k3/8/8/8/8/8/8/RNK4R w AH - 0 1", "c1h1", {{"c1h1", "g1", "f1"}, {}}},
      // The b1 rook shields c1 from the a1 rook; castling would uncover the king.
      {"the castling rook shields its king on the first rank", "k7/8/8/8/8/8/8/rRK4R w BH - 0 1", "c1h1",
       {{"c1h1", "g1", "f1"}, {}}},
      {"no castling out of check", "4k3/8/8/8/8/8/8/RK5r w A - 0 1", "", {{}, {}}},
      {"black, both wings", "rk4r1/8/8/8/8/8/8/RK5R b AHag - 0 1", "b8g8 b8a8",
       {{"b8g8", "g8", "f8"}, {"b8a8", "c8", "d8"}}},
      {"the standard start under Chess960 rules", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8 e8a8",
       {{"e8h8", "g8", "f8"}, {"e8a8", "c8", "d8"}}},
  };
  for (const auto& c : cases) {
    board_from_fen(b, c.fen, true);
    EXPECT_EQ(legal_castles(b), c.castles) << c.what;
    for (const castle& played : c.played) {
      if (played.move == nullptr) continue;
      const int move = move_parse(played.move, b);
      ASSERT_TRUE(move_is_castle(move)) << c.what << ": " << played.move;
      board before;
      board_clone(before, b);
      const int me = b.side_to_move;
      undo_state undo;
      make_move(b, move, undo);
      EXPECT_EQ(b.piece_at[square_of(played.king_to)], KING_BIT | colour_flag(me)) << c.what << ": " << played.move;
      EXPECT_EQ(b.piece_at[square_of(played.rook_to)], ROOK_BIT | colour_flag(me)) << c.what << ": " << played.move;
      EXPECT_EQ(b.castle_rights & (3 << (2 * me)), 0) << c.what << ": " << played.move;
      EXPECT_EQ(b.total_men, before.total_men) << c.what << ": " << played.move;
      EXPECT_TRUE(board_consistent(b)) << c.what << ": " << played.move;
      unmake_move(b, move, undo);
      expect_same_board(b, before);
    }
  }
}

TEST_F(Chess960Test, RightsFollowTheGamesRookSquares) {
  // The a8 rook takes White's a1 rook: White keeps only its king side, Black loses its
  // rook's right too.
  board_from_fen(b, "r3k3/8/8/8/8/8/8/RNK4R b Aah - 0 1", true);
  EXPECT_EQ(b.castle_rights, 2 | 8);
  board_from_fen(b, "r3k3/8/8/8/8/8/8/RNK4R b AHa - 0 1", true);
  EXPECT_EQ(b.castle_rights, 1 | 2 | 8);
  undo_state undo;
  make_move(b, move_parse("a8a1", b), undo);
  EXPECT_EQ(b.castle_rights, 1);
  EXPECT_EQ(legal_castles(b), "c1h1");
  // A rook that leaves its square takes its right along; the other wing keeps its own.
  board_from_fen(b, "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true);
  make_move(b, move_parse("h1h2", b), undo);
  EXPECT_EQ(b.castle_rights, 2);
  // The king's move takes both.
  board_from_fen(b, "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true);
  make_move(b, move_parse("b1b2", b), undo);
  EXPECT_EQ(b.castle_rights, 0);
  // A rook that is not the castling rook moves freely: here h1 castles, g1 does not.
  board_from_fen(b, "4k3/8/8/8/8/8/8/1K4RR w H - 0 1", true);
  make_move(b, move_parse("g1g2", b), undo);
  EXPECT_EQ(b.castle_rights, 1);
}

// The same position answers castling in the coding of its rules, and reads only that form.
TEST_F(Chess960Test, CastlingTextFollowsTheBoardsRules) {
  const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  struct {
    bool chess960;
    const char* castles;
    const char* other_form;  // the other rules' text of the king-side castle
  } cases[] = {
      {false, "e1g1 e1c1", "e1h1"},
      {true, "e1h1 e1a1", "e1g1"},
  };
  for (const auto& c : cases) {
    board_from_fen(b, fen, c.chess960);
    EXPECT_EQ(legal_castles(b), c.castles) << c.chess960;
    move_list legal;
    list_legal(legal, b);
    const std::string king_side = std::string(c.castles).substr(0, 4);
    const int move = move_parse(king_side.c_str(), b);
    EXPECT_TRUE(move_is_castle(move)) << c.chess960;
    EXPECT_TRUE(list_contains(legal, move)) << c.chess960;
    const int other = move_parse(c.other_form, b);
    EXPECT_FALSE(move_is_castle(other)) << c.chess960;
    EXPECT_FALSE(list_contains(legal, other)) << c.chess960;
  }
}

// Castling is quiet: it takes nothing, even where its coded destination holds its rook.
TEST_F(Chess960Test, CastlingTakesNothing) {
  board_from_fen(b, "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true);
  const int move = move_parse("b1h1", b);
  EXPECT_EQ(move_captured_piece(move, b), EMPTY);
  EXPECT_EQ(move_target_piece(move, b), EMPTY);
  undo_state undo;
  make_move(b, move, undo);
  EXPECT_FALSE(undo.captured);
  EXPECT_EQ(b.capture_square, 0);
  EXPECT_EQ(b.fifty_clock, 1);
  unmake_move(b, move, undo);
  // Among the quiet moves, not the tactical ones.
  move_list list;
  list_tactical(list, b);
  EXPECT_FALSE(list_contains(list, move));
  list_quiet(list, b);
  EXPECT_TRUE(list_contains(list, move));
}

}  // namespace
