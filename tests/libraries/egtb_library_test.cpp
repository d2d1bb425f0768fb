// libegtb.so over Debian's Gaviota tables: loaded the way the engine loads it (a copy
// lies beside this program), its answers compared with Gaviota's own probe.
#include <gtb-probe.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "e2e/engine_process.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "knowledge/probe_men.h"
#include "knowledge/tablebase.h"
#include "libraries/library_boards.h"

namespace {

// Checks the endgame library against answers taken from Gaviota's own probe. The fixture loads the
// library through the engine and also opens a handle of its own, so tests can go through
// egtb_probe or call the entry points directly. Reference answers are gathered first, with Gaviota
// set up and shut down again, and only then is the library pointed at the same tables.
// library_score turns a Gaviota answer into the library's score, and the engine's conversion is
// applied on top where a test goes through the engine.
const char* const ENTRY_POINTS[] = {
    "IDescFindFromCounters", "VTbCloseFiles",      "FTbSetCacheSize",
    "FRegisteredFun",        "PfnIndCalcFun",      "FReadTableToMemory",
    "FMapTableToMemory",     "L_TbtProbeTable",    "IInitializeTb",
};

// The info and plies fields mean something only when found is true; info names the winning colour
// or a draw, and plies counts half-moves to mate.
struct gaviota_answer {
  bool found;
  unsigned info;
  unsigned plies;
};

// Gaviota asked directly, on its own initialisation, about the position as it stands.
std::vector<gaviota_answer> gaviota_probe_all(const std::vector<library_position>& positions) {
  const char** paths = tbpaths_init();
  paths = tbpaths_add(paths, QUORVEL_GAVIOTA_TABLES);
  tb_init(0, tb_CP4, paths);
  tbcache_init(1 << 20, 8);
  std::vector<gaviota_answer> answers;
  for (const library_position& position : positions) {
    unsigned squares[2][6];
    unsigned char pieces[2][6];
    int count[2] = {0, 0};
    for (const library_man& man : position.men) {
      squares[man.colour][count[man.colour]] = static_cast<unsigned>(man.square);
      pieces[man.colour][count[man.colour]++] = static_cast<unsigned char>(tb_PAWN + man.kind_class);
    }
    // Gaviota takes no counts: each colour's lists must end with the no-square and no-piece marks.
    // With three men a colour fills at most two of the six slots, so the marks always fit.
    for (int colour = 0; colour < 2; colour++) {
      squares[colour][count[colour]] = tb_NOSQUARE;
      pieces[colour][count[colour]] = tb_NOPIECE;
    }
    gaviota_answer answer = {false, tb_UNKNOWN, 0};
    unsigned ep = position.ep_square >= 0 ? static_cast<unsigned>(position.ep_square)
                                          : static_cast<unsigned>(tb_NOSQUARE);
    answer.found = tb_probe_hard(static_cast<unsigned>(position.side), ep, tb_NOCASTLE, squares[0],
                                 squares[1], pieces[0], pieces[1], &answer.info, &answer.plies) != 0;
    answers.push_back(answer);
  }
  // Closed before returning so that the library starts on its own initialisation. The path list
  // goes last because tb_init was given it.
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
  return answers;
}

// Gaviota's answer in the library's score convention, from the side to move's view.
int library_score(const gaviota_answer& answer, int side) {
  // Whole moves are counted by halving plies downwards. Mate in one is 1 ply, 0 moves, score
  // 32766; mated now is 0 plies, -32766; mated after two plies is 1 move, -32765.
  if (!answer.found) return EGTB_NO_VALUE;
  if (answer.info == tb_DRAW) return 0;
  bool mover_wins = (answer.info == tb_WMATE) == (side == WHITE);
  int moves = static_cast<int>(answer.plies / 2);
  return mover_wins ? 32766 - moves : moves - 32766;
}

// Every 3-men material, each colour to move, each colour holding the man.
const char* const POSITIONS[] = {
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",     // KRK, White wins
    "8/8/8/4k3/8/8/8/R3K3 b - - 0 1",     // the same, Black to move loses
    "r3k3/8/8/8/4K3/8/8/8 b - - 0 1",     // colours exchanged: Black's rook
    "r3k3/8/8/8/4K3/8/8/8 w - - 0 1",
    "8/8/2k5/8/8/6Q1/8/K7 w - - 0 1",     // KQK
    "8/8/2k5/8/8/6q1/8/K7 b - - 0 1",     // Black's queen
    "k7/8/1K6/8/8/8/7Q/8 w - - 0 1",      // mate in one
    "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1",     // mated
    "k7/8/1Q6/8/8/8/8/K7 b - - 0 1",      // stalemate
    "8/8/8/8/3k4/8/4P3/4K3 w - - 0 1",    // KPK, won
    "8/8/8/8/4k3/8/4P3/4K3 w - - 0 1",    // KPK, drawn
    "4k3/4p3/8/4K3/8/8/8/8 b - - 0 1",    // Black's pawn
    "8/8/8/3K4/8/8/4p3/4k3 w - - 0 1",    // Black's pawn, White to move
    "8/8/8/4k3/8/8/8/2B1K3 w - - 0 1",    // KBK
    "8/8/3n4/4k3/8/8/8/4K3 b - - 0 1",    // KNK, Black's knight
};

class egtb_library : public ::testing::Test {
 protected:
  void SetUp() override {
    options_init();
    option_set_select(0);
    library_tables_init();
    ::testing::internal::CaptureStdout();
    egtb_load_library();
    load_output = ::testing::internal::GetCapturedStdout();
    // A second handle beside the engine's own, which TearDown frees after the engine has let go of
    // its library.
    library = library_load("egtb.dll");
    ASSERT_NE(library, nullptr);
    initialize = reinterpret_cast<egtb_initialize_function>(library_symbol(library, "IInitializeTb"));
    find_table = reinterpret_cast<egtb_find_function>(library_symbol(library, "IDescFindFromCounters"));
    registered = reinterpret_cast<egtb_registered_function>(library_symbol(library, "FRegisteredFun"));
    index_finder = reinterpret_cast<egtb_index_finder>(library_symbol(library, "PfnIndCalcFun"));
    probe_table = reinterpret_cast<egtb_probe_function>(library_symbol(library, "L_TbtProbeTable"));
  }
  void TearDown() override {
    egtb_unload();
    library_free(library);
  }
  // The entry point takes a writable char pointer, so it gets a copy that lives only for the call.
  // The result is 3 for the Debian set and 0 where no tables are found.
  int initialize_with(const std::string& path) {
    std::string copy = path;
    return initialize(copy.data());
  }

