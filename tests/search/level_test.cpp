// Playing levels: the levers by rating, and what every level keeps.
#include "search/level.h"

#include <set>
#include <string>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/values.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "ground/options.h"
#include "search/driver.h"
#include "search/records.h"
#include "search/trans.h"
#include "search_fixture.h"

namespace {

class levels : public search_test {
 protected:
  void SetUp() override {
    search_test::SetUp();
    level_seed(12345);
  }
  void TearDown() override {
    search_option("UCI_LimitStrength", "false");
    search_option("UCI_Elo", "1500");
    search_test::TearDown();
  }
  // One search of the position at the level (0: full strength to `depth`), from
  // cleared caches, held for "ponderhit" when asked (as "go ponder" holds it); the
  // move it would play.
  int level_move(const board& b, int elo, int depth = 6, bool held = false) {
    search_option("UCI_LimitStrength", elo > 0 ? "true" : "false");
    if (elo > 0) search_option("UCI_Elo", std::to_string(elo).c_str());
    board_clone(protocol_board, b);
    trans_wipe();
    pawn_table_clear();
    material_table_clear();
    search_reset();
    if (elo == 0) {
      search_limits.has_depth_limit = true;
      search_limits.depth_limit = depth;
    }
    search_limits.infinite = held;
    search_run();
    search_refresh_stats();
    return best_lines[0].move;
  }
};

bool legal_in(const board& b, int move) {
  board copy;
  board_clone(copy, b);
  move_list legal;
  list_legal(legal, copy);
  return list_contains(legal, move);
}

TEST_F(levels, NodesRiseAndErrorsFallWithTheRatingBetweenThePoints) {
  level_plan previous = level_plan_of(LEVEL_ELO_MIN);
  EXPECT_GT(previous.nodes, 0);
  EXPECT_GT(previous.temperature, 0);
  for (int elo = LEVEL_ELO_MIN + 25; elo < LEVEL_ELO_MAX; elo += 25) {
    level_plan plan = level_plan_of(elo);
    EXPECT_GT(plan.nodes, previous.nodes) << elo;  // no steps: every rating its own budget
    EXPECT_LE(plan.temperature, previous.temperature) << elo;
    previous = plan;
  }
  EXPECT_GT(level_plan_of(1900).temperature, 0);
  EXPECT_LE(level_plan_of(2000).temperature, 3);  // few errors above 2000
  EXPECT_EQ(level_plan_of(2100).temperature, 0);  // and none near the top
  // The top of the range is full strength; ratings outside it are brought into it.
  EXPECT_EQ(level_plan_of(LEVEL_ELO_MAX).nodes, 0);
  EXPECT_EQ(level_plan_of(9999).nodes, 0);
  EXPECT_EQ(level_plan_of(0).nodes, level_plan_of(LEVEL_ELO_MIN).nodes);
  EXPECT_EQ(level_plan_of(0).elo, LEVEL_ELO_MIN);
}

TEST_F(levels, LowerLevelsSearchLess) {
  const board b = board_of("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  int64_t previous = 0;
  for (int elo : {1000, 1500, 1900, 2000}) {
    int move = level_move(b, elo);
    EXPECT_TRUE(legal_in(b, move)) << elo;
    EXPECT_GT(search_total_nodes(), previous) << elo;
    previous = search_total_nodes();
  }
}

// Mates found are played at every level, and a queen is not given away at 1500.
TEST_F(levels, EveryLevelPlaysTheMateAndKeepsTheQueen) {
  struct must_case {
    const char* fen;
    const char* move;
    int elo;
  };
  const must_case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 1800},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 1000},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", 1800},
      // A busy position, whose first look costs more than the lowest level's budget.
      {"r1b3k1/ppq2ppp/1bn5/3p2N1/3n4/2P5/PPB2PPP/R2QR1K1 w - - 0 1", "e1e8", 1000},
      {"r1b3k1/ppq2ppp/1bn5/3p2N1/3n4/2P5/PPB2PPP/R2QR1K1 w - - 0 1", "e1e8", 1300},
      // The black queen is attacked by the knight; every move but the queen's own loses it.
      {"3k4/8/8/3q4/8/4N3/8/6K1 b - - 0 1", "", 1500},
  };
  for (const must_case& c : cases) {
    const board b = board_of(c.fen);
    for (uint64_t seed = 1; seed <= 12; seed++) {
      level_seed(seed);
      int move = level_move(b, c.elo);
      ASSERT_TRUE(legal_in(b, move)) << c.fen;
      if (c.move[0] != '\0') {
        EXPECT_EQ(text_of_move(move), c.move) << c.fen << " seed " << seed;
      } else {
        // The queen moves, to a square where White cannot take it.
        EXPECT_EQ(text_of_move(move).substr(0, 2), "d5") << c.fen << " seed " << seed;
        board after;
        board_clone(after, b);
        undo_state undo;
        make_move(after, move, undo);
        move_list replies;
        list_legal(replies, after);
        for (int i = 0; i < replies.count; i++) {
          EXPECT_NE(move_to64(replies.moves[i]), move_to64(move)) << text_of_move(move);
        }
      }
    }
  }
}

