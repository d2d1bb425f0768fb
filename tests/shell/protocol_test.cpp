#include "shell/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "ground/options.h"
#include "search/records.h"
#include "search/trans.h"

namespace {

class protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    options_init();
    option_set_select(0);
    search_running = false;
    bestmove_owed = false;
    commands_waiting_clear();
  }
};

// Runs "setoption" on a copy of the line; the handler cuts it up.
void setoption(const std::string& line) {
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  handle_setoption(text.data());
}

TEST_F(protocol, SetoptionStoresTheTextAfterValue) {
  struct setoption_case {
    const char* line;
    const char* option;
    const char* value;
  };
  const setoption_case cases[] = {
      {"setoption name Threads value 4", "Threads", "4"},
      {"setoption name threads value 5", "Threads", "5"},
      {"setoption name Aspiration Depth value 7", "Aspiration Depth", "7"},
      {"setoption name UCI_EngineAbout value  two  blanks ", "UCI_EngineAbout", " two  blanks "},
      {"setoption name BookFile value", "BookFile", "dovaze.bin"},      // no "value "
      {"setoption name BookFile", "BookFile", "dovaze.bin"},            // no value at all
      {"setoption value x.bin name BookFile", "BookFile", "dovaze.bin"},  // wrong order
      {"setoption name Book File value x.bin", "BookFile", "dovaze.bin"},  // unknown name
      {"setoption name BookFile value ", "BookFile", ""},
      {"setoption name Threads value 0", "Threads", "0"},  // out of range: stored as given
      {"setoption name Hash value 100000", "Hash", "100000"},
  };
  for (const setoption_case& c : cases) {
    options_init();
    option_set_select(0);
    setoption(c.line);
    EXPECT_STREQ(option_text(c.option), c.value) << c.line;
  }
}

TEST_F(protocol, HashTakesEffectOnceTheTableExistsAndWeightsWipeIt) {
  setoption("setoption name OwnBook value false");
  setoption("setoption name Hash value 8");
  EXPECT_EQ(trans_entry_count(), 0u);  // before the first initialisation it is only stored
  engine_init_once();
  EXPECT_EQ(trans_entry_count(), trans_entries_for(8) + 3);
  setoption("setoption name Hash value 4");
  EXPECT_EQ(trans_entry_count(), trans_entries_for(4) + 3);
  setoption("setoption name Hash value 2");  // below the range: the table stays
  EXPECT_EQ(trans_entry_count(), trans_entries_for(4) + 3);

  // Stored evaluations depend on the activity weights: changing one empties the table.
  const uint64_t key = 0x9D39247E33776D41ULL;
  trans_probe_result found;
  for (const char* name : {"Piece Activity", "King Safety", "Pawn Activity"}) {
    trans_save(key, 0, 10, 40, 40, 12);
    ASSERT_TRUE(trans_probe(key, false, found)) << name;
    setoption(std::string("setoption name ") + name + " value 90");
    EXPECT_FALSE(trans_probe(key, false, found)) << name;
  }
}

// The button empties the table however it is pressed, and waits for a search like any
// setoption.
TEST_F(protocol, ClearHashEmptiesTheTable) {
  setoption("setoption name OwnBook value false");
  setoption("setoption name Hash value 4");
  engine_init_once();
  const uint64_t key = 0x9D39247E33776D41ULL;
  trans_probe_result found;
  for (const char* line : {"setoption name Clear Hash", "setoption name clear hash value x",
                           "setoption  name Clear Hash value"}) {
    trans_save(key, 0, 10, 40, 40, 12);
    search_running = true;
    handle_command(line);
    EXPECT_TRUE(trans_probe(key, false, found)) << line;
    search_running = false;
    handle_command("isready");
    EXPECT_FALSE(trans_probe(key, false, found)) << line;
    EXPECT_STREQ(option_get("Clear Hash"), "") << line;
  }
}

TEST_F(protocol, HandleCommandTakesTheTextUpToTheFirstLineFeed) {
  handle_command("setoption name Threads value 3\nsetoption name Threads value 9");
  EXPECT_EQ(option_int("Threads"), 3);
  // Dispatch compares exactly: a prefix needs its blank, an equality the whole line.
  handle_command("setoptionname Threads value 7");
  handle_command("Setoption name Threads value 7");
  EXPECT_EQ(option_int("Threads"), 3);
}

TEST_F(protocol, CommandsAreMatchedWhateverTheWhitespaceAroundTheirWords) {
  setoption("setoption name OwnBook value false");
  setoption("setoption name Hash value 4");
  handle_command("\t setoption\tname  Threads   value 5 \t");
  EXPECT_EQ(option_int("Threads"), 5);
  handle_command("setoption name UCI_EngineAbout value  a \t b  ");
  EXPECT_STREQ(option_text("UCI_EngineAbout"), "a \t b");
  for (const char* line : {"isready ", "\tisready", "  isready \t "}) {
    ::testing::internal::CaptureStdout();
    handle_command(line);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "readyok\n") << "[" << line << "]";
  }
}

