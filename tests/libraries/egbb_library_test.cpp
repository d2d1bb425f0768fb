// libegbb.so over the project's Syzygy tables: loaded the way the engine loads it (a copy
// lies beside this program), its answers compared with the Syzygy library's own probe.
#include <gtest/gtest.h>
#include <tbprobe.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "e2e/engine_process.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "knowledge/bitbase.h"
#include "libraries/library_boards.h"
#include "libraries/syzygy_reference.h"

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

// A pawn that has just moved two squares beside an enemy pawn: the 5-men entry point,
// told no en-passant square, answers as the Syzygy library does without one; the
// engine's probe, which passes the square, as it does with it. Here the capture en
// passant turns a loss into a draw.
const char* const EN_PASSANT = "8/8/8/8/3pP3/8/8/k1K5 b - e3 0 1";

// Positions whose result the capture en passant changes, either side to move.
const char* const EN_PASSANT_MATTERS[] = {
    EN_PASSANT,
    "8/8/8/8/Pp6/8/8/K3k3 b - a3 0 1",
    "k3K3/8/8/pP6/8/8/8/8 w - a6 0 1",
};

// A whole position as probe_egbb_position takes it.
struct position_arguments {
  int side;
  int en_passant;
  int fifty;
  std::vector<int> pieces;
  std::vector<int> squares;
};

position_arguments whole_position(const board& b) {
  library_position position = library_position_of(b);
  position_arguments arguments = {position.side, position.ep_square, b.fifty_clock, {}, {}};
  for (const library_man& man : position.men) {
    arguments.pieces.push_back(6 - man.kind_class + 6 * man.colour);
    arguments.squares.push_back(man.square);
  }
  return arguments;
}

// One move as the root probe answers it.
struct move_answer {
  int move;  // destination + 64 x origin + 4096 x promotion piece
  int result;
  int distance;
  bool operator==(const move_answer&) const = default;
  bool operator<(const move_answer& other) const { return move < other.move; }
};

std::vector<move_answer> sorted(std::vector<move_answer> answers) {
  std::sort(answers.begin(), answers.end());
  return answers;
}

// The library's code of an engine move.
int library_move(int move) {
  int code = move_to64(move) | move_from64(move) << 6;
  if (move_is_promotion(move)) code |= (5 - ((move >> 12) & 3)) << 12;
  return code;
}

// Each legal move's win/draw/loss for the side to move, from the Syzygy library's probe
// of the position the move leaves (a fresh clock).
std::vector<move_answer> child_results(const board& root) {
  std::vector<move_answer> answers;
  move_list legal;
  board b;
  board_clone(b, root);
  list_legal(legal, b);
  for (int i = 0; i < legal.count; i++) {
    undo_state undo;
    make_move(b, legal.moves[i], undo);
    unsigned wdl = syzygy_probe(library_position_of(b), true);
    int result = expected_answer(wdl);
    if (board_is_checkmate(b)) result = -1;  // the tables hold no mated positions
    answers.push_back({library_move(legal.moves[i]), result == EGBB_NO_VALUE ? result : -result, 0});
    unmake_move(b, legal.moves[i], undo);
  }
  return answers;
}

