// Endgame knowledge: the draw recogniser, the draw-scaling rules and the
// mating scores, each tried for both colours.
#include <gtest/gtest.h>

#include "board/squares.h"
#include "eval/recognisers.h"
#include "eval/terms.h"
#include "eval/trace.h"
#include "eval_fixture.h"

namespace {

class endgame_test : public eval_test {};

const struct {
  const char* name;
  const char* fen;
  bool draw;
} RECOGNISED[] = {
    {"bare kings", "8/8/3k4/8/8/4K3/8/8 w - - 0 1", true},
    {"knight", "8/8/3k4/8/8/4K3/8/6N1 b - - 0 1", true},
    {"bishop", "8/8/3k4/8/8/4K3/8/6B1 w - - 0 1", true},
    {"bishops on light squares", "8/8/3k4/3b4/8/4K3/8/5B2 w - - 0 1", true},
    {"bishops on different colours", "8/8/3k4/4b3/8/4K3/8/5B2 w - - 0 1", false},
    {"pawn on e7, king behind it, to move", "4k3/4P3/3K4/8/8/8/8/8 w - - 0 1", true},
    {"pawn on e7, defender to move", "4k3/4P3/3K4/8/8/8/8/8 b - - 0 1", false},
    {"rook pawn, defender in the corner", "k7/8/8/P1K5/8/8/8/8 w - - 0 1", true},
    {"rook pawn, defender in the corner to move", "k7/8/8/P1K5/8/8/8/8 b - - 0 1", true},
    {"king in front on the sixth", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", false},
    {"king in front on the fifth, opposition held", "8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", true},
    {"rook pawn with the wrong bishop", "6k1/8/8/7P/8/8/8/4KB2 w - - 0 1", true},
    {"rook pawn with the right bishop", "6k1/8/8/7P/8/8/8/2B1K3 w - - 0 1", false},
    {"five men", "6k1/8/8/6PP/8/8/8/4KB2 w - - 0 1", false},
    {"rook", "6k1/8/8/8/8/8/8/4KR2 w - - 0 1", false},
};

TEST_F(endgame_test, recognised_draws) {
  for (const auto& c : RECOGNISED) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recognised_draw(*board_of(c.fen), 0), c.draw);
    EXPECT_EQ(recognised_draw(*board_of(fen_mirror(c.fen)), 1), c.draw);
  }
}

TEST_F(endgame_test, king_and_pawn_rules) {
  // Normalised squares: the pawn's side plays upwards on files a to d.
  EXPECT_TRUE(kpk_draw(D7, E6, D8, 0));
  EXPECT_FALSE(kpk_draw(D7, E6, D8, 1));
  EXPECT_TRUE(kpk_draw(D7, D6, D8, 1));    // stalemate
  EXPECT_TRUE(kpk_draw(D5, D4, D7, 1));    // two squares in front, defender to move
  EXPECT_FALSE(kpk_draw(D6, C6, D8, 0));   // beside the pawn on the sixth
  EXPECT_TRUE(kpk_draw(D3, C3, C5, 0));    // defender holds the opposition
  EXPECT_TRUE(kpk_draw(A4, A5, C6, 0));    // the rook-pawn's king shut in
  EXPECT_FALSE(kpk_draw(A4, A5, C4, 0));
  EXPECT_TRUE(kpk_draw(A2, A4, C4, 0));    // the double step counts as a rank
  EXPECT_FALSE(kpk_draw(A2, A4, C3, 0));
  EXPECT_TRUE(kbpk_draw(A5, C1, B8));      // dark bishop never covers a8
  EXPECT_FALSE(kbpk_draw(A5, D1, B8));
  EXPECT_FALSE(kbpk_draw(B5, C1, B8));
}

// The draw-scaling factors after the endgame rules, White's and Black's.
const struct {
  const char* name;
  const char* fen;
  int mul_white, mul_black;
} SCALING[] = {
    {"rook pawn, wrong bishop, defender near the corner", "6k1/8/8/8/7P/8/8/4KB2 w - - 0 1", 0,
     2},
    {"rook pawn, right bishop", "6k1/8/8/8/7P/8/8/2B1K3 w - - 0 1", 16, 2},
    {"defender in front of bishop and pawn", "n7/8/4k3/8/4P3/8/8/2B1K3 w - - 0 1", 1, 0},
    {"defender in front, bishop covers its square", "n7/8/4k3/8/4P3/8/8/4KB2 w - - 0 1", 4, 0},
    {"defender in front of knight and pawn", "b7/8/4k3/8/4P3/8/8/4KN2 w - - 0 1", 1, 0},
    {"knight and pawn on the seventh", "4k3/4P3/8/8/8/8/8/b3KN2 b - - 0 1", 4, 0},
    {"knight and rook pawn", "1k6/P7/8/8/8/8/8/4KN2 b - - 0 1", 1, 1},
    {"pawn against queen, too far", "8/PK6/8/8/8/5k2/8/6q1 b - - 0 1", 1, 1},
    {"pawn against queen, near enough", "8/PK6/8/8/4k3/8/8/6q1 b - - 0 1", 16, 16},
    {"pawn against rook, king too far", "8/8/2PK4/8/8/7k/8/7r w - - 0 1", 1, 1},
    {"pawn against rook, king near", "8/k7/2PK4/8/8/8/8/7r w - - 0 1", 8, 16},
    {"bishop covers the path", "8/8/4b3/8/2P5/8/K7/7k w - - 0 1", 1, 0},
    {"defender blocks the bishop", "8/3k4/4b3/8/2P5/8/K7/8 w - - 0 1", 8, 0},
    {"knight covers the path", "8/8/1n6/8/2P5/8/K7/7k w - - 0 1", 1, 0},
    {"knight too far", "8/8/8/8/2P5/8/K7/6kn w - - 0 1", 8, 0},
    {"rook and pawn, defender on the queening square", "3k3r/8/8/3P4/8/8/8/R1K5 w - - 0 1", 1,
     1},
    {"rook and pawn, defender aside", "7r/2k5/8/3P4/8/8/8/R1K5 w - - 0 1", 16, 2},
    {"opposite bishops hold the path", "8/8/4b3/8/2P5/8/K7/2B4k w - - 0 1", 1, 0},
    {"bishops of one colour", "8/8/3b4/8/2P5/8/K7/2B4k w - - 0 1", 4, 0},
    {"rooks", "3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", 0, 0},
};

