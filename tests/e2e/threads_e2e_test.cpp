// Searches with several threads as an interface drives them: "stop", "ponderhit",
// "quit" and the end of input in the middle of a search, and many short searches in
// a row, also with more threads than the processors the engine may use.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/legality.h"
#include "board/move.h"
#include "e2e/engine_test.h"
#include "processor_pin.h"
#include "shell/protocol.h"
#include "tools/bench_positions.h"

namespace {

class threads_e2e : public engine_test {
 protected:
  void SetUp() override {
    static bool tables = false;
    if (!tables) {
      tables = true;
      engine_tables_init();
    }
    engine_test::SetUp();
  }

  void start(const char* thread_count) { start(engine, thread_count); }
  void start(engine_process& e, const char* thread_count) {
    ASSERT_TRUE(engine_start(e, directory));
    send(e, "uci");
    ASSERT_TRUE(engine_wait_for(e, "uciok"));
    send(e, "setoption name OwnBook value false");
    send(e, "setoption name Hash value 16");
    send(e, std::string("setoption name Threads value ") + thread_count);
    send(e, "isready");
    ASSERT_TRUE(engine_wait_for(e, "readyok"));
  }
  void send(const std::string& line) { send(engine, line); }
  void send(engine_process& e, const std::string& line) { ASSERT_TRUE(engine_send(e, line)); }

  // The move of the next "bestmove" line, checked to be legal in the position.
  void expect_legal_bestmove(const char* fen) {
    std::string line;
    ASSERT_TRUE(engine_wait_for(engine, "bestmove", &line)) << fen;
    board b;
    board_from_fen(b, fen);
    move_list legal;
    list_legal(legal, b);
    std::string move = line.substr(9, line.find(' ', 9) - 9);
    EXPECT_TRUE(list_contains(legal, move_parse(move.c_str(), b))) << fen << ": " << line;
  }
};

TEST_F(threads_e2e, StopPonderhitAndIsreadyDuringAFourThreadSearch) {
  start("4");
  const char* fen = bench_positions[2];
  send(std::string("position fen ") + fen);
  send("go infinite");
  std::string line;
  ASSERT_TRUE(engine_wait_for(engine, "info depth 6"));
  send("isready");
  ASSERT_TRUE(engine_wait_for(engine, "readyok", &line));
  send("stop");
  expect_legal_bestmove(fen);

  send(std::string("position fen ") + fen);
  send("go ponder wtime 2000 btime 2000");
  ASSERT_TRUE(engine_wait_for(engine, "info depth 5"));
  send("ponderhit");
  expect_legal_bestmove(fen);

  // The helpers went back to sleep: a later search with one thread answers too.
  send("setoption name Threads value 1");
  send(std::string("position fen ") + fen);
  send("go depth 6");
  expect_legal_bestmove(fen);
  send("quit");
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(engine.errors, "");
}

TEST_F(threads_e2e, QuitOrEndOfInputDuringAFourThreadSearchEndsTheProcess) {
  for (bool quit : {true, false}) {
    engine_process e;
    start(e, "4");
    send(e, std::string("position fen ") + bench_positions[5]);
    send(e, "go infinite");
    ASSERT_TRUE(engine_wait_for(e, "info depth 7"));
    if (quit) {
      send(e, "quit");
    } else {
      engine_close_input(e);
    }
    EXPECT_EQ(engine_wait_exit(e), 0) << (quit ? "quit" : "end of input");
    EXPECT_EQ(e.errors, "");
  }
}

TEST_F(threads_e2e, TwoHundredShortSearchesInARowWithTwoThreads) {
  start("2");
  for (int i = 0; i < 200; i++) {
    const char* fen = bench_positions[i % BENCH_POSITION_COUNT];
    send(std::string("position fen ") + fen);
    send("go depth 5");
    expect_legal_bestmove(fen);
    if (HasFailure()) break;
  }
  send("quit");
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(engine.errors, "");
}

// An engine pinned to one processor (as test farms pin engines) with four threads:
// its idle threads block and must be woken for every split, for "stop" and for the
// end of each search. A lost wake-up shows as a search that never answers.
TEST_F(threads_e2e, FourThreadsPinnedToOneProcessorAnswerEverySearch) {
  {
    processor_pin pin;
    ASSERT_TRUE(pin.pinned);
    start("4");  // the engine inherits the pin of the thread that starts it
  }
  if (HasFatalFailure()) return;

  for (int i = 0; i < 3 * BENCH_POSITION_COUNT; i++) {
    const char* fen = bench_positions[i % BENCH_POSITION_COUNT];
    send(std::string("position fen ") + fen);
    send(i % 3 == 2 ? "go movetime 50" : "go depth 7");
    expect_legal_bestmove(fen);
    if (HasFailure()) break;
  }
  const char* fen = bench_positions[7];
  send(std::string("position fen ") + fen);
  send("go infinite");
  ASSERT_TRUE(engine_wait_for(engine, "info depth 8"));
  send("stop");
  expect_legal_bestmove(fen);
  send("quit");
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(engine.errors, "");
}

}  // namespace
