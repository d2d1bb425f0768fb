// The engine with its tablebase library and Debian's Gaviota tables: exact mate
// distances through UCI, the moves keeping them, and the hits reported.
#include <gtb-probe.h>
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "libraries/library_boards.h"
#include "libraries/library_engine.h"

namespace {

// Gaviota's distance to mate, in plies, of a position with a winner; -1 for no mate.
int gaviota_mate_plies(const board& b, bool& mover_wins) {
  library_position position = library_position_of(b);
  unsigned squares[2][6];
  unsigned char pieces[2][6];
  int count[2] = {0, 0};
  for (const library_man& man : position.men) {
    squares[man.colour][count[man.colour]] = static_cast<unsigned>(man.square);
    pieces[man.colour][count[man.colour]++] = static_cast<unsigned char>(tb_PAWN + man.kind_class);
  }
  for (int colour = 0; colour < 2; colour++) {
    squares[colour][count[colour]] = tb_NOSQUARE;
    pieces[colour][count[colour]] = tb_NOPIECE;
  }
  unsigned info = tb_UNKNOWN;
  unsigned plies = 0;
  if (!tb_probe_hard(static_cast<unsigned>(position.side), tb_NOSQUARE, tb_NOCASTLE, squares[0],
                     squares[1], pieces[0], pieces[1], &info, &plies) ||
      (info != tb_WMATE && info != tb_BMATE)) {
    return -1;
  }
  mover_wins = (info == tb_WMATE) == (position.side == WHITE);
  return static_cast<int>(plies);
}

class egtb_engine : public ::testing::Test {
 protected:
  void SetUp() override {
    library_tables_init();
    directory = temp_directory_make();
    ASSERT_FALSE(directory.empty());
    paths = tbpaths_add(tbpaths_init(), QUORVEL_GAVIOTA_TABLES);
    tb_init(0, tb_CP4, paths);
    tbcache_init(1 << 20, 8);
  }
  void TearDown() override {
    engine_kill(engine);
    temp_directory_remove(directory);
    tbcache_done();
    tb_done();
    tbpaths_done(paths);
  }

  std::string directory;
  engine_process engine;
  const char** paths = nullptr;
};

TEST_F(egtb_engine, ReportsTheTablesMateDistanceAndPlaysAMoveKeepingIt) {
  const char* const fens[] = {
      "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",  // KRK, White mates
      "8/8/2k5/8/8/6Q1/8/K7 b - - 0 1",  // KQK, Black is mated
      "r3k3/8/8/8/4K3/8/8/8 b - - 0 1",  // Black's rook: the table seen the other way
  };
  library_engine_start(engine, directory,
                       {"NalimovPath value " QUORVEL_GAVIOTA_TABLES, "EGTB value true"});
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    board b;
    board_from_fen(b, fen);
    bool mover_wins = false;
    int plies = gaviota_mate_plies(b, mover_wins);
    ASSERT_GT(plies, 0);
    // Mate in n moves for the winner, mated after n moves for the loser.
    int moves = mover_wins ? (plies + 1) / 2 : plies / 2;
    library_search search = library_engine_go(engine, std::string("position fen ") + fen,
                                              "go depth 10");
    EXPECT_EQ(search.score, "mate " + std::to_string(mover_wins ? moves : -moves));
    EXPECT_GT(search.tbhits, 0);
    ASSERT_TRUE(library_play(b, search.best_move));
    bool next_wins = false;
    EXPECT_EQ(gaviota_mate_plies(b, next_wins), plies - 1);
    EXPECT_EQ(next_wins, !mover_wins);
  }
}

TEST_F(egtb_engine, WithoutTheOptionTheTablesAreNotProbed) {
  library_engine_start(engine, directory, {"NalimovPath value " QUORVEL_GAVIOTA_TABLES});
  library_search search =
      library_engine_go(engine, "position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "go depth 6");
  EXPECT_EQ(search.tbhits, 0);
}

}  // namespace
