// The root filter over the project's Syzygy tables through the engine's bitbase library:
// the moves kept and the score shown count the game's repetitions and the fifty-move
// clock, also for materials whose distance-to-zero file is missing.
#include <gtest/gtest.h>
#include <tbprobe.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "board/move.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "knowledge/bitbase.h"
#include "libraries/library_boards.h"
#include "libraries/library_engine.h"
#include "libraries/syzygy_reference.h"
#include "search/root_tables.h"

namespace {

const std::string SYZYGY_TABLES = std::string(QUORVEL_TEST_DATA) + "/syzygy";
// Removed from the copy without distances: these materials then have win/draw/loss
// tables alone.
const char* const DISTANCE_FILES_REMOVED[] = {"KQvK.rtbz", "KRvKP.rtbz"};

std::vector<std::string> move_texts(const move_list& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count; i++) {
    char text[8];
    move_text(list.moves[i], text, sizeof text);
    texts.push_back(text);
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

class egbb_root : public ::testing::Test {
 protected:
  void SetUp() override {
    options_init();
    option_set_select(0);
    library_tables_init();
    without_distances = temp_directory_make();
    ASSERT_FALSE(without_distances.empty());
    for (const std::filesystem::directory_entry& file :
         std::filesystem::directory_iterator(SYZYGY_TABLES)) {
      std::string name = file.path().filename().string();
      if (std::find(std::begin(DISTANCE_FILES_REMOVED), std::end(DISTANCE_FILES_REMOVED), name) !=
          std::end(DISTANCE_FILES_REMOVED)) {
        continue;
      }
      std::filesystem::copy_file(file.path(), without_distances + "/" + name);
    }
    ::testing::internal::CaptureStdout();
    egbb_load_library();
    ::testing::internal::GetCapturedStdout();
    option_assign("EGBB", "true");
  }
  void TearDown() override {
    root_tables_clear();
    egbb_unload();
    temp_directory_remove(without_distances);
  }
  // The board of a FEN and the moves played from it, the game's history kept.
  static void board_of(board& b, const std::string& fen, const std::string& moves) {
    board_from_fen(b, fen.c_str());
    std::istringstream words(moves);
    for (std::string move; words >> move;) ASSERT_TRUE(library_play(b, move)) << move;
  }
  // Filters the legal moves of a board; the report line in `report`.
  static move_list filter(const board& b, std::string& report) {
    move_list list;
    board copy;
    board_clone(copy, b);
    list_legal(list, copy);
    ::testing::internal::CaptureStdout();
    root_tables_filter(list, b);
    report = ::testing::internal::GetCapturedStdout();
    return list;
  }

  std::string without_distances;
};

// A move after which the game is drawn by repetition is a draw whatever the tables say;
// without distances a win or a loss holds only where the clock cannot spoil it.
TEST_F(egbb_root, KeptMovesAndTheScoreShownCountRepetitionsAndTheClock) {
  enum shown_kind { TABLE_WIN, DRAW_VALUE, SEARCH_VALUE };
  struct root_case {
    const char* what;
    bool distances;       // the full tables, else the copy without the distance files
    const char* fen;
    const char* moves;
    bool active;          // filtered, with a verdict
    int result;           // the verdict (open: what the tables promise at best)
    std::vector<std::string> kept;  // empty: every legal move
    const char* repeats;  // a winning move of the tables that repeats the game
    shown_kind shown;
    const char* report;   // the report line's words after "egbb root " (the count apart)
    const char* report_end;  // and after the count
  };
  const root_case cases[] = {
      {"won, a winning move repeats the game a third time", true, "2k4K/8/8/8/8/8/8/4Q3 w - - 4 3",
       "e1e7 c8b8 e7e1 b8c8 e1e7 c8b8 e7h4 b8c8", true, 1, {}, "h4e7", TABLE_WIN, "win",
       ", "},
      {"lost, the repetition draws", true, "8/8/8/7K/8/5Q2/8/6k1 w - - 0 1",
       "f3a3 g1f1 a3f3 f1g1 f3a3 g1f1 a3f3", true, 0, {"f1g1"}, nullptr, DRAW_VALUE, "draw",
       "\n"},
      {"won with distances fifteen plies from the limit", true, "8/8/8/3k4/8/8/8/Q3K3 w - - 85 1",
       "", true, 1, {}, nullptr, TABLE_WIN, "win", ", "},
      {"won without distances fifteen plies from the limit", false,
       "8/8/8/3k4/8/8/8/Q3K3 w - - 85 1", "", false, 1, {}, nullptr, SEARCH_VALUE,
       "win or draw", ": the fifty-move clock leaves the result open"},
      {"lost without distances fifteen plies from the limit", false,
       "8/8/8/3k4/8/8/8/Q3K3 b - - 85 1", "", false, -1, {}, nullptr, SEARCH_VALUE,
       "loss or draw", ": the fifty-move clock leaves the result open"},
      {"one ply from the limit without distances: every move draws", false,
       "8/8/8/3k4/8/8/8/Q3K3 w - - 99 1", "", true, 0, {}, nullptr, DRAW_VALUE, "draw",
       " (win/draw/loss tables alone)"},
      {"without distances two plies from the limit a capture wins for sure", false,
       "8/8/8/3k4/8/K4p2/8/5R2 w - - 98 1", "", true, 1, {"f1f3"}, nullptr, TABLE_WIN, "win",
       " (win/draw/loss tables alone)"},
  };
  // What the tables say with their distances, the clock counted and the game's history
  // not, asked of the Syzygy library before the engine's library loads other tables.
  ASSERT_TRUE(tb_init(SYZYGY_TABLES.c_str()));
  std::vector<int> bests;
  std::vector<std::vector<std::string>> best_moves_of;
  for (const root_case& c : cases) {
    board b;
    board_of(b, c.fen, c.moves);
    root_verdict verdict = syzygy_root_verdict(b);
    std::sort(verdict.moves.begin(), verdict.moves.end());
    best_moves_of.push_back(verdict.moves);
    bests.push_back(verdict.best);
    ASSERT_FALSE(best_moves_of.back().empty()) << c.what;
  }
  for (size_t i = 0; i < std::size(cases); i++) {
    const root_case& c = cases[i];
    SCOPED_TRACE(c.what);
    board b;
    board_of(b, c.fen, c.moves);
    const int best = bests[i];
    const std::vector<std::string>& best_moves = best_moves_of[i];
    std::vector<std::string> expected = c.kept;
    if (c.active && c.result == 1 && expected.empty()) {
      ASSERT_EQ(best, 1);
      expected = best_moves;
      if (c.repeats != nullptr) {
        auto repeat = std::find(expected.begin(), expected.end(), c.repeats);
        ASSERT_NE(repeat, expected.end());
        expected.erase(repeat);
      }
    }
    move_list legal;
    board copy;
    board_clone(copy, b);
    list_legal(legal, copy);
    if (c.shown == SEARCH_VALUE) {
      // The clock decides: counted with the distances, the result is another than the
      // tables give for a fresh clock, or only some of the moves keep it.
      EXPECT_TRUE(best != c.result || best_moves.size() < static_cast<size_t>(legal.count));
    }

    egbb_path((c.distances ? SYZYGY_TABLES : without_distances).c_str());
    std::string report;
    move_list kept = filter(b, report);
    EXPECT_EQ(root_tables.active, c.active);
    EXPECT_EQ(root_tables.open, !c.active);
    EXPECT_EQ(root_tables.result, c.result);
    EXPECT_EQ(root_tables.distances, c.distances);
    if (expected.empty()) expected = move_texts(legal);
    const std::string line = "info string egbb root " + std::string(c.report) + ", " +
                             std::to_string(expected.size()) + " of " +
                             std::to_string(legal.count) + " moves kept" + c.report_end;
    EXPECT_EQ(report.rfind(line, 0), 0u) << report;
    EXPECT_EQ(move_texts(kept), expected);
    EXPECT_EQ(root_tables.kept, kept.count);

    // The score shown for the first kept move, the search's value a big advantage.
    const int searched = c.result < 0 ? -16000 : 16000;
    const int shown = root_tables_shown(root_tables_value(kept.moves[0], searched), 40);
    switch (c.shown) {
      case TABLE_WIN:
        if (c.distances) {
          EXPECT_EQ(shown, ROOT_TABLE_WIN - root_tables.distances_to_zero[0]);
          EXPECT_LE(b.fifty_clock + root_tables.distances_to_zero[0], 100);
        } else {
          EXPECT_EQ(shown, ROOT_TABLE_WIN);
        }
        break;
      case DRAW_VALUE: EXPECT_EQ(shown, 40); break;
      case SEARCH_VALUE: EXPECT_EQ(shown, searched); break;
    }
  }
}

}  // namespace
