#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/check_info.h"
#include "board/test_tables.h"
#include "board/tree_walk.h"

namespace {

class AttacksTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  void set(const char* fen) { board_from_fen(b, fen); }
  board b;
};

TEST_F(AttacksTest, DifferenceTables) {
  EXPECT_EQ(delta_attack_mask(17), BISHOP_BIT | KING_BIT | (WHITE_PAWN & PAWN_BITS));
  EXPECT_EQ(delta_attack_mask(-15), BISHOP_BIT | KING_BIT | (BLACK_PAWN & PAWN_BITS));
  EXPECT_EQ(delta_attack_mask(16), ROOK_BIT | KING_BIT);
  EXPECT_EQ(delta_attack_mask(32), ROOK_BIT);
  EXPECT_EQ(delta_attack_mask(33), KNIGHT_BIT);
  EXPECT_EQ(delta_attack_mask(8), 0);
  EXPECT_EQ(delta_ray_step(7 * 17), 17);
  EXPECT_EQ(delta_ray_step(-3), -1);
  EXPECT_EQ(delta_ray_step(31), 0);
  EXPECT_EQ(delta_attack_step(31), 31);
  EXPECT_EQ(step_sliders[-15 + 17], BISHOP_BIT);
  EXPECT_EQ(step_sliders[16 + 17], ROOK_BIT);
  EXPECT_EQ(step_sliders[0 + 17], 0);
}

