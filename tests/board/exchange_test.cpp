#include <gtest/gtest.h>

#include <cstring>

#include "board/exchange.h"
#include "board/move.h"
#include "board/test_tables.h"

namespace {

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  board b, copy;
};

TEST_F(ExchangeTest, Values) {
  struct {
    const char* fen;
    const char* move;
    int value;
  } cases[] = {
      // Pawn takes an undefended knight.
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},
      // Knight takes a pawn defended by a pawn.
      {"4k3/8/4p3/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -225},
      // Queen takes a pawn defended by a pawn.
      {"4k3/8/4p3/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", -900},
      // ... a knight that retakes wins the pawn back.
      {"4k3/8/4p3/3p4/8/4N3/3Q4/4K3 w - - 0 1", "d2d5", -800},
      // Rook takes a rook defended only by the king, a second rook behind: the king may not retake.
      {"3rk3/8/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d8", 500},
      // Without the second rook the king retakes.
      {"3rk3/8/8/8/8/8/3R4/4K3 w - - 0 1", "d2d8", 0},
      // A quiet queen move onto a square a pawn attacks yields 0, never less.
      {"4k3/8/4p3/8/8/8/3Q4/4K3 w - - 0 1", "d2d5", 0},
      // A quiet queen promotion onto a square an enemy rook covers.
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", -100},
      // An undefended promotion gains the queen less the pawn.
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 900},
      // En passant: a rook behind the captured pawn defends the destination.
      {"4k3/8/8/3pP3/8/8/8/3r3K w - d6 0 1", "e5d6", 0},
      {"4k3/8/8/3pP3/8/8/8/7K w - d6 0 1", "e5d6", 100},
      // A rook behind the mover backs it up.
      {"3rk3/8/8/3p4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 100},
      // A recapturing pawn on the last rank becomes a queen, so the bishop keeps out.
      {"2n1k3/1P1b4/8/8/8/8/8/2Q1K3 w - - 0 1", "c1c8", 325},
      // Black to move: pawn takes a defended rook.
      {"4k3/8/8/3p4/4R3/5P2/8/4K3 b - - 0 1", "d5e4", 400},
  };
  for (const auto& c : cases) {
    board_from_fen(b, c.fen);
    board_clone(copy, b);
    int move = move_parse(c.move, b);
    ASSERT_NE(move, NO_MOVE) << c.move;
    EXPECT_EQ(exchange_value(move, b, 0), c.value) << c.fen << " " << c.move;
    EXPECT_EQ(memcmp(&b, &copy, sizeof b), 0);
  }
}

}  // namespace