// The Syzygy library's own root probe: every move's result under the fifty-move rule
// and its distance to zeroing.
std::vector<move_answer> syzygy_root(const position_arguments& a) {
  uint64_t colour[2] = {0, 0};
  uint64_t kinds[6] = {};
  for (size_t i = 0; i < a.pieces.size(); i++) {
    int colour_of = a.pieces[i] > 6 ? 1 : 0;
    int kind_class = 6 - (a.pieces[i] - 6 * colour_of);  // pawn 0 ... king 5
    colour[colour_of] |= uint64_t{1} << a.squares[i];
    kinds[kind_class] |= uint64_t{1} << a.squares[i];
  }
  static unsigned results[TB_MAX_MOVES];
  std::vector<move_answer> answers;
  unsigned root = tb_probe_root(colour[0], colour[1], kinds[5], kinds[4], kinds[3], kinds[2],
                                kinds[1], kinds[0], static_cast<unsigned>(a.fifty), 0,
                                a.en_passant > 0 ? static_cast<unsigned>(a.en_passant) : 0,
                                a.side == WHITE, results);
  if (root == TB_RESULT_FAILED) return answers;
  static const int PROMOTIONS[5] = {0, 2, 3, 4, 5};
  for (int i = 0; results[i] != TB_RESULT_FAILED; i++) {
    int move = static_cast<int>(TB_GET_TO(results[i]) | TB_GET_FROM(results[i]) << 6) |
               PROMOTIONS[TB_GET_PROMOTES(results[i])] << 12;
    answers.push_back({move, expected_answer(TB_GET_WDL(results[i])),
                       static_cast<int>(TB_GET_DTZ(results[i]))});
  }
  return answers;
}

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
    position = reinterpret_cast<egbb_position_function>(
        library_symbol(library, "probe_egbb_position"));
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

  // The root probe of the whole-position entry point: its answer and the moves.
  int probe_root(const position_arguments& a, std::vector<move_answer>& answers) {
    int count = -1;
    int moves[256];
    int results[256];
    int distances[256];
    int best = position(a.side, a.en_passant, a.fifty, static_cast<int>(a.pieces.size()),
                        a.pieces.data(), a.squares.data(), &count, moves, results, distances);
    answers.clear();
    for (int i = 0; i < count; i++) answers.push_back({moves[i], results[i], distances[i]});
    return best;
  }
  int probe_whole(const position_arguments& a) {
    return position(a.side, a.en_passant, a.fifty, static_cast<int>(a.pieces.size()),
                    a.pieces.data(), a.squares.data(), nullptr, nullptr, nullptr, nullptr);
  }

  std::string load_output;
  void* library = nullptr;
  egbb_load_function load = nullptr;
  egbb_probe_function probe = nullptr;
  egbb_position_function position = nullptr;
};

TEST_F(egbb_library, BothEntryPointsArePresentAndTheEngineLoadsIt) {
  EXPECT_NE(load, nullptr);
  EXPECT_NE(probe, nullptr);
  EXPECT_NE(position, nullptr);
  EXPECT_EQ(load_output, "info string egbb library loaded\n");
}

TEST_F(egbb_library, AnswersAgreeWithTheSyzygyLibrary) {
  ASSERT_TRUE(tb_init(SYZYGY_TABLES.c_str()));
  std::vector<int> expected;
  std::vector<int> expected_en_passant;
  std::vector<const char*> fens(std::begin(POSITIONS), std::end(POSITIONS));
  fens.insert(fens.end(), std::begin(EN_PASSANT_MATTERS), std::end(EN_PASSANT_MATTERS));
  for (const char* fen : fens) {
    unsigned wdl = syzygy_probe(library_position_of(fen));
    unsigned wdl_en_passant = syzygy_probe(library_position_of(fen), true);
    ASSERT_NE(wdl, TB_RESULT_FAILED) << fen;
    ASSERT_NE(wdl_en_passant, TB_RESULT_FAILED) << fen;
    expected.push_back(expected_answer(wdl));
    expected_en_passant.push_back(expected_answer(wdl_en_passant));
  }

  egbb_path(SYZYGY_TABLES.c_str());
  ASSERT_EQ(egbb_men(), 5);
  option_assign("EGBB", "true");
  for (size_t i = 0; i < fens.size(); i++) {
    SCOPED_TRACE(fens[i]);
    EXPECT_EQ(probe_board(fens[i]), expected[i]);
    // Through the engine's bridge, the en-passant square counted.
    board b;
    board_from_fen(b, fens[i]);
    int value = 12345;
    ASSERT_TRUE(egbb_probe(b, value));
    EXPECT_EQ(value, expected_en_passant[i]);
  }
}

// The search's probe of a position with an en-passant square answers as the
// whole-position entry point does, which counts the capture en passant.
TEST_F(egbb_library, SearchProbeWithAnEnPassantSquareAnswersAsTheWholePosition) {
  egbb_path(SYZYGY_TABLES.c_str());
  option_assign("EGBB", "true");
  for (const char* fen : EN_PASSANT_MATTERS) {
    SCOPED_TRACE(fen);
    board b;
    board_from_fen(b, fen);
    ASSERT_NE(b.ep_target, 0);
    const int whole = probe_whole(whole_position(b));
    ASSERT_NE(whole, EGBB_NO_VALUE);
    // The fixture shows the difference: without the square the answer is another.
    ASSERT_NE(probe_board(fen), whole);
    int value = 12345;
    ASSERT_TRUE(egbb_probe(b, value));
    EXPECT_EQ(value, whole);
    EXPECT_EQ(value, 0);  // the capture en passant draws
  }
}