  std::string load_output;
  void* library = nullptr;
  egtb_initialize_function initialize = nullptr;
  egtb_find_function find_table = nullptr;
  egtb_registered_function registered = nullptr;
  egtb_index_finder index_finder = nullptr;
  egtb_probe_function probe_table = nullptr;
};

TEST_F(egtb_library, EveryEntryPointIsPresentAndTheEngineLoadsIt) {
  for (const char* name : ENTRY_POINTS) EXPECT_NE(library_symbol(library, name), nullptr) << name;
  // The whole output is compared, so any extra line printed while loading fails the test too.
  EXPECT_EQ(load_output, "info string egtb library loaded\n");
}

TEST_F(egtb_library, ProbesThroughTheEngineAgreeWithGaviota) {
  std::vector<library_position> positions;
  for (const char* fen : POSITIONS) positions.push_back(library_position_of(fen));
  std::vector<gaviota_answer> answers = gaviota_probe_all(positions);

  tb_path(QUORVEL_GAVIOTA_TABLES);
  ASSERT_EQ(egtb_men(), 3);
  egtb_set_cache(2);
  option_assign("EGTB", "true");
  for (size_t i = 0; i < positions.size(); i++) {
    SCOPED_TRACE(POSITIONS[i]);
    ASSERT_TRUE(answers[i].found);  // the Debian set covers every 3-men material
    board b;
    board_from_fen(b, POSITIONS[i]);
    int value = 0;
    ASSERT_TRUE(egtb_probe(b, value));
    // The raw score passes through the engine's own conversion, so this checks the probing and the
    // side to move; the fixed numbers are checked in the next test.
    EXPECT_EQ(value, egtb_score_to_value(library_score(answers[i], positions[i].side)));
  }
  // Each position must count exactly one hit, draws and mated positions included.
  EXPECT_EQ(egtb_hit_count(), static_cast<int64_t>(positions.size()));
}

TEST_F(egtb_library, ScoresCountMovesToMateFromTheSideToMove) {
  tb_path(QUORVEL_GAVIOTA_TABLES);
  option_assign("EGTB", "true");
  struct score_case {
    const char* fen;
    // The library counts moves, the engine's score plies: 32766 becomes 29999, -32766 becomes
    // -30000 and -32765 becomes -29998.
    int value;  // the engine's score
  };
  const score_case cases[] = {
      {"k7/8/1K6/8/8/8/7Q/8 w - - 0 1", 29999},   // mate in one
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", -30000},  // mated now
      {"k7/8/1Q6/8/8/8/8/K7 b - - 0 1", 0},        // stalemate
      {"K7/8/1k6/8/8/8/8/7r w - - 0 1", -29998},   // mated after Kb8 Rh8
  };
  for (const score_case& c : cases) {
    SCOPED_TRACE(c.fen);
    board b;
    board_from_fen(b, c.fen);
    // Starts at 1 so that the stalemate's 0 has to be written by the probe.
    int value = 1;
    ASSERT_TRUE(egtb_probe(b, value));
    EXPECT_EQ(value, c.value);
  }
}

// The en-passant square and the exchanged flag travel in the index: a pawn that has just
// moved two squares, with White's pawn and with Black's (its table turned over).
TEST_F(egtb_library, IndexCarriesTheEnPassantSquareAndTheExchangedFlag) {
  const struct {
    const char* fen;
    // Squares count from a1 = 0, so e3 is 2 * 8 + 4 = 20 and d6 is 5 * 8 + 3 = 43; -1 means none.
    int ep_square;
  } cases[] = {
      {"8/8/8/8/4P3/8/2k5/4K3 b - - 0 1", 20},  // e2-e4: e3
      {"4k3/8/2K5/3p4/8/8/8/8 w - - 0 1", 43},  // d7-d5: d6
      {"4k3/8/2K5/3p4/8/8/8/8 w - - 0 1", -1},
  };
  std::vector<library_position> positions;
  for (const auto& c : cases) {
    positions.push_back(library_position_of(c.fen));
    // The FENs name no en-passant square, so it is set by hand for Gaviota here and passed to the
    // index function below.
    positions.back().ep_square = c.ep_square;
  }
  std::vector<gaviota_answer> answers = gaviota_probe_all(positions);
  ASSERT_EQ(initialize_with(QUORVEL_GAVIOTA_TABLES), 3);
  for (size_t i = 0; i < positions.size(); i++) {
    SCOPED_TRACE(cases[i].fen);
    ASSERT_TRUE(answers[i].found);
    board b;
    board_from_fen(b, cases[i].fen);
    // Both arrays must start at zero: library_lists increments the counters and writes only the
    // slots of men on the board. White's kinds take counters 0 to 4, Black's 5 to 9, and each king
    // sits in slot 15 of its list.
    int lists[2][16] = {};
    int counters[10] = {};
    library_lists(b, counters, lists);
    // The sign carries the orientation: positive for the table as stored, negative for colours
    // exchanged, 0 for no table.
    int table = find_table(counters);
    ASSERT_NE(table, 0);
    int side = positions[i].side;
    int* first = lists[WHITE];
    int* second = lists[BLACK];
    int exchanged = table < 0 ? 1 : 0;
    // With Black's pawn and White to move, the table sees the pawn's owner as its first colour, so
    // the side becomes BLACK and Black's list goes first.
    if (table < 0) {
      table = -table;
      side ^= 1;
      std::swap(first, second);
    }
    // The king is in the count, so more than one black man means Black holds the pawn and the
    // table must be turned over.
    ASSERT_EQ(exchanged, b.piece_count[BLACK] + b.pawn_count[BLACK] > 1 ? 1 : 0);
    ASSERT_NE(registered(table, side), 0);
    egtb_index_function index_of = index_finder(table, side);
    ASSERT_NE(index_of, nullptr);
    // The index function takes 127, not -1, for no en-passant square.
    int ep = cases[i].ep_square >= 0 ? cases[i].ep_square : 127;
    uint64_t index = index_of(first, second, ep, exchanged);
    // The table is asked with the exchanged side, the expected score with the real one. They agree
    // because scores are from the mover's view, which exchanging colours leaves unchanged.
    EXPECT_EQ(probe_table(table, side, index), library_score(answers[i], positions[i].side));
  }
}

TEST_F(egtb_library, MaterialWithoutATableHasNoValue) {
  ASSERT_EQ(initialize_with(QUORVEL_GAVIOTA_TABLES), 3);
  // Index 4 is White's queen and index 8, 5 + 3, is Black's rook.
  const int queen_against_rook[10] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int four_pawns[10] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int bare_kings[10] = {};
  EXPECT_EQ(find_table(const_cast<int*>(queen_against_rook)), 0);
  EXPECT_EQ(find_table(const_cast<int*>(four_pawns)), 0);
  EXPECT_EQ(find_table(const_cast<int*>(bare_kings)), 0);
  // A table number the directory has no file for.
  const int queen[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  int kqk = find_table(const_cast<int*>(queen));
  ASSERT_GT(kqk, 0);
  for (int table = 1; table <= 286; table++) {
    if (table == kqk) continue;
    // Only numbers without a file are checked, since the directory also holds tables for other
    // materials.
    if (registered(table, WHITE) == 0) {
      EXPECT_EQ(probe_table(table, WHITE, 0), EGTB_NO_VALUE);
    }
  }
  // Numbers just outside 1 to 286 must be refused by each function rather than looked up.
  EXPECT_EQ(registered(0, WHITE), 0);
  EXPECT_EQ(registered(287, WHITE), 0);
  EXPECT_EQ(probe_table(287, WHITE, 0), EGTB_NO_VALUE);
  EXPECT_EQ(index_finder(287, WHITE), nullptr);
}

TEST_F(egtb_library, EmptyOrMissingDirectoryHasNoTables) {
  std::string empty = temp_directory_make();
  const int queen[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (const std::string& path : {empty, std::string("/no/such/tables"), std::string("")}) {
    SCOPED_TRACE(path);
    // The real tables are loaded anew in each round, so the next call has to drop them, not merely
    // find nothing.
    ASSERT_EQ(initialize_with(QUORVEL_GAVIOTA_TABLES), 3);
    EXPECT_EQ(initialize_with(path), 0);
    EXPECT_EQ(find_table(const_cast<int*>(queen)), 0);
    EXPECT_EQ(registered(1, WHITE), 0);
    EXPECT_EQ(probe_table(1, WHITE, 0), EGTB_NO_VALUE);
  }
  temp_directory_remove(empty);
  // Through the engine: no men, no probe.
  tb_path("/no/such/tables");
  EXPECT_EQ(egtb_men(), 0);
  option_assign("EGTB", "true");
  board b;
  board_from_fen(b, POSITIONS[0]);
  int value = 0;
  // The option is on and the position is one the real tables answer, so the refusal comes from the
  // missing tables.
  EXPECT_FALSE(egtb_probe(b, value));
}

}  // namespace
