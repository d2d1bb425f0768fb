// The engine with its bitbase library and the project's Syzygy tables: won endings
// converted and drawn ones held, in positions where few moves keep the result.
#include <gtest/gtest.h>
#include <tbprobe.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "libraries/library_boards.h"
#include "libraries/library_engine.h"
#include "libraries/syzygy_reference.h"
#include "search/root_tables.h"

namespace {

const std::string SYZYGY_TABLES = std::string(QUORVEL_TEST_DATA) + "/syzygy";

bool contains(const std::vector<std::string>& moves, const std::string& move) {
  for (const std::string& m : moves) {
    if (m == move) return true;
  }
  return false;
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
    unsigned before = syzygy_probe(library_position_of(b));
    ASSERT_TRUE(before == TB_WIN || before == TB_DRAW);
    library_search search = library_engine_go(engine, std::string("position fen ") + fen);
    EXPECT_GT(search.tbhits, 0);
    ASSERT_TRUE(library_play(b, search.best_move));
    // The opponent now stands as badly as the tables said.
    EXPECT_EQ(syzygy_probe(library_position_of(b)),
              before == TB_WIN ? unsigned{TB_LOSS} : unsigned{TB_DRAW})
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
      ASSERT_EQ(syzygy_probe(library_position_of(b)), unsigned{TB_LOSS}) << "after" << moves;
    }
  }
  // Black's pawn is gone by now, or Black is mated.
  EXPECT_EQ(b.pawn_count[BLACK], 0) << moves;
}

// Lines of the last search that begin with `prefix`.
std::vector<std::string> lines_from(const engine_process& engine, size_t first,
                                    const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : engine_lines_since(engine, first)) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// The root keeps only what holds the tables' best result: whatever the search has time
// for, even one iteration or a clock that ends it at once, the answer holds it, and the
// score says what the tables say. Distance tables lie beside the win/draw/loss tables
// for every material here but KQRvKR, which is filtered by win/draw/loss alone.
TEST_F(egbb_engine, RootAnswersOnlyMovesThatHoldTheTablesResult) {
  struct root_case {
    const char* fen;
    const char* why;
  };
  const root_case cases[] = {
      {"8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1", "KRvKP: only Kb3 wins"},
      {"8/K4k2/8/8/8/2r2N2/8/8 w - - 0 1", "KRvKN: only Nd4 holds"},
      {"8/8/8/1k6/8/8/5B1r/K7 w - - 0 1", "KRvKB: only Bg3 holds"},
      {"3q3R/8/2k5/8/4K3/8/7r/8 w - - 0 1", "KQRvKR: only Rxd8 holds"},
      {"8/8/8/3k4/8/K4p2/8/5R2 w - - 98 1", "KRvKP two plies from the limit: only Rxf3 wins"},
      {"8/8/8/8/2k5/8/8/K1R5 b - - 0 1", "KRvK lost: the longest resistance"},
  };
  const char* const goes[] = {"go depth 1", "go wtime 30 btime 30", "go depth 6"};
  for (const root_case& c : cases) {
    board b;
    board_from_fen(b, c.fen);
    root_verdict verdict = syzygy_root_verdict(b);
    ASSERT_FALSE(verdict.moves.empty()) << c.why;
    for (const char* go : goes) {
      SCOPED_TRACE(std::string(c.why) + ", " + go);
      ASSERT_TRUE(engine_send(engine, "ucinewgame"));
      size_t first = engine.next_line;
      library_search search = library_engine_go(engine, std::string("position fen ") + c.fen, go);
      EXPECT_TRUE(contains(verdict.moves, search.best_move)) << search.best_move;
      EXPECT_GT(search.tbhits, 0);
      std::vector<std::string> probes = lines_from(engine, first, "info string egbb root");
      ASSERT_EQ(probes.size(), 1u);
      char kept[32];
      snprintf(kept, sizeof kept, " %zu of ", verdict.moves.size());
      EXPECT_NE(probes[0].find(kept), std::string::npos) << probes[0];
      // The score: a draw is the draw value, a win or loss decisive either way.
      if (verdict.best == 0) {
        EXPECT_EQ(search.score, "cp 0");
      } else {
        int shown = std::stoi(search.score.substr(search.score.find(' ') + 1));
        bool mate = search.score.rfind("mate", 0) == 0;
        EXPECT_TRUE(verdict.best > 0 ? (mate ? shown > 0 : shown > 15000)
                                     : (mate ? shown < 0 : shown < -15000))
            << search.score;
      }
    }
  }
}

