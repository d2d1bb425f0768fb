// The engine with its bitbase library and the project's Syzygy tables: won endings
// converted and drawn ones held, in positions where few moves keep the result.
#include <gtest/gtest.h>
#include <tbprobe.h>

#include <string>

#include "board/board.h"
#include "libraries/library_boards.h"
#include "libraries/library_engine.h"

namespace {

const std::string SYZYGY_TABLES = std::string(QUORVEL_TEST_DATA) + "/syzygy";

// The Syzygy result of a board for its side to move.
unsigned syzygy_result(const board& b) {
  library_position position = library_position_of(b);
  uint64_t colour[2] = {0, 0};
  uint64_t kinds[6] = {};
  for (const library_man& man : position.men) {
    colour[man.colour] |= uint64_t{1} << man.square;
    kinds[man.kind_class] |= uint64_t{1} << man.square;
  }
  return tb_probe_wdl(colour[0], colour[1], kinds[5], kinds[4], kinds[3], kinds[2], kinds[1],
                      kinds[0], 0, 0, 0, position.side == WHITE);
}

class egbb_engine : public ::testing::Test {
 protected:
  void SetUp() override {
    library_tables_init();
    directory = temp_directory_make();
    ASSERT_FALSE(directory.empty());
    ASSERT_TRUE(tb_init(SYZYGY_TABLES.c_str()));
    library_engine_start(engine, directory,
                         {"EgbbPath value " + SYZYGY_TABLES, "EGBB value true"});
  }
  void TearDown() override {
    engine_kill(engine);
    temp_directory_remove(directory);
  }

  std::string directory;
  engine_process engine;
};

// One move keeps the result in each: a win (4 and 5 men) or a draw against a rook.
TEST_F(egbb_engine, FindsTheOneMoveThatKeepsTheResult) {
  const char* const fens[] = {
      "8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1",    // KRvKP: only Kb3 wins
      "3q3R/8/2k5/8/4K3/8/7r/8 w - - 0 1",   // KRvKQR: only Rxd8 wins
      "8/K4k2/8/8/8/2r2N2/8/8 w - - 0 1",    // KNvKR: only Nd4 holds
      "8/8/8/1k6/8/8/5B1r/K7 w - - 0 1",     // KBvKR: only Bg3 holds
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    board b;
    board_from_fen(b, fen);
    unsigned before = syzygy_result(b);
    ASSERT_TRUE(before == TB_WIN || before == TB_DRAW);
    library_search search = library_engine_go(engine, std::string("position fen ") + fen);
    EXPECT_GT(search.tbhits, 0);
    ASSERT_TRUE(library_play(b, search.best_move));
    // The opponent now stands as badly as the tables said.
    EXPECT_EQ(syzygy_result(b), before == TB_WIN ? unsigned{TB_LOSS} : unsigned{TB_DRAW})
        << search.best_move;
  }
}

// The engine plays both sides of a won ending: every move of the winner keeps the win
// until the loser is mated or the pawn is gone for good.
TEST_F(egbb_engine, ConvertsAWonEnding) {
  const std::string fen = "8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1";
  board b;
  board_from_fen(b, fen.c_str());
  std::string moves;
  for (int ply = 0; ply < 24; ply++) {
    library_search search =
        library_engine_go(engine, "position fen " + fen + (moves.empty() ? "" : " moves" + moves));
    if (search.best_move == "0000") break;  // mated
    ASSERT_TRUE(library_play(b, search.best_move)) << search.best_move;
    moves += " " + search.best_move;
    if (ply % 2 == 0) {
      ASSERT_EQ(syzygy_result(b), unsigned{TB_LOSS}) << "after" << moves;
    }
  }
  // Black's pawn is gone by now, or Black is mated.
  EXPECT_EQ(b.pawn_count[BLACK], 0) << moves;
}

// "quit" after the tables were probed ends the engine cleanly: it lets its libraries
// go, and what the tables hold must neither crash that nor be lost (a leak checker
// watching the engine reports memory that nothing can reach any more).
TEST_F(egbb_engine, QuitsCleanlyAfterProbingTheTables) {
  library_search search = library_engine_go(engine, "position fen 8/K4k2/8/8/8/2r2N2/8/8 w - - 0 1");
  EXPECT_GT(search.tbhits, 0);
  ASSERT_TRUE(engine_send(engine, "quit"));
  EXPECT_EQ(engine_wait_exit(engine), 0) << engine.errors;
}

}  // namespace