// The bitbases know nothing of castling: with a right left, the position is not probed;
// the same men without the right are.
TEST_F(egbb_library, APositionWithACastlingRightIsNotProbed) {
  egbb_path(SYZYGY_TABLES.c_str());
  option_assign("EGBB", "true");
  struct castling_case {
    const char* with_right;
    const char* without;
  };
  const castling_case cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K2R b K - 0 1", "4k3/8/8/8/8/8/8/4K2R b - - 0 1"},
      {"r3k3/8/3P4/8/8/8/8/4K3 w q - 0 1", "r3k3/8/3P4/8/8/8/8/4K3 w - - 0 1"},
      {"4k2r/8/8/8/8/8/8/R3K3 b Qk - 0 1", "4k2r/8/8/8/8/8/8/R3K3 b - - 0 1"},
  };
  for (const castling_case& c : cases) {
    SCOPED_TRACE(c.with_right);
    board b;
    board_from_fen(b, c.with_right);
    ASSERT_NE(b.castle_rights, 0);
    int64_t probes = egbb_probe_count();
    int64_t hits = egbb_hit_count();
    int value = 12345;
    EXPECT_FALSE(egbb_probe(b, value));
    EXPECT_EQ(egbb_probe_count(), probes);
    EXPECT_EQ(egbb_hit_count(), hits);
    board_from_fen(b, c.without);
    EXPECT_TRUE(egbb_probe(b, value));
    EXPECT_EQ(egbb_hit_count(), hits + 1);
  }
}

TEST_F(egbb_library, MaterialWithoutATableHasNoValue) {
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  // No KRBvKQ file among the project's tables (and no capture to settle it); six men
  // are beyond any.
  EXPECT_EQ(probe_board("4k2q/8/8/8/8/8/R7/2B1K3 b - - 0 1"), EGBB_NO_VALUE);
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

// The Syzygy library maps a table when a probe first needs it and has no lock of its
// own; the library maps every win/draw/loss table of up to five men in a directory as
// it loads it, so that the 5-men probes that follow, which go without a lock, only read.
TEST_F(egbb_library, LoadingADirectoryMapsEveryTableInIt) {
  std::string copy = temp_directory_make();
  ASSERT_FALSE(copy.empty());
  int files = 0;
  for (const std::filesystem::directory_entry& file :
       std::filesystem::directory_iterator(SYZYGY_TABLES)) {
    std::filesystem::copy_file(file.path(), copy + "/" + file.path().filename().string());
    // "KQRvKR": the men, and the "v" between the sides.
    size_t men = file.path().stem().string().size() - 1;
    if (file.path().extension() == ".rtbw" && men <= 5) files++;
  }
  ASSERT_GT(files, 0);
  auto mapped_from = [&copy] {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
      if (line.find(copy) != std::string::npos) count++;
    }
    return count;
  };
  EXPECT_EQ(mapped_from(), 0);
  ASSERT_EQ(load_from(copy), 1);
  EXPECT_EQ(mapped_from(), files);
  // A probe maps nothing more, and answers.
  EXPECT_EQ(probe_board(POSITIONS[0]), 1);
  EXPECT_EQ(mapped_from(), files);
  temp_directory_remove(copy);
}

