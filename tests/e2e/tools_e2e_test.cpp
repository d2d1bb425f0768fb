// "debug bench", "debug match" and `quorvel bench` through the engine binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/engine_test.h"

namespace {

// Handed to each single read in bench() and to the one wait for the command line run; the other
// waits name no limit of their own.
constexpr double BENCH_TIMEOUT = 300.0;  // a slow, busy machine

class tools_e2e : public engine_test {
 protected:
  // Starts the engine, skips its start-up lines, sets the options and initialises it.
  void start(const std::vector<std::string>& setoptions) {
    ASSERT_TRUE(engine_start(engine, directory));
    for (const std::string& line : setoptions) ASSERT_TRUE(engine_send(engine, line));
    ASSERT_TRUE(engine_send(engine, "isready"));
    // Reading up to readyok uses up all earlier output, so the next line a test reads belongs to
    // its own command.
    ASSERT_TRUE(engine_wait_for(engine, "readyok"));
  }
  // The lines of "debug bench N", from the empty line before its header to its node total.
  std::vector<std::string> bench(int depth) {
    std::vector<std::string> lines;
    // EXPECT, because a googletest ASSERT returns without a value and cannot stand in a function
    // that returns a vector.
    EXPECT_TRUE(engine_send(engine, "debug bench " + std::to_string(depth)));
    std::string line;
    // A failed read ends the loop too; the list then lacks its total line.
    while (engine_read_line(engine, line, BENCH_TIMEOUT)) {
      lines.push_back(line);
      if (line.rfind("Total nodes ", 0) == 0) break;
    }
    return lines;
  }
};

TEST_F(tools_e2e, DebugBenchPrintsOnlyItsReportAndKeepsThePosition) {
  start({"setoption name Hash value 16"});
  ASSERT_TRUE(engine_send(engine, "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
  std::vector<std::string> lines = bench(1);
  // 22 lines: three of header (0 to 2), sixteen positions (3 to 18), an empty one (19), the
  // overall time (20) and the node total (21).
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "*** Benchmark result ***");
  EXPECT_EQ(lines[2], "");
  for (int i = 0; i < 16; i++) {
    // rfind with position 0 asks whether the line begins with the text. The rest holds a time,
    // which changes from run to run.
    EXPECT_EQ(lines[3 + i].rfind("Fen<" + std::to_string(i + 1) + "> depth 1 time ", 0), 0u)
        << lines[3 + i];
  }
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20].rfind("Overall time ", 0), 0u) << lines[20];
  // The position set before is still there: 48 moves from it.
  ASSERT_TRUE(engine_send(engine, "debug perft 1"));
  std::string line;
  // Read directly, not searched for: a stray line printed after the node total would land here and
  // fail the test.
  ASSERT_TRUE(engine_read_line(engine, line));
  EXPECT_NE(line.find(" nodes 49 "), std::string::npos) << line;
  ASSERT_TRUE(engine_send(engine, "quit"));
  EXPECT_EQ(engine_wait_exit(engine), 0);
}

TEST_F(tools_e2e, NodeTotalIsTheSameOnEveryRunAndOnTheCommandLine) {
  start({"setoption name Hash value 16"});
  // The last line is the one that ended bench(). The second run follows in the same process, so
  // what the first one left behind must not change the total.
  std::string first = bench(5).back();
  std::string second = bench(5).back();
  ASSERT_EQ(first.rfind("Total nodes ", 0), 0u) << first;
  EXPECT_EQ(second, first);
  // "Total nodes " is 12 characters long, so only the number is left.
  std::string nodes = first.substr(12);

  engine_process command_line;
  ASSERT_TRUE(engine_start(command_line, directory, "", {"bench", "5"}));
  // With its input closed at once, the process has to finish from its arguments alone.
  engine_close_input(command_line);
  EXPECT_EQ(engine_wait_exit(command_line, BENCH_TIMEOUT), 0);
  ASSERT_GE(command_line.lines.size(), 2u);
  EXPECT_EQ(command_line.lines[command_line.lines.size() - 2], first);
  const std::string& last = command_line.lines.back();
  // After "Total nodes 5000" the last line must begin with "5000 nodes " and end in " nps"; the
  // speed between them is left open.
  EXPECT_EQ(last.rfind(nodes + " nodes ", 0), 0u) << last;
  EXPECT_EQ(last.substr(last.size() - 4), " nps") << last;
  EXPECT_EQ(command_line.errors, "");
}

TEST_F(tools_e2e, DebugMatchShowsTheOptionsInWhichTheSetsDiffer) {
  start({"setoption name Hash value 4", "setoption name Contempt Factor value 10"});
  ASSERT_TRUE(engine_send(engine, "debug match 1 0 0 0"));
  std::string line;
  ASSERT_TRUE(engine_wait_for(engine, "EngineDefault ", &line));
  EXPECT_EQ(line, "EngineDefault [var = Hash val = 4]");
  // EngineDefault shows the values sent by start(), 4 and 10. The lines are read one after
  // another, so a further differing option would fail here.
  const char* expected[] = {
      "EngineTest    [var = Hash val = 1024]",
      "EngineDefault [var = Contempt Factor val = 10]",
      "EngineTest    [var = Contempt Factor val = 0]",
      "Running game 0 of 94 (win = 0 draw = 0)",
  };
  for (const char* text : expected) {
    ASSERT_TRUE(engine_read_line(engine, line));
    EXPECT_EQ(line, text);
  }
  // The whole match is played by the unit tests; the engine is stopped here.
}

TEST_F(tools_e2e, BenchOrMatchWithoutItsNumbersIsRefusedAndTheEngineGoesOn) {
  const char* lines[] = {"debug bench", "debug match 2 0 0"};
  // Started without start(), so both bad commands arrive before the first "isready".
  ASSERT_TRUE(engine_start(engine, directory));
  for (const char* text : lines) {
    ASSERT_TRUE(engine_send(engine, text));
    std::string line;
    ASSERT_TRUE(engine_wait_for(engine, "info string error: debug: ", &line)) << text;
  }
  ASSERT_TRUE(engine_send(engine, "isready"));
  ASSERT_TRUE(engine_wait_for(engine, "readyok"));
  ASSERT_TRUE(engine_send(engine, "quit"));
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(engine.errors, "");
}

}  // namespace