// One winning move: however many lines are asked for, one is shown.
TEST_F(egbb_engine, MultiPvShowsNoMoreLinesThanMovesKept) {
  ASSERT_TRUE(engine_send(engine, "setoption name MultiPV value 4"));
  size_t first = engine.next_line;
  library_search search =
      library_engine_go(engine, "position fen 8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1", "go depth 4");
  EXPECT_EQ(search.best_move, "a4b3");
  std::vector<std::string> lines = lines_from(engine, first, "info multipv ");
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("info multipv 1 ", 0), 0u) << line;
}

// A castling right keeps the root away from the tables, which know nothing of castling.
TEST_F(egbb_engine, RootWithACastlingRightIsNotProbed) {
  const char* const fens[] = {"4k3/8/8/8/8/8/5r2/R3K2R w K - 0 1",
                              "r3k3/8/8/8/8/8/8/4K3 b q - 0 1"};
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    size_t first = engine.next_line;
    library_search search = library_engine_go(engine, std::string("position fen ") + fen, "go depth 3");
    EXPECT_FALSE(search.best_move.empty());
    EXPECT_TRUE(lines_from(engine, first, "info string egbb root").empty());
  }
}

// The engine plays both sides from a few starts: the winner mates before the fifty-move
// rule can draw, whatever the loser does; a drawn ending stays drawn for the side that
// holds it.
TEST_F(egbb_engine, SelfPlayConvertsWinsWithinTheFiftyMoveRuleAndHoldsDraws) {
  struct game_case {
    const char* fen;
    bool won;  // for the side to move at the start; else drawn
  };
  const game_case games[] = {
      {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true},      // KRvK
      {"8/8/3k4/8/8/8/8/1Q2K3 w - - 0 1", true},     // KQvK
      {"8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1", true},    // KRvKP
      {"8/K4k2/8/8/8/2r2N2/8/8 w - - 0 1", false},   // KRvKN, the knight's side holds
  };
  constexpr int DRAWN_PLIES = 40;
  for (const game_case& game : games) {
    SCOPED_TRACE(game.fen);
    board b;
    board_from_fen(b, game.fen);
    const int holder = b.side_to_move;
    std::string moves;
    bool mated = false;
    for (int ply = 0; ply < 300; ply++) {
      library_search search = library_engine_go(
          engine, std::string("position fen ") + game.fen + (moves.empty() ? "" : " moves" + moves),
          "go depth 5");
      ASSERT_TRUE(library_play(b, search.best_move)) << search.best_move << " after" << moves;
      moves += " " + search.best_move;
      ASSERT_LT(b.fifty_clock, 100) << "fifty-move draw after" << moves;
      move_list legal;
      list_legal(legal, b);
      if (legal.count == 0) {
        mated = board_side_in_check(b);
        break;
      }
      // The side that held the draw (or won) never stands worse than it did.
      unsigned now = syzygy_probe(library_position_of(b));
      unsigned for_holder = b.side_to_move == holder ? now : TB_WIN + TB_LOSS - now;
      if (game.won) {
        ASSERT_EQ(for_holder, unsigned{TB_WIN}) << "after" << moves;
      } else {
        ASSERT_NE(for_holder, unsigned{TB_LOSS}) << "after" << moves;
        if (ply + 1 == DRAWN_PLIES) break;
      }
    }
    EXPECT_EQ(mated, game.won) << moves;
  }
}