TEST_F(egbb_library, ConcurrentProbesAgreeWithSerialOnes) {
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  std::vector<std::array<int, 9>> arguments;
  std::vector<int> serial;
  for (const char* fen : POSITIONS) {
    arguments.push_back(probe_arguments(fen));
    serial.push_back(probe_with(arguments.back()));
  }
  // Tables loaded afresh: the threads probe them at once, without taking turns.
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

// Materials with distance-to-zero tables among the project's: both colours to move, a
// pawn to promote, en passant, a clock near the fifty-move limit.
const char* const ROOT_POSITIONS[] = {
    "8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1",        // KRvKP, only Kb3 wins
    "8/8/8/3k4/K7/5p2/8/2R5 b - - 0 1",
    "8/K4k2/8/8/8/2r2N2/8/8 w - - 0 1",        // KRvKN, Black the stronger
    "8/8/8/1k6/8/8/5B1r/K7 b - - 0 1",         // KRvKB
    "8/2P5/8/8/8/4k3/8/K7 w - - 0 1",          // KPvK, promotions
    "8/8/8/8/3pP3/8/8/k1K5 b - e3 0 1",        // KPvKP, d4xe3 en passant
    "8/8/8/8/2Pp4/8/8/K1k5 b - c3 0 1",        // the same to the other side
    "8/8/8/3k4/8/K4p2/8/5R2 w - - 98 1",       // KRvKP two plies from the limit
    "4k3/8/8/8/8/8/8/R3K3 b - - 0 1",          // KRvK, Black to move
};

TEST_F(egbb_library, RootProbeAnswersEveryMoveAsTheSyzygyLibraryDoes) {
  ASSERT_TRUE(tb_init(SYZYGY_TABLES.c_str()));
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  for (const char* fen : ROOT_POSITIONS) {
    SCOPED_TRACE(fen);
    board b;
    board_from_fen(b, fen);
    position_arguments arguments = whole_position(b);
    std::vector<move_answer> expected = syzygy_root(arguments);
    ASSERT_FALSE(expected.empty());
    std::vector<move_answer> answers;
    int best = probe_root(arguments, answers);
    EXPECT_EQ(sorted(answers), sorted(expected));
    int best_expected = -1;
    for (const move_answer& answer : expected) best_expected = std::max(best_expected, answer.result);
    EXPECT_EQ(best, best_expected);

    // The same moves as the engine's legal moves, and with a fresh clock the result of
    // each is the one the tables give the position it leaves.
    std::vector<move_answer> children = child_results(b);
    ASSERT_EQ(answers.size(), children.size());
    if (b.fifty_clock == 0) {
      for (move_answer& answer : answers) answer.distance = 0;
      EXPECT_EQ(sorted(answers), sorted(children));
    }
    // Without the move arrays: the position's own result, its en-passant square counted.
    EXPECT_EQ(probe_whole(arguments), best_expected);
  }
}

TEST_F(egbb_library, RootProbeCountsTheClockFromThePositionGiven) {
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  // KRvKP: four moves win with a fresh clock; two plies from the limit only Rxf3 does.
  const char* fresh = "8/8/8/3k4/8/K4p2/8/5R2 w - - 0 1";
  const char* late = "8/8/8/3k4/8/K4p2/8/5R2 w - - 98 1";
  std::vector<move_answer> answers;
  auto winners = [&](const char* fen) {
    board b;
    board_from_fen(b, fen);
    EXPECT_EQ(probe_root(whole_position(b), answers), 1);
    std::vector<int> moves;
    for (const move_answer& answer : answers) {
      if (answer.result == 1) moves.push_back(answer.move);
    }
    return moves;
  };
  EXPECT_EQ(winners(fresh).size(), 4u);
  const int capture = 21 | 5 << 6;  // f1f3
  EXPECT_EQ(winners(late), std::vector<int>{capture});
  for (const move_answer& answer : answers) {
    if (answer.move == capture) {
      EXPECT_EQ(answer.distance, 1);
    }
  }
}

TEST_F(egbb_library, WithoutDistanceTablesTheRootProbeFallsBackToWinDrawLoss) {
  ASSERT_TRUE(tb_init(SYZYGY_TABLES.c_str()));
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  // No .rtbz for these materials among the project's tables.
  const char* const fens[] = {
      "4k3/8/8/8/8/8/5r2/R3K2R w - - 0 1",     // KRRvKR
      "4k3/8/8/8/8/8/5r2/R3K2R b - - 0 1",
      "3r4/2K5/8/8/8/5k2/1Q6/3R4 b - - 0 1",   // KQRvKR
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    board b;
    board_from_fen(b, fen);
    std::vector<move_answer> answers;
    int best = probe_root(whole_position(b), answers);
    std::vector<move_answer> children = child_results(b);
    int best_expected = -1;
    for (const move_answer& child : children) best_expected = std::max(best_expected, child.result);
    EXPECT_EQ(best, best_expected);
    for (move_answer& answer : answers) {
      EXPECT_EQ(answer.distance, -1);
      answer.distance = 0;
    }
    EXPECT_EQ(sorted(answers), sorted(children));
  }
}

TEST_F(egbb_library, WholePositionEntryPointRefusesWhatIsNoCoveredPosition) {
  const int pieces[3] = {1, 7, 3};
  const int squares[3] = {4, 60, 0};
  int count = -1;
  int moves[256], results[256], distances[256];
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  // The number of men of the largest table.
  EXPECT_EQ(position(0, -1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 5);
  EXPECT_EQ(position(0, -1, 0, 3, pieces, squares, &count, moves, results, distances), 1);
  EXPECT_EQ(count, 10 + 5);  // the rook's and the king's moves (castling is never asked)
  struct bad_case {
    const char* what;
    int side;
    std::vector<int> pieces;
    std::vector<int> squares;
  };
  const bad_case cases[] = {
      {"no black king", 0, {1, 3}, {4, 0}},
      {"two white kings", 0, {1, 1, 7}, {4, 5, 60}},
      {"two men on a square", 0, {1, 7, 3}, {4, 60, 4}},
      {"a pawn on the last rank", 0, {1, 7, 6}, {4, 60, 63}},
      {"no such piece", 0, {1, 7, 13}, {4, 60, 0}},
      {"no such side", 2, {1, 7, 3}, {4, 60, 0}},
      {"no such square", 0, {1, 7, 3}, {4, 60, 64}},
      {"six men", 0, {1, 7, 3, 3, 9, 9}, {4, 60, 0, 7, 56, 63}},
      {"Black mated", 1, {1, 7, 3}, {46, 63, 56}},
      {"Black stalemated", 1, {1, 7, 3}, {58, 56, 55}},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(position(c.side, -1, 0, static_cast<int>(c.pieces.size()), c.pieces.data(),
                       c.squares.data(), &count, moves, results, distances),
              EGBB_NO_VALUE);
    EXPECT_EQ(count, 0);
  }
}

// What no legal game reaches, the Syzygy library takes for granted and stops the process
// on: the entry points answer "no position" instead, through every form. Each case
// beside it a legal position of the same men, which is answered.
TEST_F(egbb_library, PositionsNoGameReachesAreAnsweredAsNoPosition) {
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  struct illegal_case {
    const char* what;
    int side;
    int en_passant;
    std::vector<int> pieces;  // kings included; the 5-men form takes them apart
    std::vector<int> squares;
    int legal_side;  // the same men with this side to move, or this en-passant square
    int legal_en_passant;
  };
  // a1 = 0 ... h8 = 63; white king 1, black king 7, rook 3/9, knight 5, pawn 6/12.
  const illegal_case cases[] = {
      {"kings touching, White to move", 0, -1, {1, 7, 3}, {4, 12, 0}, -2, -1},
      {"kings touching, Black to move", 1, -1, {1, 7, 9}, {27, 36, 63}, -2, -1},
      {"Black in check by a rook, White to move", 0, -1, {1, 7, 3}, {4, 60, 56}, 1, -1},
      {"White in check by a black rook, Black to move", 1, -1, {1, 7, 9}, {4, 60, 0}, 0, -1},
      {"Black in check by a pawn, White to move", 0, -1, {1, 7, 6}, {4, 60, 51}, 1, -1},
      {"White in check by a knight, Black to move", 1, -1, {1, 7, 11}, {4, 60, 21}, 0, -1},
      {"en passant on the wrong rank", 1, 24, {1, 7, 6, 12}, {0, 4, 24, 25}, 1, 16},
      {"en passant without the pawn that passed", 1, 17, {1, 7, 6, 12}, {0, 4, 24, 25}, 1, 16},
      {"en passant behind a pawn of the side to move", 0, 41, {1, 7, 6, 12}, {60, 56, 33, 32},
       0, 40},
      {"en passant on an occupied square", 1, 16, {1, 7, 6, 12}, {7, 16, 24, 25}, 1, -1},
      {"en passant with the square passed from taken", 1, 16, {1, 7, 6, 12}, {8, 4, 24, 25}, 1,
       -1},
      {"en passant off the board", 1, 64, {1, 7, 6, 12}, {0, 4, 24, 25}, 1, 16},
      {"en passant below -1", 1, -2, {1, 7, 6, 12}, {0, 4, 24, 25}, 1, 16},
  };
  for (const illegal_case& c : cases) {
    SCOPED_TRACE(c.what);
    const int men = static_cast<int>(c.pieces.size());
    int count = -1;
    int moves[256], results[256], distances[256];
    EXPECT_EQ(position(c.side, c.en_passant, 0, men, c.pieces.data(), c.squares.data(), nullptr,
                       nullptr, nullptr, nullptr),
              EGBB_NO_VALUE);
    EXPECT_EQ(position(c.side, c.en_passant, 0, men, c.pieces.data(), c.squares.data(), &count,
                       moves, results, distances),
              EGBB_NO_VALUE);
    EXPECT_EQ(count, 0);
    if (c.en_passant == -1) {
      // The 5-men form: kings first, then up to three pieces.
      std::array<int, 9> arguments = {c.side, c.squares[0], c.squares[1]};
      for (int i = 2; i < men; i++) {
        arguments[2 * i - 1] = c.pieces[i];
        arguments[2 * i] = c.squares[i];
      }
      EXPECT_EQ(probe_with(arguments), EGBB_NO_VALUE);
    }
    if (c.legal_side != -2) {
      const int side = c.en_passant == -1 ? c.legal_side : c.side;
      EXPECT_NE(position(side, c.legal_en_passant, 0, men, c.pieces.data(), c.squares.data(),
                         nullptr, nullptr, nullptr, nullptr),
                EGBB_NO_VALUE);
    }
  }
}

// The clock is read as given, held to 0..101: it never wraps around in the Syzygy
// library's one byte. KRvKP with White to move: four moves win on a fresh clock, only
// the capture Rxf3 two plies before the limit, none once the limit is reached.
TEST_F(egbb_library, RootProbeReadsAnyClockWithoutWrapping) {
  ASSERT_EQ(load_from(SYZYGY_TABLES), 1);
  board b;
  board_from_fen(b, "8/8/8/3k4/8/K4p2/8/5R2 w - - 0 1");
  position_arguments arguments = whole_position(b);
  struct clock_case {
    int fifty;
    int best;
    size_t winners;
  };
  const clock_case cases[] = {
      {-5, 1, 4},  {0, 1, 4},    {98, 1, 1},   {99, 1, 1},   {100, 0, 0},
      {101, 0, 0}, {255, 0, 0},  {256, 0, 0},  {354, 0, 0},  // 354 wraps to 98
      {1000, 0, 0}, {INT_MAX, 0, 0}, {INT_MIN, 1, 4},
  };
  std::vector<move_answer> at_101;
  arguments.fifty = 101;
  ASSERT_EQ(probe_root(arguments, at_101), 0);
  for (const clock_case& c : cases) {
    SCOPED_TRACE(c.fifty);
    arguments.fifty = c.fifty;
    std::vector<move_answer> answers;
    EXPECT_EQ(probe_root(arguments, answers), c.best);
    size_t winners = 0;
    for (const move_answer& answer : answers) winners += answer.result == 1 ? 1 : 0;
    EXPECT_EQ(winners, c.winners);
    if (c.fifty > 101) {
      EXPECT_EQ(sorted(answers), sorted(at_101));
    }
    // Without the move arrays the clock plays no part.
    EXPECT_EQ(probe_whole(arguments), 1);
  }
}

// The engine's root probe: every legal move answered, none when the position has a
// castling right.
TEST_F(egbb_library, BridgeProbesTheRootUnlessACastlingRightRemains) {
  egbb_path(SYZYGY_TABLES.c_str());
  option_assign("EGBB", "true");
  EXPECT_EQ(egbb_table_men(), 5);
  board b;
  board_from_fen(b, "8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1");
  move_list legal;
  list_legal(legal, b);
  static egbb_root_answer answer;
  ASSERT_TRUE(egbb_probe_root(b, legal, answer));
  EXPECT_EQ(answer.result, 1);
  EXPECT_TRUE(answer.distances);
  int winners = 0;
  for (int i = 0; i < legal.count; i++) {
    if (answer.results[i] == 1) {
      winners++;
      EXPECT_EQ(legal.moves[i], move_parse("a4b3", b));
    }
  }
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(egbb_hit_count(), 1);

  board_from_fen(b, "4k3/8/8/8/8/8/5r2/R3K2R w K - 0 1");
  list_legal(legal, b);
  int64_t probes = egbb_probe_count();
  EXPECT_FALSE(egbb_probe_root(b, legal, answer));
  EXPECT_EQ(egbb_probe_count(), probes);
  option_assign("EGBB", "false");
  board_from_fen(b, "8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1");
  list_legal(legal, b);
  EXPECT_FALSE(egbb_probe_root(b, legal, answer));
}

}  // namespace
