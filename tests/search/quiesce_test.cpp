#include "search/quiesce.h"

#include "board/legality.h"
#include "board/move.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "search/interior.h"
#include "search/records.h"
#include "search/root.h"
#include "search/trans.h"
#include "search_fixture.h"

namespace {

constexpr const char* FOOLS_MATE = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
// Black's bare king on h8: the king on f7 guards g8 and g7, the queen on b1 guards h7.
constexpr const char* CORNER_STALEMATE = "7k/5K2/8/8/8/8/8/1Q6 b - - 0 1";

int quiesce(board& b, int alpha, int beta, int depth, int height, int node_type) {
  uint16_t pv[PV_SIZE];
  return search_quiescence(b, alpha, beta, depth, height, pv, node_type, 0);
}

class quiescence : public search_test {};

TEST_F(quiescence, CheckmatedSideScoresMateAtItsHeight) {
  board b = board_of(FOOLS_MATE);
  search_prepare(b);
  EXPECT_EQ(quiesce(b, -SCORE_MATE, SCORE_MATE, 0, 6, NODE_PV), 6 - SCORE_MATE);
  EXPECT_EQ(quiesce(b, -1, 0, -3, 6, NODE_CUT), 6 - SCORE_MATE);
}

TEST_F(quiescence, StandPatCutoffIsStoredAsLowerBoundWithoutMove) {
  board b = board_of(START_FEN, "e2e4 e7e5");
  search_prepare(b);
  int eval = evaluate(b, 0);
  EXPECT_EQ(quiesce(b, eval - 10, eval - 5, 0, 2, NODE_CUT), eval);
  trans_probe_result probe;
  ASSERT_TRUE(trans_probe(b.hash_key, false, probe));
  EXPECT_EQ(probe.min_depth, -126);
  EXPECT_EQ(probe.min_value, eval);
  EXPECT_EQ(probe.max_depth, -128);
  EXPECT_EQ(probe.move, NO_MOVE);
}

TEST_F(quiescence, ExactTableEntryAnswersPvNodeButLowerBoundDoesNot) {
  board b = board_of(START_FEN, "e2e4 e7e5");
  search_prepare(b);
  // A lower bound far above anything the position is worth would be returned by a
  // node that may cut off, never by a PV node.
  trans_save(b.hash_key, NO_MOVE, 0, 700, SCORE_MATE, SCORE_NONE);
  EXPECT_NE(quiesce(b, -SCORE_MATE, SCORE_MATE, 0, 2, NODE_PV), 700);
  EXPECT_EQ(quiesce(b, 600, 601, 0, 2, NODE_CUT), 700);
  trans_save(b.hash_key, NO_MOVE, 0, 650, 650, SCORE_NONE);
  EXPECT_EQ(quiesce(b, -SCORE_MATE, SCORE_MATE, 0, 2, NODE_PV), 650);
}

TEST_F(quiescence, BareKingInCornerWithEveryStepAttackedIsStalemate) {
  struct stalemate_case {
    const char* fen;
    bool stalemate;
  };
  const stalemate_case cases[] = {
      {CORNER_STALEMATE, true},
      {"7k/5K2/8/8/8/8/8/2Q5 b - - 0 1", false},    // h7 is free
      {"7k/5K2/8/8/8/8/p7/1Q6 b - - 0 1", false},   // Black still has a pawn
      {"8/6k1/4K3/8/8/8/8/1Q6 b - - 0 1", false},   // not in a corner
      {"K7/2k5/8/8/8/8/8/6q1 w - - 0 1", true},     // the queen guards a7
      {"K7/2k5/8/8/8/8/7q/8 w - - 0 1", false},     // a7 is free
  };
  for (const stalemate_case& c : cases) {
    board b = board_of(c.fen);
    EXPECT_EQ(bare_king_stalemate(b), c.stalemate) << c.fen;
  }
  search_option("Contempt Factor", "50");
  board b = board_of(CORNER_STALEMATE);
  search_prepare(b);
  EXPECT_EQ(quiesce(b, -SCORE_MATE, SCORE_MATE, 0, 3, NODE_PV), 50);
}

TEST_F(quiescence, DeltaPruningSkipsACaptureThatCannotReachAlpha) {
  // The knight can take the rook; nothing else captures and no move checks.
  board b = board_of("4k3/7p/8/3r4/8/2N5/P7/K7 w - - 0 1");
  search_prepare(b);
  int eval = evaluate(b, 0);
  int alpha = eval + 600;
  EXPECT_EQ(quiesce(b, alpha, alpha + 1, -1, 4, NODE_CUT), eval + 550);
}

TEST_F(quiescence, PassedPawnAndRiskyMoves) {
  struct move_case {
    const char* fen;
    const char* move;
    bool passed;
    bool risky;
  };
  const move_case cases[] = {
      {"4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false, false},  // d7 guards e6
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", true, true},
      {"4k3/4p3/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", false, false},  // e7 blocks the file
      {"4k3/8/4P3/8/8/8/8/4K3 w - - 0 1", "e6e7", true, true},      // seventh rank
      {"4k3/p7/8/8/P7/8/8/4K3 w - - 0 1", "a4a5", false, false},
      {"4k3/8/8/2p5/8/8/3P4/4K3 b - - 0 1", "c5c4", false, false},  // d2 is ahead of c4
      {"4k3/8/8/p7/8/8/7P/4K3 b - - 0 1", "a5a4", true, true},
      {"4k3/8/8/8/8/8/pr6/R3K3 w - - 0 1", "a1a2", false, true},    // takes a pawn about to promote
      {"4k3/8/8/3q4/8/2N5/8/4K3 w - - 0 1", "c3d5", false, true},   // takes a queen
      {"4k3/8/8/3n4/8/2N5/8/4K3 w - - 0 1", "c3d5", false, false},
  };
  for (const move_case& c : cases) {
    board b = board_of(c.fen);
    int move = move_parse(c.move, b);
    bool is_pawn = (b.piece_at[move_from(move)] & 12) != 0;
    if (is_pawn) {
      EXPECT_EQ(pawn_becomes_passed(move, b), c.passed) << c.fen << " " << c.move;
    }
    EXPECT_EQ(move_is_risky(move, b), c.risky) << c.fen << " " << c.move;
  }
}

}  // namespace