// A mate the search reports with the tables is one it found: as far as without them,
// whether the root was probed (with or without distance tables) or not.
TEST_F(egbb_engine, MatesReportTheSameDistanceWithTablesAsWithout) {
  struct mate_case {
    const char* fen;
    const char* go;
  };
  const mate_case cases[] = {
      // KRRvKR, win/draw/loss tables only: an early bitbase verdict once read as mate 4.
      {"4k3/8/8/8/8/8/5r2/R3K2R w - - 0 1", "go depth 10"},
      // The same with a castling right: no root probe, the search alone.
      {"4k3/8/8/8/8/8/5r2/R3K2R w K - 0 1", "go depth 10"},
      {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", "go depth 8"},   // KRvK mate in 2
      {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "go depth 6"},   // mate in 1
      {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "go depth 6"},   // mated in 1
  };
  ASSERT_TRUE(engine_send(engine, "setoption name EGBB Depth value 4"));
  for (const mate_case& c : cases) {
    SCOPED_TRACE(c.fen);
    std::string scores[2];
    for (int on = 0; on < 2; on++) {
      ASSERT_TRUE(engine_send(engine, std::string("setoption name EGBB value ") +
                                          (on ? "true" : "false")));
      ASSERT_TRUE(engine_send(engine, "ucinewgame"));
      scores[on] = library_engine_go(engine, std::string("position fen ") + c.fen, c.go).score;
    }
    EXPECT_EQ(scores[0].rfind("mate", 0), 0u) << scores[0];
    EXPECT_EQ(scores[1], scores[0]);
  }
}

// The root counts the game: a move that repeats it is a draw whatever the tables say,
// and without a distance-to-zero file a win or a loss the fifty-move clock may spoil is
// neither kept nor shown. SyzygyPath points the engine at a copy of the tables without
// KQvK.rtbz and KRvKP.rtbz for those cases, and an empty SyzygyPath gives EgbbPath's
// full tables back.
TEST_F(egbb_engine, RootPlaysWhatTheGameAllowsNotJustWhatTheTablesSay) {
  const std::string without_distances = temp_directory_make();
  ASSERT_FALSE(without_distances.empty());
  for (const std::filesystem::directory_entry& file :
       std::filesystem::directory_iterator(SYZYGY_TABLES)) {
    std::string name = file.path().filename().string();
    if (name == "KQvK.rtbz" || name == "KRvKP.rtbz") continue;
    std::filesystem::copy_file(file.path(), without_distances + "/" + name);
  }
  enum score_kind { WIN_SHOWN, DRAW_SHOWN, LOSS_SHOWN, NO_CLAIM };
  struct game_case {
    const char* what;
    bool distances;
    const char* fen;
    const char* moves;
    std::vector<std::string> best;  // the sound moves; empty: the winners the tables give
                                    // with distances, `repeats` aside
    const char* repeats;
    score_kind score;
    const char* report;  // found in the root line
  };
  const game_case cases[] = {
      {"won: the winning move that repeats a third time is no win", true,
       "2k4K/8/8/8/8/8/8/4Q3 w - - 4 3", "e1e7 c8b8 e7e1 b8c8 e1e7 c8b8 e7h4 b8c8", {}, "h4e7",
       WIN_SHOWN, "egbb root win, "},
      {"lost: the repetition draws", true, "8/8/8/7K/8/5Q2/8/6k1 w - - 0 1",
       "f3a3 g1f1 a3f3 f1g1 f3a3 g1f1 a3f3", {"f1g1"}, nullptr, DRAW_SHOWN,
       "egbb root draw, 1 of 2 moves kept"},
      // A position of the game's past repeated once is no draw: the game goes on.
      {"won: the only winning move goes back to a position the game has seen once", true,
       "7k/8/6R1/4K3/8/8/3b4/8 b - - 0 1", "h8h7 e5d4 h7h8", {"d4e5"}, nullptr, WIN_SHOWN,
       "egbb root win, 1 of "},
      {"lost: going back to a position the game has seen once does not draw", true,
       "8/7k/6R1/4K3/8/8/3b4/8 w - - 0 2", "e5d4 h7h8 d4e5", {}, nullptr, LOSS_SHOWN,
       "egbb root loss, "},
      {"won without distances fifteen plies from the limit: the search decides", false,
       "8/8/8/3k4/8/8/8/Q3K3 w - - 85 1", "", {}, nullptr, NO_CLAIM,
       "the fifty-move clock leaves the result open"},
      {"won without distances one ply from the limit: a draw", false,
       "8/8/8/3k4/8/8/8/Q3K3 w - - 99 1", "", {}, nullptr, DRAW_SHOWN,
       "egbb root draw, 22 of 22 moves kept"},
      {"without distances two plies from the limit: the capture wins", false,
       "8/8/8/3k4/8/K4p2/8/5R2 w - - 98 1", "", {"f1f3"}, nullptr, WIN_SHOWN,
       "egbb root win, 1 of "},
  };
  for (const game_case& c : cases) {
    SCOPED_TRACE(c.what);
    board b;
    board_from_fen(b, c.fen);
    std::string moves = c.moves;
    for (size_t at = 0; at < moves.size();) {
      size_t end = moves.find(' ', at);
      if (end == std::string::npos) end = moves.size();
      ASSERT_TRUE(library_play(b, moves.substr(at, end - at)));
      at = end + 1;
    }
    std::vector<std::string> sound = c.best;
    if (c.score == WIN_SHOWN && sound.empty()) {
      root_verdict verdict = syzygy_root_verdict(b);
      ASSERT_EQ(verdict.best, 1);
      sound = verdict.moves;
      auto repeat = std::find(sound.begin(), sound.end(), c.repeats);
      ASSERT_NE(repeat, sound.end());
      sound.erase(repeat);
    }
    ASSERT_TRUE(engine_send(engine, "setoption name SyzygyPath value " +
                                        (c.distances ? std::string("<empty>") : without_distances)));
    ASSERT_TRUE(engine_send(engine, "ucinewgame"));
    size_t first = engine.next_line;
    std::string position = std::string("position fen ") + c.fen;
    if (!moves.empty()) position += " moves " + moves;
    library_search search = library_engine_go(engine, position);
    std::vector<std::string> probes = lines_from(engine, first, "info string egbb root");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_NE(probes[0].find(c.report), std::string::npos) << probes[0];
    if (!sound.empty()) {
      EXPECT_TRUE(contains(sound, search.best_move)) << search.best_move;
    }
    EXPECT_TRUE(library_play(b, search.best_move)) << search.best_move;
    const bool mate = search.score.rfind("mate", 0) == 0;
    const int shown = std::stoi(search.score.substr(search.score.find(' ') + 1));
    switch (c.score) {
      case WIN_SHOWN:
        EXPECT_TRUE(mate ? shown > 0 : shown > ROOT_TABLE_WIN - 100) << search.score;
        break;
      case DRAW_SHOWN: EXPECT_EQ(search.score, "cp 0"); break;
      case LOSS_SHOWN:
        EXPECT_TRUE(mate ? shown < 0 : shown < 100 - ROOT_TABLE_WIN) << search.score;
        break;
      case NO_CLAIM:
        // The search's own score: no win of the tables' (nor a mate it did not find).
        EXPECT_FALSE(mate) << search.score;
        EXPECT_LT(shown, ROOT_TABLE_WIN - 100) << search.score;
        EXPECT_GT(shown, 0) << search.score;
        break;
    }
  }
  temp_directory_remove(without_distances);
}

// SyzygyPath alone loads the tables and switches the probes on, "EGBB" off; empty, it
// leaves EgbbPath and "EGBB" in charge as before; EgbbPath "<empty>" unloads them.
TEST(egbb_engine_paths, SyzygyPathSwitchesTheTablesOnAndEmptyPathsSwitchThemOff) {
  library_tables_init();
  const std::string directory = temp_directory_make();
  ASSERT_FALSE(directory.empty());
  engine_process engine;
  library_engine_start(engine, directory, {"EgbbPath value " + SYZYGY_TABLES});
  const std::string tables = SYZYGY_TABLES;
  // The "setoption" before each search, and whether the root is then probed and the
  // tables hit.
  const std::vector<std::pair<std::string, bool>> steps = {
      {"EGBB value false", false},              // EgbbPath alone, as before
      {"SyzygyPath value " + tables, true},     // SyzygyPath alone
      {"SyzygyPath value <empty>", false},      // EgbbPath again, "EGBB" off
      {"EGBB value true", true},                // EgbbPath and "EGBB", as before
      {"EgbbPath value <empty>", false},        // unloaded, "EGBB" on
      {"EgbbPath value " + tables, true},       // loaded again
      {"EgbbPath value <EMPTY>", false},
      {"SyzygyPath value " + tables, true},
  };
  for (const auto& [option, probed] : steps) {
    SCOPED_TRACE(option);
    ASSERT_TRUE(engine_send(engine, "setoption name " + option));
    size_t first = engine.next_line;
    library_search search =
        library_engine_go(engine, "position fen 8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1", "go depth 3");
    EXPECT_EQ(lines_from(engine, first, "info string egbb root").size(), probed ? 1u : 0u);
    EXPECT_EQ(search.tbhits > 0, probed);
    if (probed) {
      EXPECT_EQ(search.best_move, "a4b3");  // the one winning move
    }
  }
  engine_kill(engine);
  temp_directory_remove(directory);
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