// "debug perft" would overwrite the search records a held best move is read from: it
// waits, and runs once the engine is idle again, before the next line.
TEST_F(protocol, DebugWaitsWhileABestMoveIsOwedOrASearchRuns) {
  engine_tables_init();
  // The position the protocol loop sets up at start.
  board_from_fen(protocol_board, START_FEN);
  setoption("setoption name OwnBook value false");
  setoption("setoption name Hash value 4");
  search_reset();
  best_lines[0].move = move_make(12, 28);
  for (int state = 0; state < 2; state++) {
    bestmove_owed = state == 0;
    search_running = state == 1;
    ::testing::internal::CaptureStdout();
    handle_command(state == 0 ? "debug perft 1" : "debug perft 2");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << state;
    EXPECT_EQ(best_lines[0].move, move_make(12, 28)) << state;
  }
  bestmove_owed = false;
  search_running = false;
  ::testing::internal::CaptureStdout();
  handle_command("isready");
  std::string out = ::testing::internal::GetCapturedStdout();
  // Both waiting perfts, in the order they came, then the answer to isready.
  size_t first = out.find("info depth 1 ");
  size_t second = out.find("info depth 2 ");
  size_t ready = out.find("readyok");
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, out.find("info depth 1 ", first + 1));
  EXPECT_LT(second, ready);
}

TEST_F(protocol, SetoptionWaitsWhileABestMoveIsOwedOrASearchRuns) {
  bestmove_owed = true;
  handle_command("setoption name Threads value 2");
  bestmove_owed = false;
  search_running = true;
  handle_command("setoption name Threads value 3");
  handle_command("setoption name MultiPV value 4");
  EXPECT_EQ(option_int("Threads"), 1);
  EXPECT_EQ(option_int("MultiPV"), 1);
  search_running = false;
  // The waiting lines run first, in order, then the new one.
  handle_command("setoption name MultiPV value 5");
  EXPECT_EQ(option_int("Threads"), 3);
  EXPECT_EQ(option_int("MultiPV"), 5);
}

TEST_F(protocol, IsreadyAnswersAtAnyTime) {
  setoption("setoption name OwnBook value false");  // the book would report itself
  setoption("setoption name Hash value 4");
  for (bool running : {false, true}) {
    search_running = running;
    ::testing::internal::CaptureStdout();
    handle_command("isready");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "readyok\n");
  }
  search_running = false;
  EXPECT_TRUE(engine_initialised);
}

TEST_F(protocol, SendLineAppendsALineFeedAndKeepsAt4095Characters) {
  ::testing::internal::CaptureStdout();
  send_line("info string %s %d", "value", -7);
  send_line("%s", std::string(5000, 'z').c_str());
  send_line("%s", "");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "info string value -7\n" + std::string(4095, 'z') + "\n\n");
}

TEST_F(protocol, VersionIsTheConstantOrElseTheBuildDate) {
  char text[32];
  version_format("0.1", "Jan  1 2030", text, sizeof text);
  EXPECT_STREQ(text, "0.1");
  version_format("", "Mar  7 2024", text, sizeof text);
  EXPECT_STREQ(text, "07/03/24");
  version_format("", "Dec 31 1999", text, sizeof text);
  EXPECT_STREQ(text, "31/12/99");
  EXPECT_STRNE(version_text(), "");
}

// A sub-command table of the test's own, recording what ran.
std::vector<std::vector<int>> runs;
void record(const int* arguments) { runs.push_back({arguments[0], arguments[1]}); }
void record_none(const int*) { runs.push_back({}); }
const debug_command test_commands[] = {
    {"pair", 2, record},
    {"tick", 0, record_none},
    {nullptr, 0, nullptr},
};

void walk(const std::string& line) {
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  debug_walk(text.data(), test_commands);
}

TEST_F(protocol, DebugWalkerRunsEverySubCommandWithItsNumbers) {
  runs.clear();
  walk("debug pair 3 -4 noise tick  pair +7 12345678901 tick");
  std::vector<std::vector<int>> expected = {{3, -4}, {}, {7, 2147483647}, {}};
  EXPECT_EQ(runs, expected);
  EXPECT_TRUE(engine_initialised);
  runs.clear();
  walk("debug");
  walk("debug PAIR 1 2");  // words are compared exactly
  EXPECT_TRUE(runs.empty());
}

// A number missing or not reading refuses the whole line, sub-commands before it too.
TEST_F(protocol, DebugLineWithABadNumberRunsNothingAndSaysWhy) {
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"debug pair 1", "info string error: debug: pair without its numbers, the command is ignored\n"},
      {"debug tick pair", "info string error: debug: pair without its numbers, the command is ignored\n"},
      {"debug tick pair x 2", "info string error: debug: pair x is not a number, the command is ignored\n"},
      {"debug pair 1 2e3 tick", "info string error: debug: pair 2e3 is not a number, the command is ignored\n"},
      {"debug pair - 1", "info string error: debug: pair - is not a number, the command is ignored\n"},
  };
  for (const auto& c : cases) {
    runs.clear();
    ::testing::internal::CaptureStdout();
    walk(c.line);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.answer) << c.line;
    EXPECT_TRUE(runs.empty()) << c.line;
  }
}

}  // namespace
