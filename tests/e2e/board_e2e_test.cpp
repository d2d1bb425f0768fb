// "position" and "debug perft" through the engine binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/engine_process.h"

namespace {

// Each test here talks to a fresh engine process in its own directory, sending it command lines
// and comparing the node totals it reports. SetUp has to take the three startup lines first, and
// perft() then counts from whatever position the engine was last given. TearDown kills the engine
// before removing the directory it runs in; after a normal "quit" the kill only closes the pipes.
class board_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = temp_directory_make();
    ASSERT_FALSE(directory.empty());
    ASSERT_TRUE(engine_start(engine, directory));
    for (int i = 0; i < 3; i++) {  // banner and the two library lines
      std::string line;
      ASSERT_TRUE(engine_read_line(engine, line));
    }
  }
  void TearDown() override {
    engine_kill(engine);
    temp_directory_remove(directory);
  }
  // The nodes of each line of "debug perft N".
  std::vector<long long> perft(int depth) {
    std::vector<long long> nodes;
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a method returning a
    // vector cannot do.
    EXPECT_TRUE(engine_send(engine, "debug perft " + std::to_string(depth)));
    for (int d = 1; d <= depth; d++) {
      std::string line;
      // The blank after the number keeps depth 1 from matching a line for depth 10.
      EXPECT_TRUE(engine_wait_for(engine, "info depth " + std::to_string(d) + " ", &line));
      size_t at = line.find(" nodes ");
      nodes.push_back(at == std::string::npos ? -1 : atoll(line.c_str() + at + 7));
    }
    return nodes;
  }
  std::string directory;
  engine_process engine;
};

TEST_F(board_e2e, PerftFromTheStartPosition) {
  // Totals run on over the depths and count each tree's root: 1 + 20 = 21, then 21 + (1 + 20 +
  // 400) = 442, then 442 + 421 + 8902 = 9765.
  EXPECT_EQ(perft(3), (std::vector<long long>{21, 442, 442 + 421 + 8902}));
  ASSERT_TRUE(engine_send(engine, "quit"));
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(engine.errors, "");
}

TEST_F(board_e2e, PositionWithFenAndMoves) {
  ASSERT_TRUE(engine_send(engine, "position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8q"));
  // The new queen checks along the eighth rank: the king has d7, e7 and f7.
  EXPECT_EQ(perft(1), (std::vector<long long>{4}));
  ASSERT_TRUE(engine_send(engine, "position startpos moves e2e4"));
  EXPECT_EQ(perft(1), (std::vector<long long>{21}));
}

TEST_F(board_e2e, BadMoveIsReportedAndTheRestIgnored) {
  // d2d4 would be legal here, so the count also shows that nothing after the bad move is played.
  ASSERT_TRUE(engine_send(engine, "position startpos moves e2e4 e7e5 e1e3 d2d4"));
  std::string line;
  ASSERT_TRUE(engine_wait_for(engine, "info string illegal move", &line));
  EXPECT_EQ(line, "info string illegal move e1e3, the moves from it on are ignored");
  // White to move after e2e4 e7e5: 29 moves.
  EXPECT_EQ(perft(1), (std::vector<long long>{30}));
  ASSERT_TRUE(engine_send(engine, "position startpos moves e2e4 junk"));
  ASSERT_TRUE(engine_wait_for(engine, "info string illegal move", &line));
  EXPECT_EQ(line, "info string illegal move junk, the moves from it on are ignored");
  EXPECT_EQ(perft(1), (std::vector<long long>{21}));
}

TEST_F(board_e2e, VeryLongGame) {
  std::string line = "position startpos moves";
  const char* shuffle[] = {" b1c3", " b8c6", " c3b1", " c6b8"};
  // 10000 is a multiple of four, so the knights end at home and the start position's counts apply.
  for (int i = 0; i < 10000; i++) line += shuffle[i % 4];
  ASSERT_TRUE(engine_send(engine, line));
  EXPECT_EQ(perft(2), (std::vector<long long>{21, 442}));
  ASSERT_TRUE(engine_send(engine, "quit"));
  EXPECT_EQ(engine_wait_exit(engine), 0);
}

}  // namespace
