/*
 * Checks what the search prints and when it decides to stop: the result lines with their sorting
 * and text, the periodic, depth and current-move lines, and the polling rules for depth, nodes and
 * time. The tests fill the global search records by hand instead of running a search, freeze the
 * clock at a chosen second, call one report or poll function and compare the captured output or
 * the control flags. Since those records are global, each test starts from a reset, and the
 * table-driven poll tests reset again for each case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move.h"
#include "board/squares.h"
#include "board/values.h"
#include "ground/options.h"
#include "search/records.h"

namespace {

// Squares count from a1 = 0 along the ranks, rank * 8 + file: e2 is 1 * 8 + 4 = 12 and e4 is 3 * 8
// + 4 = 28.
const int E2E4 = move_make(12, 28);
const int E7E5 = move_make(52, 36);
const int G1F3 = move_make(6, 21);
const int D2D4 = move_make(11, 27);

class ReportTest : public ::testing::Test {
 protected:
  // search_set_output() has to come before search_reset(), because the reset copies the output
  // switch into poll_input and the show flags. poll_input is cleared last for the same reason: an
  // earlier write would be overwritten.
  void SetUp() override {
    options_init();
    option_set_select(0);
    squares_init();
    pieces_init();
    search_set_output(true);
    search_reset();
    poll_input = false;  // the tests feed no input
  }

  // A search whose clock stands still at `seconds`.
  static void set_elapsed(double seconds) {
    search_stats.search_timer.running = false;
    search_stats.search_timer.elapsed_wall = seconds;
  }

  // The bound is 1 for an upper bound, 2 for a lower bound and 3 for an exact value. The node
  // count 1000 + index tells the lines apart in the output, and the time of 1.5 seconds prints as
  // 1500. NO_MOVE ends the PV.
  static void set_line(int index, int move, int value, int bound, int depth) {
    best_line& line = best_lines[index];
    line.move = move;
    line.value = value;
    line.bound = bound;
    line.depth = depth;
    line.nodes = 1000 + index;
    line.time = 1.5;
    line.pv[0] = static_cast<uint16_t>(move);
    line.pv[1] = static_cast<uint16_t>(E7E5);
    line.pv[2] = NO_MOVE;
  }

  static std::string report_lines() {
    testing::internal::CaptureStdout();
    search_report_lines();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ReportTest, ResetClearsLinesAndCopiesOutputSwitch) {
  set_line(0, E2E4, 40, 3, 5);
  set_line(255, G1F3, 40, 3, 5);
  search_stats.counters[3].nodes = 77;
  search_set_output(false);
  search_reset();
  EXPECT_EQ(best_lines[0].move, NO_MOVE);
  EXPECT_EQ(best_lines[0].value, SCORE_NONE);
  EXPECT_EQ(best_lines[255].bound, 0);
  EXPECT_EQ(best_lines[255].pv[0], NO_MOVE);
  EXPECT_EQ(search_total_nodes(), 0);
  EXPECT_EQ(search_control.poll_countdown, 10000);
  EXPECT_EQ(search_control.poll_interval, 10000);
  EXPECT_FALSE(poll_input || show_pv || show_depth || show_depth_stats || show_current_move ||
               show_periodic);
  search_set_output(true);
}

// Nodes are added up over the threads, 5 + 7 = 12, but the selective depth is the largest one, 9,
// and not a sum. Using thread 15 shows that the last of the rows is included.
TEST_F(ReportTest, TotalsSumAllThreads) {
  search_stats.counters[0].nodes = 5;
  search_stats.counters[15].nodes = 7;
  search_stats.counters[2].seldepth = 9;
  search_stats.counters[15].seldepth = 4;
  EXPECT_EQ(search_total_nodes(), 12);
  EXPECT_EQ(search_max_seldepth(), 9);
}

TEST_F(ReportTest, ClearingFromALineKeepsTheLinesBeforeIt) {
  for (int i = 0; i < 4; i++) set_line(i, E2E4, 10, 3, 3);
  best_lines_clear(2);
  EXPECT_EQ(best_lines[1].bound, 3);
  EXPECT_EQ(best_lines[2].bound, 0);
  EXPECT_EQ(best_lines[3].move, NO_MOVE);
}

TEST_F(ReportTest, PvHelpers) {
  uint16_t child[4] = {static_cast<uint16_t>(E7E5), static_cast<uint16_t>(G1F3), NO_MOVE, 0};
  uint16_t pv[PV_SIZE];
  pv_prepend(pv, E2E4, child);
  EXPECT_EQ(pv[0], E2E4);
  EXPECT_EQ(pv[2], G1F3);
  EXPECT_EQ(pv[3], NO_MOVE);

  char text[PV_TEXT_SIZE];
  ASSERT_TRUE(pv_text(pv, text, sizeof text));
  EXPECT_STREQ(text, "e2e4 e7e5 g1f3");

  // One character less than PV_TEXT_SIZE is refused outright, even though this short PV would fit,
  // so callers need a buffer of the full size.
  char small[PV_TEXT_SIZE - 1];
  memset(small, 'x', sizeof small);
  EXPECT_FALSE(pv_text(pv, small, sizeof small));
  EXPECT_EQ(small[0], 'x');  // nothing written

  // A full PV of 255 moves stops at the last move that fits the 512 characters.
  uint16_t long_child[PV_SIZE];
  // The child has no NO_MOVE at all, so pv_prepend() must cut it and keep the last entry for the
  // end mark. The text stops at 102 * 4 + 101 = 509 characters, as another blank and move would
  // make 514.
  for (int i = 0; i < PV_SIZE; i++) long_child[i] = static_cast<uint16_t>(E2E4);
  pv_prepend(pv, E2E4, long_child);
  EXPECT_EQ(pv[PV_SIZE - 1], NO_MOVE);
  ASSERT_TRUE(pv_text(pv, text, sizeof text));
  EXPECT_EQ(strlen(text), 509u);  // 102 moves of 4 characters and 101 blanks
}

// The cases fit one rule: a line climbs past the one above it only with a higher value and a depth
// that is not lower. In the third case 60 at depth 5 passes 50 at depth 5 but stays below 10 at
// depth 6. Equal values do not swap, which makes the sort stable.
TEST_F(ReportTest, BestLinesSortIsStableAndKeepsNewLinesAboveOldOnes) {
  struct sort_case {
    const char* name;
    int values[4];
    int depths[4];
    int order[4];  // original index of each line after sorting
  };
  const sort_case cases[] = {
      {"descending by value", {10, 30, 20, 40}, {5, 5, 5, 5}, {3, 1, 2, 0}},
      {"equal values keep order", {10, 20, 20, 10}, {5, 5, 5, 5}, {1, 2, 0, 3}},
      {"current line never sinks below an older one", {10, 50, 60, 5}, {6, 5, 5, 6}, {0, 2, 1, 3}},
      {"cleared lines stay last", {30, -32767, 50, -32767}, {6, 0, 6, 0}, {2, 0, 1, 3}},
  };
  const int moves[4] = {E2E4, E7E5, G1F3, D2D4};
  for (const sort_case& c : cases) {
    search_control.root_move_count = 4;
    for (int i = 0; i < 4; i++) set_line(i, moves[i], c.values[i], 3, c.depths[i]);
    set_line(4, D2D4, 999, 3, 9);  // beyond the root moves: untouched
    best_lines_sort();
    for (int i = 0; i < 4; i++) EXPECT_EQ(best_lines[i].move, moves[c.order[i]]) << c.name << i;
    EXPECT_EQ(best_lines[4].value, 999) << c.name;
  }
}

// Mate scores count plies from 30000 and print as moves, rounded up: 29997 is 3 plies, so mate 2,
// and 29998 is 2 plies, so mate 1. The selective depth is 14 on each line because the maximum over
// the threads is used. Four lines are asked for, but only the three filled ones appear.
TEST_F(ReportTest, MultiPvLinesShowBoundsMatesAndSkipClearedLines) {
  option_assign("MultiPV", "4");
  search_control.root_move_count = 3;
  search_stats.counters[0].seldepth = 11;
  search_stats.counters[1].seldepth = 14;
  set_line(0, E2E4, 29997, 3, 7);  // mate in 2
  set_line(1, G1F3, 35, 2, 7);
  set_line(2, D2D4, -29998, 1, 7);  // mated in 1
  std::string out = report_lines();
  EXPECT_EQ(out,
            "info multipv 1 depth 7 seldepth 14 score mate 2 time 1500 nodes 1000 pv e2e4 e7e5\n"
            "info multipv 2 depth 7 seldepth 14 score cp 35 lowerbound time 1500 nodes 1001 pv "
            "g1f3 e7e5\n"
            "info multipv 3 depth 7 seldepth 14 score mate -1 upperbound time 1500 nodes 1002 pv "
            "d2d4 e7e5\n");

  // The values 12, -3 and mate are stored out of order, so the output below also shows that the
  // lines are sorted before printing.
  set_line(0, E2E4, 12, 1, 8);
  set_line(1, G1F3, -3, 3, 8);
  set_line(2, D2D4, 29998, 2, 8);
  search_control.root_move_count = 3;
  out = report_lines();
  EXPECT_NE(out.find("info multipv 1 depth 8 seldepth 14 score mate 1 lowerbound"),
            std::string::npos);
  EXPECT_NE(out.find("info multipv 2 depth 8 seldepth 14 score cp 12 upperbound"),
            std::string::npos);
  EXPECT_NE(out.find("info multipv 3 depth 8 seldepth 14 score cp -3 time"), std::string::npos);

  show_pv = false;
  EXPECT_EQ(report_lines(), "");
}

// A drop of 50 or more from the previous value withdraws a pending limit and the easy move, which
// gives the search time to find something better. This judgement is made even with show_pv off,
// when nothing is printed.
TEST_F(ReportTest, ValueDropOfFiftyCancelsPendingLimit) {
  struct drop_case {
    int depth;
    int value;
    bool dropped;
    bool limit_kept;
  };
  const drop_case cases[] = {
      {5, 50, true, false},    // exactly 50 below
      {5, 51, false, true},    // 49 below
      {5, 200, false, true},   // a rise
      {1, -500, false, true},  // depth 1 is never judged
  };
  show_pv = false;
  for (const drop_case& c : cases) {
    search_control.previous_value = 100;
    // Set to the opposite of the expected result, so the check passes only if the function writes
    // the flag.
    search_control.value_dropped = !c.dropped;
    search_control.easy_move = true;
    search_control.limit_reached = true;
    search_control.root_move_count = 1;
    set_line(0, E2E4, c.value, 3, c.depth);
    report_lines();
    if (c.depth > 1) {
      EXPECT_EQ(search_control.value_dropped, c.dropped) << c.value;
    }
    EXPECT_EQ(search_control.limit_reached, c.limit_kept) << c.value;
    EXPECT_EQ(search_control.easy_move, c.limit_kept) << c.value;
  }
}

// A depth limit ends the search once the iteration is beyond it, so limit 5 trips at depth 6. A
// node limit trips on reaching it, but not in iteration 1. The maximum time overrides everything
// else. The target time counts only on the first root move, with a stable root and no drop now or
// before; the extended time also ends an unstable search on a later move.
TEST_F(ReportTest, PollAppliesDepthNodeAndTimeRules) {
  struct poll_case {
    const char* name;
    int has_depth, depth_limit, root_depth;
    int has_nodes;
    int64_t node_limit, nodes;
    int has_time;
    double target, max, extended, elapsed;
    bool dropped, dropped_before, unstable;
    int move_number;
    bool limit;
  };
  const poll_case cases[] = {
      {"depth limit not passed", 1, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, 0, false},
      {"depth limit passed", 1, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, 0, true},
      {"nodes in iteration 1", 0, 0, 1, 1, 1000, 5000, 0, 0, 0, 0, 0, false, false, false, 0,
       false},
      {"nodes in iteration 2", 0, 0, 2, 1, 1000, 1000, 0, 0, 0, 0, 0, false, false, false, 0, true},
      {"nodes below limit", 0, 0, 2, 1, 1000, 999, 0, 0, 0, 0, 0, false, false, false, 0, false},
      {"hard maximum", 0, 0, 3, 0, 0, 0, 1, 9, 4, 6, 4, true, true, true, 5, true},
      {"extended while unstable", 0, 0, 3, 0, 0, 0, 1, 2, 9, 5, 5, false, false, true, 3, true},
      {"unstable before extended", 0, 0, 3, 0, 0, 0, 1, 2, 9, 5, 4, false, false, true, 0, false},
      {"target on first move", 0, 0, 3, 0, 0, 0, 1, 2, 9, 1, 2, false, false, false, 0, true},
      {"target on later move", 0, 0, 3, 0, 0, 0, 1, 2, 9, 5, 3, false, false, false, 1, false},
      {"target after a drop", 0, 0, 3, 0, 0, 0, 1, 2, 9, 5, 3, true, false, false, 0, false},
      {"target after earlier drop", 0, 0, 3, 0, 0, 0, 1, 2, 9, 5, 3, false, true, false, 0, false},
      {"before target", 0, 0, 3, 0, 0, 0, 1, 2, 9, 5, 1.9, false, false, false, 0, false},
  };
  for (const poll_case& c : cases) {
    // The reset clears a limit left by the case before, which search_poll() would keep. It also
    // turns poll_input and show_periodic back on, so both are switched off again.
    search_reset();
    poll_input = false;
    show_periodic = false;
    search_limits.has_depth_limit = c.has_depth;
    search_limits.depth_limit = c.depth_limit;
    search_limits.has_node_limit = c.has_nodes;
    search_limits.node_limit = c.node_limit;
    search_limits.has_time_limit = c.has_time;
    search_limits.time_target = c.target;
    search_limits.time_max = c.max;
    search_limits.time_extended = c.extended;
    search_stats.counters[1].nodes = c.nodes;
    search_control.root_depth = c.root_depth;
    search_control.value_dropped = c.dropped;
    search_control.value_dropped_before = c.dropped_before;
    search_control.root_unstable = c.unstable;
    search_control.current_move_number = c.move_number;
    search_control.stop_allowed = true;
    set_elapsed(c.elapsed);
    search_poll();
    EXPECT_EQ(search_control.limit_reached, c.limit) << c.name;
    EXPECT_EQ(search_control.stop, c.limit) << c.name;
  }
}

// A stop needs stop_allowed in any case. Then a request is enough, even in an infinite search,
// while a reached limit counts only if the search is not infinite.
TEST_F(ReportTest, PollStopsOnlyOnceAnIterationHasCompleted) {
  struct stop_case {
    bool stop_allowed, requested, limit, infinite, stop;
  };
  const stop_case cases[] = {
      {false, true, true, false, false},  {true, true, false, true, true},
      {true, false, true, false, true},   {true, false, true, true, false},
      {true, false, false, false, false},
  };
  for (const stop_case& c : cases) {
    search_reset();
    poll_input = false;
    show_periodic = false;
    search_control.stop_allowed = c.stop_allowed;
    search_control.stop_requested = c.requested;
    search_control.limit_reached = c.limit;  // a pending limit stays pending
    search_limits.infinite = c.infinite;
    search_poll();
    EXPECT_EQ(search_control.stop, c.stop);
    EXPECT_EQ(search_control.limit_reached, c.limit);
  }
}

// The gap must be at least one second: the poll at 3.5 prints again exactly 1.0 after the one at
// 2.5. The speed uses the nodes of both threads and is cut to an integer, 5000000 / 2.5 = 2000000
// and 5000000 / 3.5 = 1428571.
TEST_F(ReportTest, PeriodicLineAtMostOncePerSecond) {
  search_stats.counters[0].nodes = 4000000;
  search_stats.counters[1].nodes = 1000000;
  set_elapsed(2.5);
  testing::internal::CaptureStdout();
  search_poll();
  search_poll();  // same second: nothing
  set_elapsed(3.5);
  search_poll();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "info time 2500 nodes 5000000 nps 2000000 tbhits 0 cpuload 0\n"
            "info hashfull 0\n"
            "info time 3500 nodes 5000000 nps 1428571 tbhits 0 cpuload 0\n"
            "info hashfull 0\n");
  EXPECT_DOUBLE_EQ(search_control.last_info_time, 3.5);
}

TEST_F(ReportTest, DepthAndCurrentMoveLines) {
  search_stats.counters[0].nodes = 1234;
  search_stats.counters[0].seldepth = 17;
  set_elapsed(0.5);
  search_refresh_stats();
  search_control.current_move = G1F3;
  // Move numbers count from 0 internally and from 1 in the output, so 2 prints as currmovenumber
  // 3.
  search_control.current_move_number = 2;
  testing::internal::CaptureStdout();
  // At half a second the speed prints as 0 instead of 1234 / 0.5 = 2468, and the current move is
  // held back until the clock reads 1.0. After the three flags are cleared, the same calls must
  // add nothing.
  search_report_iteration(9);
  search_report_depth(9);
  search_report_current_move();  // before one second: silent
  set_elapsed(1.0);
  search_report_current_move();
  show_depth = show_depth_stats = show_current_move = false;
  search_report_iteration(10);
  search_report_depth(10);
  search_report_current_move();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info depth 9\n"
            "info depth 9 seldepth 17 time 500 nodes 1234 nps 0 tbhits 0\n"
            "info currmove g1f3 currmovenumber 3\n");
}

}  // namespace
