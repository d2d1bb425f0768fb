#include "search/interior.h"

#include "board/move.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "search/records.h"
#include "search/trans.h"
#include "search_fixture.h"

namespace {

class interior : public search_test {};

int full(board& b, int alpha, int beta, int depth, int height, int node_type) {
  uint16_t pv[PV_SIZE];
  return search_full(b, alpha, beta, depth, height, pv, node_type, 0, node_type != NODE_PV);
}

TEST_F(interior, DrawsMatesAndStalematesAtANode) {
  struct node_case {
    const char* fen;
    const char* moves;
    const char* contempt;
    int height;
    int expected;
  };
  const node_case cases[] = {
      // The start position again, four plies later: a repetition.
      {START_FEN, "g1f3 g8f6 f3g1 f6g8", "50", 4, 50},
      {START_FEN, "g1f3 g8f6 f3g1 f6g8", "-20", 4, -20},
      // Fifty moves without capture or pawn move.
      {"k7/8/8/8/8/8/1R6/K7 w - - 100 90", "", "30", 2, 30},
      // Checkmated and stalemated sides to move.
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "", "0", 3,
       3 - SCORE_MATE},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", "40", 3, 40},
  };
  for (const node_case& c : cases) {
    search_option("Contempt Factor", c.contempt);
    board b = board_of(c.fen, c.moves);
    search_prepare(b);
    EXPECT_EQ(full(b, -SCORE_MATE, SCORE_MATE, 6, c.height, NODE_PV), c.expected) << c.fen;
    EXPECT_EQ(full(b, -1, 0, 6, c.height, NODE_CUT), c.expected) << c.fen;
  }
}

TEST_F(interior, NodeAtTheHeightLimitReturnsTheEvaluation) {
  board b = board_of(START_FEN, "e2e4 c7c5 g1f3");
  search_prepare(b);
  EXPECT_EQ(full(b, -SCORE_MATE, SCORE_MATE, 8, 255, NODE_PV), evaluate(b, 0));
}

TEST_F(interior, TableBoundsCutOffOnlyWithTheirDepthUnlessTheyProveMate) {
  board b = board_of(START_FEN, "d2d4 d7d5");
  search_prepare(b);
  // An ordinary lower bound proven two half plies deep does not answer a search of
  // four; proven four deep, it does.
  trans_save(b.hash_key, NO_MOVE, 2, 500, SCORE_MATE, SCORE_NONE);
  EXPECT_LT(full(b, 100, 101, 4, 3, NODE_CUT), 500);
  search_prepare(b);
  trans_save(b.hash_key, NO_MOVE, 4, 500, SCORE_MATE, SCORE_NONE);
  EXPECT_EQ(full(b, 100, 101, 4, 3, NODE_CUT), 500);
  // A PV node never takes its value from the table.
  EXPECT_LT(full(b, 100, 101, 4, 3, NODE_PV), 500);
  // A mate proven at the node, four plies from it, stands at any depth.
  search_prepare(b);
  trans_save(b.hash_key, NO_MOVE, 2, SCORE_MATE - 4, SCORE_MATE, SCORE_NONE);
  EXPECT_EQ(full(b, 100, 101, 20, 3, NODE_CUT), SCORE_MATE - 4 - 3);
}

TEST_F(interior, ExtensionsOfMoveNewDepth) {
  struct depth_case {
    const char* fen;
    const char* move;
    bool is_pv;
    bool extended;
  };
  const depth_case cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", false, true},     // check
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", false, false},    // quiet
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", true, true},   // wins a piece, PV
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", false, true},  // and ends the pieces
      {"4k3/8/2p5/3n4/4P3/8/8/R3K3 w - - 0 1", "e4d5", false, false},
      {"4k3/8/2p5/3n4/4P3/8/8/R3K3 w - - 0 1", "e4d5", true, true},
      {"4k3/8/8/8/2P5/8/8/4K3 w - - 0 1", "c4c5", true, true},     // becomes passed
      {"4k3/8/8/8/2P5/8/8/4K3 w - - 0 1", "c4c5", false, false},
      {"4k3/1p6/8/8/2P5/8/8/4K3 w - - 0 1", "c4c5", true, false},  // b7 guards c6
  };
  for (const depth_case& c : cases) {
    board b = board_of(c.fen);
    int move = move_parse(c.move, b);
    int expected = c.extended ? 10 : 8;
    check_cache checks;
    EXPECT_EQ(move_new_depth(10, move, b, false, c.is_pv, checks), expected) << c.fen << " " << c.move;
    EXPECT_EQ(move_new_depth(10, move, b, true, c.is_pv, checks), 10) << "single reply";
  }
}

TEST_F(interior, ReductionTablesAndRefinedEvaluation) {
  reduction_tables_init();
  EXPECT_EQ(reduction_table[1][2][5], 3);  // sqrt(1) + sqrt(4)
  EXPECT_EQ(reduction_table[0][2][5], 2);
  EXPECT_EQ(reduction_table[1][10][10], 6);  // 3 + 3
  EXPECT_EQ(reduction_table[0][10][10], 4);
  EXPECT_EQ(reduction_table[1][1][1], 0);

  struct refine_case {
    int min_value, max_value, alpha, beta, height, eval, expected;
  };
  const refine_case cases[] = {
      {300, 30000, 0, 100, 4, 50, 300},           // lower bound above beta and eval
      {80, 30000, 0, 100, 4, 50, 50},              // below beta
      {-30000, -200, 0, 100, 4, 50, -200},        // upper bound below alpha and eval
      {-30000, -200, -300, 100, 4, -250, -250},   // above alpha
      {SCORE_MATE - 5, 30000, 0, 100, 4, 50, SCORE_MATE - 9},
  };
  for (const refine_case& c : cases) {
    EXPECT_EQ(refine_eval(c.min_value, c.max_value, c.alpha, c.beta, c.height, c.eval),
              c.expected);
  }
}

}  // namespace

namespace {

// A bitbase verdict is decisive, a nearer win worth more, and never a mate value, even
// where the evaluation of a recognised mating ending is already decisive itself.
TEST(bitbase_value, DecisiveButNeverAMate) {
  struct value_case {
    int result;
    int height;
    int eval;
    int expected;
  };
  const value_case cases[] = {
      {1, 3, 120, SCORE_DECISIVE - 150 + 120},
      {-1, 3, -120, 150 - 120 - SCORE_DECISIVE},
      {0, 3, 500, 0},
      // King and rook against king: the evaluation alone is above the decisive score.
      {1, 2, 15580, 15580},
      {-1, 2, -15580, -15580},
      {1, 1, SCORE_MATE_BOUND, SCORE_MATE_BOUND},
      {-1, 1, -SCORE_MATE_BOUND, -SCORE_MATE_BOUND},
      // A win the evaluation doubts, a loss it likes: still the tables' side of zero.
      {1, 10, -900, SCORE_DECISIVE - 500 - 900},
      {-1, 10, 900, 500 + 900 - SCORE_DECISIVE},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.result << " " << c.height << " " << c.eval);
    const int value = bitbase_value(c.result, c.height, c.eval);
    EXPECT_EQ(value, c.expected);
    EXPECT_FALSE(score_is_mate(value));
  }
  EXPECT_GT(bitbase_value(1, 4, 300), bitbase_value(1, 6, 300));
  EXPECT_LT(bitbase_value(-1, 4, -300), bitbase_value(-1, 6, -300));
}

}  // namespace
