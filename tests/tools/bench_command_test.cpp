#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/records.h"
#include "shell/protocol.h"
#include "tools/bench.h"
#include "tools/bench_positions.h"
#include "tools/tools_fixture.h"

namespace {

class bench_command : public tools_test {
 protected:
  static std::vector<std::string> run(int depth) {
    return output_lines(captured_output([depth] { bench_run(depth); }));
  }
  // A result line without its time and speed, which vary from run to run.
  static std::string without_timing(const std::string& line) {
    static const std::regex TIMING(" time [0-9.]+s speed [0-9]+ nps");
    return std::regex_replace(line, TIMING, "");
  }
};

TEST_F(bench_command, ReportsEveryPositionOnlyAfterTheLastSearch) {
  board_from_fen(protocol_board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  board before;
  board_clone(before, protocol_board);
  std::vector<std::string> lines = run(1);

  // Header, sixteen results, an empty line, the summary and the node total: nothing
  // of the searches themselves.
  ASSERT_EQ(lines.size(), 3u + BENCH_POSITION_COUNT + 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "*** Benchmark result ***");
  EXPECT_EQ(lines[2], "");
  for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
    const std::regex RESULT("Fen<" + std::to_string(i + 1) +
                            "> depth 1 time [0-9]+\\.[0-9]{2}s speed [0-9]+ nps score -?[0-9]+ "
                            "move ([a-h][1-8]){2}[nbrq]? pv ([a-h][1-8]){2}[nbrq]?( [a-h1-8nbrq]+)*");
    EXPECT_TRUE(std::regex_match(lines[3 + i], RESULT)) << lines[3 + i];
  }
  EXPECT_EQ(lines[19], "");
  EXPECT_TRUE(std::regex_match(lines[20], std::regex("Overall time [0-9]+\\.[0-9]{2}s speed [0-9]+ nps")))
      << lines[20];
  EXPECT_EQ(lines[21], "Total nodes " + std::to_string(bench_total_nodes()));
  EXPECT_GT(bench_total_nodes(), 0);

  // The protocol board is untouched and the search output is on again.
  EXPECT_EQ(memcmp(&before, &protocol_board, sizeof before), 0);
  EXPECT_TRUE(show_output);
}

TEST_F(bench_command, SameResultsAndNodesOnEveryRun) {
  std::vector<std::string> first = run(4);
  int64_t first_total = bench_total_nodes();
  std::vector<std::string> second = run(4);
  EXPECT_EQ(bench_total_nodes(), first_total);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); i++) {
    if (first[i].rfind("Overall", 0) == 0) continue;
    EXPECT_EQ(without_timing(first[i]), without_timing(second[i]));
  }
}

TEST_F(bench_command, EachPositionStartsFromClearedCaches) {
  // A position searched on its own, after another position has filled every table,
  // gives what it gave inside the benchmark.
  run(4);
  const int positions[] = {1, 9, 15};
  search_result found;
  for (int i : positions) {
    bench_search_position(bench_positions[(i + 5) % BENCH_POSITION_COUNT], 4, found);
    bench_search_position(bench_positions[i], 4, found);
    EXPECT_EQ(found.nodes, bench_results[i].search_nodes) << i;
    EXPECT_EQ(found.move, bench_results[i].line.move) << i;
    EXPECT_EQ(found.value, bench_results[i].line.value) << i;
  }
}

TEST(debug_command, BenchAndMatchWithoutTheirNumbersAreRefused) {
  const char* lines[] = {"debug bench", "debug match 1 2 3", "debug match"};
  for (const char* line : lines) {
    std::string text = line;
    ::testing::internal::CaptureStdout();
    parse_debug(text.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("info string error: debug: ", 0), 0u) << line;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // one line, and nothing ran
  }
}

}  // namespace
