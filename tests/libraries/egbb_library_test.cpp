// libegbb.so over the project's Syzygy tables: loaded the way the engine loads it (a copy
// lies beside this program), its answers compared with the Syzygy library's own probe.
#include <gtest/gtest.h>
#include <tbprobe.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "e2e/engine_process.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "knowledge/bitbase.h"
#include "libraries/library_boards.h"

namespace {

const std::string SYZYGY_TABLES = std::string(QUORVEL_TEST_DATA) + "/syzygy";

// The answer the library owes for a Syzygy result: the sign of the result for the side
// to move, a result spoilt by the fifty-move rule a draw.
int expected_answer(unsigned wdl) {
  switch (wdl) {
    case TB_WIN: return 1;
    case TB_LOSS: return -1;
    case TB_DRAW:
    case TB_CURSED_WIN:
    case TB_BLESSED_LOSS: return 0;
    default: return EGBB_NO_VALUE;
  }
}

// The Syzygy library asked directly (the engine's probes carry no en-passant square). It
// is the same library the adapter uses, initialised here on the same directory first.
unsigned syzygy_probe(const library_position& position) {
  uint64_t colour[2] = {0, 0};
  uint64_t kinds[6] = {};  // pawns, knights, bishops, rooks, queens, kings
  for (const library_man& man : position.men) {
    colour[man.colour] |= uint64_t{1} << man.square;
    kinds[man.kind_class] |= uint64_t{1} << man.square;
  }
  return tb_probe_wdl(colour[0], colour[1], kinds[5], kinds[4], kinds[3], kinds[2], kinds[1],
                      kinds[0], 0, 0, 0, position.side == WHITE);
}

// 3 to 5 men, both colours to move, either colour the stronger.
const char* const POSITIONS[] = {
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",            // KRvK
    "8/8/8/4k3/8/8/8/R3K3 b - - 0 1",
    "r3k3/8/8/8/4K3/8/8/8 w - - 0 1",            // Black's rook
    "8/8/8/8/4k3/8/4P3/4K3 w - - 0 1",           // KPvK drawn
    "8/8/8/8/3k4/8/4P3/4K3 w - - 0 1",           // KPvK won
    "8/8/8/4k3/8/8/8/2B1K3 w - - 0 1",           // KBvK
    "8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1",          // KRvKP, only Kb3 wins
    "8/8/8/3k4/K7/5p2/8/2R5 b - - 0 1",
    "8/K4k2/8/8/8/2r2N2/8/8 w - - 0 1",          // KNvKR, only Nd4 holds
    "8/8/8/1k6/8/8/5B1r/K7 b - - 0 1",           // KBvKR, Black to move
    "8/8/8/8/2k5/8/1K3BN1/8 w - - 0 1",          // KBNvK
    "4k3/8/8/8/8/8/8/3QKr2 w - - 0 1",           // KQvKR
    "4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1",         // KPvKP
    "3q3R/8/2k5/8/4K3/8/7r/8 w - - 0 1",         // KRvKQR, only Rxd8 wins
    "8/8/1q3R2/8/8/8/K2k4/5r2 b - - 0 1",        // KQRvKR... with Black the stronger
    "8/1k2q3/8/1r6/4R3/8/8/2K5 w - - 0 1",
    "3r4/2K5/8/8/8/5k2/1Q6/3R4 w - - 0 1",       // KQRvKR, White the stronger
    "3r4/2K5/8/8/8/5k2/1Q6/3R4 b - - 0 1",
};

// A pawn that has just moved two squares beside an enemy pawn: the library, told no
// en-passant square, answers as the Syzygy library does without one.
const char* const EN_PASSANT = "8/8/8/8/3pP3/8/8/k1K5 b - e3 0 1";

class egbb_library : public ::testing::Test {
 protected:
  void SetUp() override {
    options_init();
    option_set_select(0);
    library_tables_init();
    ::testing::internal::CaptureStdout();
    egbb_load_library();
    load_output = ::testing::internal::GetCapturedStdout();
    library = library_load("egbb.dll");
    ASSERT_NE(library, nullptr);
    load = reinterpret_cast<egbb_load_function>(library_symbol(library, "load_egbb_5men"));
    probe = reinterpret_cast<egbb_probe_function>(library_symbol(library, "probe_egbb_5men"));
  }
  void TearDown() override {
    egbb_unload();
    library_free(library);
  }
  int load_from(const std::string& path) {
    std::string copy = path;
    return load(copy.data(), 4 << 20, EGBB_LOAD_MODE);
  }
  // The library's answer for a board, its men passed as the engine passes them.
  int probe_board(const char* fen) { return probe_with(probe_arguments(fen)); }
  int probe_with(const std::array<int, 9>& a) {
    return probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  }
  static std::array<int, 9> probe_arguments(const char* fen) {
    library_position position = library_position_of(fen);
    std::array<int, 9> arguments = {position.side};
    int next = 3;
    for (const library_man& man : position.men) {
      if (man.kind_class == MEN_CLASS_KING) {
        arguments[1 + man.colour] = man.square;
      } else {
        arguments[next++] = 6 - man.kind_class + 6 * man.colour;
        arguments[next++] = man.square;
      }
    }
    return arguments;
  }

