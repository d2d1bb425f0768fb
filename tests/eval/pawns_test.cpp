// Pawn structure: the mask tables, the rank scale, the analysis of pawn
// configurations and the per-thread pawn table.
#include <gtest/gtest.h>

#include "eval/pawns.h"
#include "eval_fixture.h"

namespace {

class pawn_table_test : public eval_test {};

TEST_F(pawn_table_test, mask_tables) {
  EXPECT_EQ(rank_bit[4], 1);
  EXPECT_EQ(rank_bit[11], 128);
  EXPECT_EQ(ranks_below[6], 0x03);
  EXPECT_EQ(ranks_up_to[6], 0x07);
  EXPECT_EQ(ranks_above[6], 0xF8);
  EXPECT_EQ(ranks_from[6], 0xFC);
  EXPECT_EQ(rank_ahead_1[6], 0x08);
  EXPECT_EQ(ranks_ahead_2[5], 0x0C);
  EXPECT_EQ(rank_behind_1[6], 0x02);
  EXPECT_EQ(ranks_behind_2[8], 0x0C);
  // Coordinates off the board have empty masks, and the neighbours of the
  // edge ranks stop at the edge.
  for (int x : {0, 3, 12, 15}) {
    EXPECT_EQ(rank_bit[x], 0);
    EXPECT_EQ(ranks_above[x], 0);
    EXPECT_EQ(ranks_from[x], 0);
  }
  EXPECT_EQ(rank_ahead_1[11], 0);
  EXPECT_EQ(ranks_ahead_2[10], 0x80);
  EXPECT_EQ(rank_behind_1[4], 0);
  EXPECT_EQ(ranks_behind_2[5], 0x01);

  EXPECT_EQ(lowest_rank[0], 11);
  EXPECT_EQ(highest_rank[0], 4);
  EXPECT_EQ(lowest_rank[0x28], 7);
  EXPECT_EQ(highest_rank[0x28], 9);
  EXPECT_EQ(rank_count[0xFF], 8);
  EXPECT_EQ(rank_count[0x28], 2);
  EXPECT_EQ(ranks_mirrored[0x01], 0x80);
  EXPECT_EQ(ranks_mirrored[0x06], 0x60);
}

TEST_F(pawn_table_test, advance_value_scales_by_rank) {
  const struct {
    int low, high, rank, value;
  } cases[] = {
      {5, 55, 10, 55}, {5, 55, 6, 5},  {10, 110, 7, 20}, {1, 11, 9, 7}, {2, 22, 9, 14},
      {10, 70, 8, 28}, {0, 500, 5, 0}, {0, 500, 4, 0},   {-20, 0, 8, -14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(advance_value(c.low, c.high, c.rank), c.value)
        << c.low << " " << c.high << " " << c.rank;
  }
}

struct pawn_case {
  const char* name;
  const char* fen;
  int opening, endgame;
  int flags_white, flags_black, passed_white, passed_black, single_white, single_black;
};

const pawn_case PAWN_CASES[] = {
    {"no pawns", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0, 0, 0, 0, 0},
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 1, 1, 0, 0, 0,
     0},
    // a3: doubled, isolated, open and passed; a2: isolated behind it.
    {"doubled rook pawns", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -40, -60, 1, 0, 0x01, 0, 0x64, 0},
    // e6 passed and connected (+1, +7/+14); d5 passed, neither connected nor backward.
    {"connected passer", "4k3/8/4P3/3P4/8/8/8/4K3 w - - 0 1", 8, 14, 0, 0, 0x18, 0, 0, 0},
    {"black pawn on its seventh", "4k3/8/8/8/8/8/7p/4K3 b - - 0 1", 20, 20, 0, 2, 0, 0x80, 0,
     0xAB},
    // c4 connected passer (+3/+4); d3 weak on an open file (-16/-10); e4
    // connected (+1); Black's e5 isolated on a closed file (-10/-20).
    {"weak pawn", "7k/8/8/4p3/2P1P3/3P4/8/K7 w - - 0 1", -2, 14, 0, 0, 0x04, 0, 0, 0},
    // c4 phalanx (+2) and candidate (+10/+20); d4 phalanx passer (+2, +2/+4);
    // Black's b6 isolated and open (-20/-20).
    {"candidate", "7k/8/1p6/8/2PP4/8/8/K7 w - - 0 1", 36, 44, 0, 0, 0x08, 0, 0, 0},
    // d2 can join e4 with a double step: not backward. e4 is supported from
    // two ranks behind.
    {"double step to support", "7k/8/8/8/4P3/8/3P4/K7 w - - 0 1", 0, 0, 1, 0, 0x18, 0, 0, 0},
    // A black pawn on c4 guards d3: d2 is weak (-16/-10); e4 is still rescued
    // by the squares of the f-file. Black's c4 isolated and open (-20/-20).
    {"double step guarded", "7k/8/8/8/2p1P3/8/3P4/K7 w - - 0 1", 4, 10, 1, 0, 0x10, 0, 0, 0},
    // d4 is backward but has c2 behind it (-10/-10); neither c3 (guarded by
    // b4) nor e3 (guarded by f4) lets it be supported. c2 cannot join d4
    // (c3 guarded) and is weak (-16/-10). Black's b4 and f4 isolated and
    // open (-40/-40), f4 passed.
    {"backward pawn", "7k/8/8/8/1p1P1p2/8/2P5/K7 w - - 0 1", 14, 20, 1, 0, 0x08, 0x20, 0, 0},
};

TEST_F(pawn_table_test, entries_of_structures) {
  for (const pawn_case& c : PAWN_CASES) {
    SCOPED_TRACE(c.name);
    auto b = board_of(c.fen);
    pawn_entry e;
    pawn_compute(e, *b);
    EXPECT_EQ(e.opening, c.opening);
    EXPECT_EQ(e.endgame, c.endgame);
    EXPECT_EQ(e.flags[0], c.flags_white);
    EXPECT_EQ(e.flags[1], c.flags_black);
    EXPECT_EQ(e.passed_bits[0], c.passed_white);
    EXPECT_EQ(e.passed_bits[1], c.passed_black);
    EXPECT_EQ(e.single_file[0], c.single_white);
    EXPECT_EQ(e.single_file[1], c.single_black);
  }
}

TEST_F(pawn_table_test, colours_exchanged) {
  for (const pawn_case& c : PAWN_CASES) {
    SCOPED_TRACE(c.name);
    auto b = board_of(fen_mirror(c.fen));
    pawn_entry e;
    pawn_compute(e, *b);
    EXPECT_EQ(e.opening, -c.opening);
    EXPECT_EQ(e.endgame, -c.endgame);
    EXPECT_EQ(e.flags[1], c.flags_white);
    EXPECT_EQ(e.flags[0], c.flags_black);
    EXPECT_EQ(e.passed_bits[1], c.passed_white);
    EXPECT_EQ(e.passed_bits[0], c.passed_black);
    EXPECT_EQ(e.single_file[1], c.single_white);
    EXPECT_EQ(e.single_file[0], c.single_black);
  }
}

TEST_F(pawn_table_test, single_file_needs_no_enemy_pawn_beside_ahead) {
  const struct {
    const char* fen;
    int single_white;
  } cases[] = {
      {"7k/8/8/8/8/4P3/4P3/K7 w - - 0 1", 0x68},   // e2, e3: front pawn e3
      {"7k/8/8/3p4/8/4P3/4P3/K7 w - - 0 1", 0},    // d5 stands ahead of e2
      {"7k/8/8/8/8/4P3/3pP3/K7 w - - 0 1", 0x68},  // d2 does not stand ahead of e2
      {"7k/8/8/8/8/3P4/4P3/K7 w - - 0 1", 0},      // two files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    pawn_entry e;
    pawn_compute(e, *board_of(c.fen));
    EXPECT_EQ(e.single_file[0], c.single_white);
  }
}

TEST_F(pawn_table_test, weight_scales_with_truncation_toward_zero) {
  const struct {
    const char* value;
    const char* fen;
    int opening, endgame;
  } cases[] = {
      {"0", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", 0, 0},
      {"50", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -20, -30},
      // 20 x 84 / 256 = 6.56 either way round.
      {"33", "4k3/8/8/8/8/8/7p/4K3 b - - 0 1", 6, 6},
      {"33", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", -6, -6},
      {"400", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -160, -240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.fen);
    eval_set_option("Pawn Structure", c.value);
    auto b = board_of(c.fen);
    pawn_entry e;
    pawn_lookup(e, *b, 0);
    EXPECT_EQ(e.opening, c.opening);
    EXPECT_EQ(e.endgame, c.endgame);
  }
}

TEST_F(pawn_table_test, weight_zero_keeps_the_flags) {
  eval_set_option("Pawn Structure", "0");
  pawn_entry e;
  pawn_lookup(e, *board_of("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1"), 0);
  EXPECT_EQ(e.opening, 0);
  EXPECT_EQ(e.endgame, 0);
  EXPECT_EQ(e.flags[0], 1);
  EXPECT_EQ(e.passed_bits[0], 1);
  EXPECT_EQ(e.single_file[0], 0x64);
}

TEST_F(pawn_table_test, lookup_caches_per_thread) {
  auto passer = board_of("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
  auto start = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  pawn_entry e;
  pawn_lookup(e, *passer, 3);
  EXPECT_EQ(e.passed_bits[0], 1);
  EXPECT_EQ(e.key_check, static_cast<uint32_t>(passer->pawn_hash_key >> 32));
  start->pawn_hash_key = passer->pawn_hash_key;
  pawn_lookup(e, *start, 3);
  EXPECT_EQ(e.opening, -40);
  pawn_lookup(e, *start, 4);
  EXPECT_EQ(e.opening, 0);
  EXPECT_EQ(e.flags[0], 1);
}

TEST_F(pawn_table_test, square_safety_and_candidates) {
  // White pawns c4, e2; Black pawns d6, f5.
  auto b = board_of("7k/8/3p4/5p2/2P5/8/4P3/K7 w - - 0 1");
  EXPECT_TRUE(pawn_square_safe(*b, 0, 7, 8));   // d5: covered by c4, guarded by nothing
  EXPECT_FALSE(pawn_square_safe(*b, 0, 8, 7));  // e4: guarded by f5, covered by nothing
  EXPECT_TRUE(pawn_square_safe(*b, 0, 8, 6));   // e3: nobody
  EXPECT_TRUE(pawn_square_safe(*b, 1, 8, 7));   // e5 for Black: covered by d6
  // A d3 pawn: e2 supports it, no enemy pawn on c or e stands ahead.
  EXPECT_TRUE(pawn_is_candidate(*b, 0, 7, 6));
  // An e2 pawn: nothing supports it, d6 and f5 stand ahead.
  EXPECT_FALSE(pawn_is_candidate(*b, 0, 8, 5));
}

}  // namespace