TEST_F(levels, ALowLevelVariesItsMoveAndAHighOneDoesNot) {
  const board b = board_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  std::set<int> low;
  std::set<int> high;
  for (uint64_t seed = 1; seed <= 30; seed++) {
    level_seed(seed);
    low.insert(level_move(b, 1000));
    level_seed(seed);
    high.insert(level_move(b, 2000));
  }
  EXPECT_GE(low.size(), 3u);
  EXPECT_EQ(high.size(), 1u);
}

// The budget starts when the first look is done, whatever that cost, and ends the search
// within a tenth of itself; a ponder search, held for "ponderhit", keeps to it as well.
TEST_F(levels, TheBudgetCountsFromTheFirstLookAndHoldsInPonderSearches) {
  const char* fens[] = {
      "r1b3k1/ppq2ppp/1bn5/3p2N1/3n4/2P5/PPB2PPP/R2QR1K1 w - - 0 1",
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
      "2r3k1/pp3ppp/2n1b3/3pP3/3P4/P1NB4/1P3PPP/2R3K1 b - - 0 1",
  };
  for (const char* fen : fens) {
    const board b = board_of(fen);
    for (int elo : {1000, 1500, 1900}) {
      const int64_t budget = level_plan_of(elo).nodes;
      // The first look alone: the same search held to its first iteration.
      search_option("UCI_LimitStrength", "true");
      search_option("UCI_Elo", std::to_string(elo).c_str());
      search_to_depth(fen, 1);
      const int64_t first_look = search_total_nodes();
      EXPECT_GE(best_lines[0].depth, 1) << fen << " at " << elo;

      level_move(b, elo);
      const int64_t nodes = search_total_nodes();
      EXPECT_GE(nodes, first_look + budget) << fen << " at " << elo;
      EXPECT_LE(nodes, first_look + budget + budget / 10) << fen << " at " << elo;

      level_move(b, elo, 6, true);
      EXPECT_EQ(search_total_nodes(), nodes) << fen << " at " << elo;
    }
  }
}

TEST_F(levels, APaceIsAShareOfFullStrengthsTime) {
  EXPECT_DOUBLE_EQ(level_pace_share(LEVEL_ELO_MIN), 0.5);
  EXPECT_DOUBLE_EQ(level_pace_share(1400), 0.75);
  EXPECT_DOUBLE_EQ(level_pace_share(1800), 1.0);
  EXPECT_DOUBLE_EQ(level_pace_share(LEVEL_ELO_MAX), 1.0);
  double previous = 0.0;
  for (int elo = LEVEL_ELO_MIN; elo <= LEVEL_ELO_MAX; elo += 50) {
    EXPECT_GE(level_pace_share(elo), previous) << elo;
    EXPECT_LE(level_pace_share(elo), 1.0) << elo;
    previous = level_pace_share(elo);
  }
  EXPECT_DOUBLE_EQ(level_pace_share(LEVEL_ELO_MIN - 500), 0.5);
}

// King and rook against a bare king, the lowest level against a full-strength defender:
// mate within the fifty-move rule.
TEST_F(levels, TheLowestLevelMatesWithKingAndRook) {
  const char* starts[] = {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "k7/8/8/8/8/8/8/6KR w - - 0 1",
                          "8/8/2k5/8/8/8/8/3RK3 w - - 0 1"};
  for (const char* fen : starts) {
    board game = board_of(fen);
    bool mated = false;
    for (int ply = 0; ply < 100 && !mated; ply++) {
      int move = level_move(game, game.side_to_move == WHITE ? LEVEL_ELO_MIN : 0, 6);
      ASSERT_TRUE(legal_in(game, move)) << fen << " ply " << ply;
      undo_state undo;
      make_move(game, move, undo);
      mated = board_is_checkmate(game);
    }
    EXPECT_TRUE(mated) << fen;
  }
}

}  // namespace