  std::string load_output;
  void* library = nullptr;
  egbb_load_function load = nullptr;
  egbb_probe_function probe = nullptr;
};

TEST_F(egbb_library, BothEntryPointsArePresentAndTheEngineLoadsIt) {
  EXPECT_NE(load, nullptr);
  EXPECT_NE(probe, nullptr);
  EXPECT_EQ(load_output, "info string egbb library loaded\n");
}

TEST_F(egbb_library, AnswersAgreeWithTheSyzygyLibrary) {
  ASSERT_TRUE(tb_init(SYZYGY_TABLES.c_str()));
  std::vector<int> expected;
  std::vector<const char*> fens(std::begin(POSITIONS), std::end(POSITIONS));
  fens.push_back(EN_PASSANT);
  for (const char* fen : fens) {
    unsigned wdl = syzygy_probe(library_position_of(fen));
    ASSERT_NE(wdl, TB_RESULT_FAILED) << fen;
    expected.push_back(expected_answer(wdl));
  }

  egbb_path(SYZYGY_TABLES.c_str());
  ASSERT_EQ(egbb_men(), 5);
  option_assign("EGBB", "true");
  for (size_t i = 0; i < fens.size(); i++) {
    SCOPED_TRACE(fens[i]);
    EXPECT_EQ(probe_board(fens[i]), expected[i]);
    // Through the engine's bridge.
    board b;
    board_from_fen(b, fens[i]);
    int value = 12345;
    ASSERT_TRUE(egbb_probe(b, value));
    EXPECT_EQ(value, expected[i]);
  }
}

TEST_F(egbb_library, MaterialWithoutATableHasNoValue) {
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  // No KRRvKR file among the project's tables; six men are beyond any.
  EXPECT_EQ(probe_board("4k2r/8/8/8/8/8/8/RR2K3 b - - 0 1"), EGBB_NO_VALUE);
  // Not positions: two men on a square, a pawn on the last rank, a third king.
  EXPECT_EQ(probe(WHITE, 4, 60, 3, 4, 0, 0, 0, 0), EGBB_NO_VALUE);
  EXPECT_EQ(probe(WHITE, 4, 60, 6, 63, 0, 0, 0, 0), EGBB_NO_VALUE);
  EXPECT_EQ(probe(WHITE, 4, 60, 7, 30, 0, 0, 0, 0), EGBB_NO_VALUE);
  EXPECT_EQ(probe(2, 4, 60, 3, 0, 0, 0, 0, 0), EGBB_NO_VALUE);
  EXPECT_EQ(probe(WHITE, 4, 60, 3, 0, 0, 0, 0, 0), 1);  // KRvK after all that
}

TEST_F(egbb_library, EmptyOrMissingDirectoryHasNoTables) {
  std::string empty = temp_directory_make();
  for (const std::string& path : {empty, std::string("/no/such/tables/"), std::string("")}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
    EXPECT_EQ(load_from(path), 0);
    EXPECT_EQ(probe_board(POSITIONS[0]), EGBB_NO_VALUE);
  }
  temp_directory_remove(empty);
}

TEST_F(egbb_library, ConcurrentProbesAgreeWithSerialOnes) {
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  std::vector<std::array<int, 9>> arguments;
  std::vector<int> serial;
  for (const char* fen : POSITIONS) {
    arguments.push_back(probe_arguments(fen));
    serial.push_back(probe_with(arguments.back()));
  }
  // Fresh tables: the threads race to open them.
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  constexpr int THREADS = 4;
  constexpr int ROUNDS = 200;
  std::vector<std::vector<int>> answers(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++) {
    threads.emplace_back([&, t] {
      const int count = static_cast<int>(std::size(POSITIONS));
      for (int round = 0; round < ROUNDS; round++) {
        for (int i = 0; i < count; i++) {
          // Each thread walks the positions from its own starting point.
          answers[t].push_back(probe_with(arguments[(i + t * 5) % count]));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const int count = static_cast<int>(std::size(POSITIONS));
  for (int t = 0; t < THREADS; t++) {
    ASSERT_EQ(answers[t].size(), static_cast<size_t>(ROUNDS * count));
    for (size_t k = 0; k < answers[t].size(); k++) {
      int i = static_cast<int>(k % count);
      ASSERT_EQ(answers[t][k], serial[(i + t * 5) % count]) << "thread " << t << " probe " << k;
    }
  }
}

}  // namespace