TEST_F(endgame_test, draw_scaling) {
  for (const auto& c : SCALING) {
    SCOPED_TRACE(c.name);
    eval_breakdown trace;
    evaluate_traced(*board_of(c.fen), trace);
    EXPECT_EQ(trace.scaled_mul[0], c.mul_white);
    EXPECT_EQ(trace.scaled_mul[1], c.mul_black);
    evaluate_traced(*board_of(fen_mirror(c.fen)), trace);
    EXPECT_EQ(trace.scaled_mul[1], c.mul_white);
    EXPECT_EQ(trace.scaled_mul[0], c.mul_black);
  }
}

TEST_F(endgame_test, draw_list_normalises) {
  int list[DRAW_LIST_SIZE];
  // Black's pawn on g2 with its king on h3: seen from Black, mirrored top to
  // bottom (g7, h6) and then left to right (b7, a6).
  draw_list(*board_of("8/8/8/8/8/7k/6p1/1K3Q2 w - - 0 1"), 1, list);
  EXPECT_EQ(list[0], A6);
  EXPECT_EQ(list[1], B7);
  EXPECT_EQ(list[2], G8);  // b1 mirrored both ways
  EXPECT_EQ(list[3], C8);  // f1
  EXPECT_EQ(list[4], 0);
}

TEST_F(endgame_test, mating_tables) {
  EXPECT_EQ(edge_near[0], 50);
  EXPECT_EQ(edge_near[27], 10);
  EXPECT_EQ(edge_far[63], 70);
  EXPECT_EQ(edge_far[28], 10);
  const int rank1[8] = {70, 60, 50, 40, 20, 25, 30, 35};
  for (int f = 0; f < 8; f++) EXPECT_EQ(corner_bn[f], rank1[f]) << f;
  EXPECT_EQ(corner_bn[56], 35);
  EXPECT_EQ(corner_bn[63], 70);
}

const struct {
  const char* name;
  const char* fen;
  int score;  // White's view, added to both stages
} MATING[] = {
    {"rook", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 50 - 20 + 15080},
    {"queen", "8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 10 - 40 + 15080},
    {"queen against rook", "8/8/8/3k4/4r3/8/8/Q3K3 w - - 0 1", 10 - 40 + 80},
    // A light bishop drives the king to h1 or a8.
    {"bishop and knight, light bishop, h1", "8/8/8/3B4/4N3/5K2/8/7k w - - 0 1",
     70 - 10 + 15050},
    {"bishop and knight, light bishop, a1", "8/8/8/8/4N3/2KB4/8/k7 w - - 0 1", 35 - 10 + 15050},
    {"bishop and knight, dark bishop, a1", "8/8/8/8/3BN3/2K5/8/k7 w - - 0 1", 70 - 10 + 15050},
    {"two bishops", "8/8/8/8/8/2K5/8/k1BB4 w - - 0 1", 70 - 20 + 15080},
    {"two bishops of one colour", "8/8/8/8/8/2K5/8/k1B1B3 w - - 0 1", 0},
};

TEST_F(endgame_test, mating_scores) {
  for (const auto& c : MATING) {
    SCOPED_TRACE(c.name);
    auto b = board_of(c.fen);
    material_entry mat_info;
    material_compute(mat_info, *b);
    int opening = 0, endgame = 0;
    EXPECT_EQ(eval_mating(*b, mat_info, opening, endgame), c.score != 0);
    EXPECT_EQ(opening, c.score);
    EXPECT_EQ(endgame, c.score);

    auto twin = board_of(fen_mirror(c.fen));
    material_compute(mat_info, *twin);
    opening = endgame = 0;
    eval_mating(*twin, mat_info, opening, endgame);
    EXPECT_EQ(opening, -c.score);
  }
}

TEST_F(endgame_test, bishop_on_colour) {
  auto b = board_of("4k3/8/8/8/8/8/8/2B1KQ2 w - - 0 1");
  EXPECT_TRUE(bishop_on_colour(*b, A1, 0));   // c1 is dark like a1
  EXPECT_FALSE(bishop_on_colour(*b, H1, 0));  // the queen on f1 does not count
  EXPECT_FALSE(bishop_on_colour(*b, A1, 1));
}

}  // namespace