TEST_F(AttacksTest, CheckersOfTheSideToMove) {
  struct {
    const char* fen;
    int count;
    int squares[2];
    int steps[2];
  } cases[] = {
      {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", 1, {E2, 0}, {16, 0}},
      {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", 1, {F3, 0}, {0, 0}},
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", 1, {D2, 0}, {0, 0}},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 1, {A1, 0}, {-1, 0}},
      {"4k3/8/8/8/b7/8/3p4/4K3 w - - 0 1", 1, {D2, 0}, {0, 0}},  // the bishop is blocked by its pawn
      {"4r3/8/8/8/8/3k1n2/8/4K3 w - - 0 1", 2, {E8, F3}, {16, 0}},
      {"4k3/8/8/8/1b6/8/5p2/4K3 w - - 0 1", 2, {F2, B4}, {0, 15}},
      {"8/8/8/8/8/3k4/8/3K4 w - - 0 1", 0, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    set(c.fen);
    attack_state attack;
    EXPECT_EQ(attack_state_fill(attack, b), c.count) << c.fen;
    ASSERT_EQ(attack.checker_count, c.count);
    for (int i = 0; i < c.count; i++) {
      EXPECT_EQ(attack.checker_square[i], c.squares[i]) << c.fen;
      EXPECT_EQ(attack.checker_step[i], c.steps[i]) << c.fen;
    }
    EXPECT_EQ(attack.checker_square[c.count], 0);
    EXPECT_EQ(attack.checker_step[c.count], 0);
  }
}

TEST_F(AttacksTest, SquareAttacked) {
  set("4k3/8/8/3p4/8/1B6/8/R3K3 w - - 0 1");
  struct {
    int square;
    int colour;
    bool attacked;
  } cases[] = {
      {D2, WHITE, true},   // king
      {F2, WHITE, true},   // king
      {E3, WHITE, false},  // beyond the king
      {A8, WHITE, true},   // rook up the file
      {H1, WHITE, false},  // the rook's file walk stops at the king
      {F1, WHITE, true},   // king
      {D5, WHITE, true},   // bishop captures the pawn's square
      {E6, WHITE, false},  // behind the pawn
      {C4, BLACK, true},   // pawn capture square
      {E4, BLACK, true},
      {D4, BLACK, false},  // a pawn never attacks straight ahead
      {D7, BLACK, true},   // black king
      {F8, BLACK, true},
      {E6, BLACK, false},
  };
  for (const auto& c : cases) EXPECT_EQ(square_attacked(b, c.square, c.colour), c.attacked) << c.square;
}

TEST_F(AttacksTest, ShieldsKing) {
  struct {
    const char* fen;
    int square;
    int colour;
    bool shields;
  } cases[] = {
      {"4k3/8/8/8/8/8/4N3/r3K2r w - - 0 1", E2, WHITE, false},  // nothing behind on the file
      {"k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, WHITE, true},
      {"k3r3/8/8/8/8/4N3/4N3/4K3 w - - 0 1", E2, WHITE, false},  // two pieces between
      {"k3b3/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, WHITE, false},    // a bishop on a file
      {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", D2, WHITE, true},     // pinned on the a5-e1 diagonal
      {"4k3/8/8/8/q7/8/2N5/3K4 w - - 0 1", C2, WHITE, true},
      {"4k3/8/8/8/r7/8/2N5/3K4 w - - 0 1", C2, WHITE, false},    // a rook on a diagonal
      {"4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1", D2, WHITE, false},    // not on a line with the king
      {"4Q3/8/7k/8/8/8/4N3/4K3 w - - 0 1", E2, WHITE, false},    // the slider is the king's own
      {"k7/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, WHITE, false},     // the line ends at the edge
      {"7k/8/8/8/8/8/1n6/Q6K w - - 0 1", B2, BLACK, true},       // discovered-check test
  };
  for (const auto& c : cases) {
    set(c.fen);
    EXPECT_EQ(square_shields_king(b, c.square, c.colour), c.shields) << c.fen;
  }
}

// The blockers found from the enemy sliders' lines, against the test of each man on its
// own (men of both colours), over the move trees of positions full of pins.
TEST_F(AttacksTest, KingBlockersAgreeWithTheSquareTest) {
  int pinned_nodes = 0;
  int foreign_blockers = 0;
  for (const std::string& root : tree_roots()) {
    set(root.c_str());
    walk_tree(b, 2, [&](board& node) {
      for (int colour = 0; colour < 2; colour++) {
        uint64_t expected = 0;
        for (int s64 = 0; s64 < 64; s64++) {
          const int square = sq64_to_square[s64];
          if (node.piece_at[square] == EMPTY) continue;
          if (square_shields_king(node, square, colour)) expected |= uint64_t{1} << s64;
        }
        ASSERT_EQ(king_blockers(node, colour), expected) << root;
        if ((expected & node.colour_map[colour]) != 0) pinned_nodes++;
        if ((expected & node.colour_map[colour ^ 1]) != 0) foreign_blockers++;
      }
    });
  }
  EXPECT_GT(pinned_nodes, 100);  // the trees do exercise pins
  EXPECT_GT(foreign_blockers, 10);  // and men of the other side on the lines
}

TEST_F(AttacksTest, RayPathAndThroughTests) {
  set("4k3/8/8/8/8/8/8/R2NK3 w - - 0 1");
  EXPECT_FALSE(ray_is_clear(b, A1, E1));
  EXPECT_TRUE(ray_is_clear(b, A1, D1));
  EXPECT_TRUE(ray_is_clear(b, A1, A8));
  EXPECT_TRUE(ray_is_clear(b, D1, E3));  // a knight jump is always clear
  EXPECT_TRUE(path_crosses(b, A1, A5, WHITE_ROOK, A3));
  EXPECT_TRUE(path_crosses(b, A1, A5, WHITE_ROOK, A5));
  EXPECT_FALSE(path_crosses(b, A1, A5, WHITE_ROOK, A6));
  EXPECT_FALSE(path_crosses(b, A1, A5, WHITE_ROOK, B3));
  EXPECT_TRUE(attacks_through(b, A1, D1, E1, WHITE_ROOK, WHITE));
  EXPECT_FALSE(attacks_through(b, A1, C1, E1, WHITE_ROOK, WHITE));
  EXPECT_TRUE(attacks_through(b, D4, 0, E5, WHITE_PAWN, WHITE));
  EXPECT_FALSE(attacks_through(b, D4, 0, D5, WHITE_PAWN, WHITE));
  EXPECT_TRUE(attacks_through(b, D5, 0, E4, BLACK_PAWN, BLACK));
  EXPECT_TRUE(attacks_through(b, D1, 0, E3, WHITE_KNIGHT, WHITE));
}

TEST_F(AttacksTest, PiecesApproachingAKing) {
  set("4k3/8/8/8/8/8/8/K7 w - - 0 1");
  EXPECT_TRUE(piece_approaches_king(b, WHITE_KNIGHT, C5, E8));   // c5-d7
  EXPECT_FALSE(piece_approaches_king(b, WHITE_KNIGHT, B2, E8));
  EXPECT_TRUE(piece_approaches_king(b, BLACK_KNIGHT, H1, H3));   // h1-f2 and h1-g3; off-board jumps skipped
  EXPECT_FALSE(piece_approaches_king(b, WHITE_KING, A1, B3));
  // The bishop's approach square g7 may hold a man; only the squares before it must be empty.
  set("7k/6N1/8/8/8/8/8/B3K3 w - - 0 1");
  EXPECT_TRUE(piece_approaches_king(b, WHITE_BISHOP, A1, H8));
  set("7k/6N1/8/8/3P4/8/8/B3K3 w - - 0 1");
  EXPECT_FALSE(piece_approaches_king(b, WHITE_BISHOP, A1, H8));
  EXPECT_FALSE(piece_approaches_king(b, WHITE_ROOK, A1, H8));
  EXPECT_TRUE(piece_approaches_king(b, WHITE_ROOK, G1, H8));     // g1-g7
  // Every listed displacement leads next to the king.
  for (int kind = 0; kind < 4; kind++) {
    for (int row = 0; row < 239; row++) {
      EXPECT_LE(approach_count[kind][row], 2);
      for (int i = 0; i < approach_count[kind][row]; i++) EXPECT_NE(approach_moves[kind][row][i], 0);
      EXPECT_EQ(approach_moves[kind][row][approach_count[kind][row]], 0);
    }
  }
}

}  // namespace
