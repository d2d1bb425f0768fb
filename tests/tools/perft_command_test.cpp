/*
 * Checks the perft command against known move counts. Most tests set up protocol_board, capture
 * what perft_run prints and read the node totals from its lines; the last calls perft_count
 * directly on its own board. Both add to search_stats.counters[0].nodes, which counts visited
 * positions, inner ones included, not just leaves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/test_tables.h"
#include "search/records.h"
#include "tools/perft.h"

namespace {

class PerftCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  // The lines perft_run prints for the protocol board.
  static std::vector<std::string> run(int depth) {
    ::testing::internal::CaptureStdout();
    perft_run(depth);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    // Only text ended by a newline becomes a line; an unterminated tail is dropped.
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(out.substr(start, end - start));
    }
    return lines;
  }
  // The nodes field of a perft line.
  static long long nodes_of(const std::string& line) {
    // The search text is seven characters long, so at + 7 is where the number starts; -1 marks a
    // line without the field.
    size_t at = line.find(" nodes ");
    return at == std::string::npos ? -1 : atoll(line.c_str() + at + 7);
  }
};

TEST_F(PerftCommandTest, CountsEveryVisitedPositionCumulatively) {
  board_from_fen(protocol_board, START_FEN);
  board before;
  board_clone(before, protocol_board);
  std::vector<std::string> lines = run(3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("info depth 1 time ", 0), 0u) << lines[0];
  // The total carries over between depths: 1 + 20 = 21, then 21 + 1 + 20 + 400 = 442.
  EXPECT_EQ(nodes_of(lines[0]), 21);
  EXPECT_EQ(nodes_of(lines[1]), 442);
  EXPECT_EQ(nodes_of(lines[2]), 442 + 1 + 20 + 400 + 8902);
  EXPECT_EQ(lines[2].rfind("info depth 3 time ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(" nps "), std::string::npos);
  EXPECT_EQ(search_stats.counters[0].nodes, 442 + 1 + 20 + 400 + 8902);
  EXPECT_EQ(memcmp(&before, &protocol_board, sizeof before), 0);
}

TEST_F(PerftCommandTest, DepthZeroPrintsNothing) {
  board_from_fen(protocol_board, START_FEN);
  EXPECT_TRUE(run(0).empty());
  EXPECT_TRUE(run(-3).empty());
}

TEST_F(PerftCommandTest, MatedAndStalematedPositionsVisitOnlyTheRoot) {
  const char* fens[] = {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "7k/5Q2/8/8/8/8/8/6K1 b - - 0 1"};
  for (const char* fen : fens) {
    board_from_fen(protocol_board, fen);
    std::vector<std::string> lines = run(3);
    ASSERT_EQ(lines.size(), 3u);
    // Each depth adds just the root, giving 1, 2, 3. The second position starts again at 1, so
    // perft_run must clear the count left by the first.
    for (int d = 0; d < 3; d++) EXPECT_EQ(nodes_of(lines[d]), d + 1) << fen;
  }
}

TEST_F(PerftCommandTest, CountMatchesTheLeafCountsOfTheFile) {
  // Visited positions to depth d are the leaves of every depth 0..d.
  board b;
  board_from_fen(b, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const long long leaves[] = {1, 48, 2039, 97862};
  long long total = 0;
  for (int d = 0; d <= 3; d++) {
    total += leaves[d];
    // perft_count adds to the counter, so without this reset depth 1 would give 1 + 49 = 50
    // instead of 49.
    search_stats.counters[0].nodes = 0;
    perft_count(b, d);
    EXPECT_EQ(search_stats.counters[0].nodes, total) << d;
  }
}

}  // namespace
