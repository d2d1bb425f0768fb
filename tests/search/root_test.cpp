/*
 * Checks the root search at three levels: one pass over the root moves with a fixed window, an
 * iteration that repeats passes with wider windows, and the reading of options into search
 * parameters. Each run goes through search_prepare, which fills the shared root_list and
 * search_board, and the outcome is then read from best_lines, search_control or search_params.
 * Those records are global, so every run needs its own preparation first.
 */
#include "search/root.h"

#include "board/values.h"
#include "search/interior.h"
#include "search/records.h"
#include "search_fixture.h"

namespace {

class root : public search_test {};

// Lines fill from index 0, so the first NO_MOVE ends the count. It tops out at BEST_LINE_COUNT, so
// comparing it with root_list.count works only for positions with no more root moves than that.
int lines_written() {
  int count = 0;
  while (count < BEST_LINE_COUNT && best_lines[count].move != NO_MOVE) count++;
  return count;
}

TEST_F(root, PassStopsAtAFailHighOrAFirstMoveFailLowOnly) {
  struct pass_case {
    int alpha, beta;
    bool all_moves;  // every root move searched
    // 1 is an upper bound (value at or below alpha), 2 a lower bound (at or above beta), 3 exact.
    int bound;       // of best line 0
  };
  const pass_case cases[] = {
      {-1000, 1000, true, 3},
      {500, 516, false, 1},   // the first move fails low: the window is wrong
      {-516, -500, false, 2}, // the first move fails high
  };
  for (const pass_case& c : cases) {
    board b = board_of(START_FEN, "e2e4 e7e5 g1f3");
    search_prepare(b);
    int value = search_root(root_list, search_board, c.alpha, c.beta, 3 * 2, 0, ROOT_NORMAL);
    EXPECT_EQ(lines_written() == root_list.count, c.all_moves) << c.alpha;
    EXPECT_EQ(best_lines[0].bound, c.bound) << c.alpha;
    EXPECT_EQ(search_control.root_unstable, !c.all_moves) << c.alpha;
    if (c.bound == 1) {
      EXPECT_LE(value, c.alpha);
    }
    if (c.bound == 2) {
      EXPECT_GE(value, c.beta);
    }
    if (c.bound == 3) {
      EXPECT_EQ(value, best_lines[0].value);
    }
  }
}

TEST_F(root, AspirationWidensTheFailingSideUntilTheValueIsExact) {
  board b = board_of(START_FEN, "e2e4 e7e5 g1f3");
  search_prepare(b);
  search_iteration(root_list, search_board, 4, ROOT_NORMAL);
  int exact = best_lines[0].value;
  EXPECT_EQ(best_lines[0].bound, 3);
  // Far from the true value, the window grows by 3, 5, 7 ... windows until it fits.
  search_prepare(b);
  // Set after search_prepare, so that the reset there cannot overwrite it. With the fixture's
  // window of 16, a guess 300 too high leaves the true value far below the first window.
  search_control.previous_value = exact + 300;
  search_iteration(root_list, search_board, 4, ROOT_NORMAL);
  EXPECT_EQ(best_lines[0].bound, 3);
  EXPECT_EQ(best_lines[0].value, exact);
  search_prepare(b);
  search_control.previous_value = exact - 300;
  search_iteration(root_list, search_board, 4, ROOT_NORMAL);
  EXPECT_EQ(best_lines[0].bound, 3);
  EXPECT_EQ(best_lines[0].value, exact);
}

}  // namespace

namespace {

TEST_F(root, SearchOptionsOutsideTheirRangesAreReadSafely) {
  struct option_case {
    const char* name;
    const char* value;
    int search_parameters::*field;
    int expected;
  };
  // A value outside its range is pulled to the nearest limit: 99 for EGBB Depth reads as 20, -5
  // for EGTB Depth as 0. One inside, such as -35, passes unchanged.
  const option_case cases[] = {
      {"EGBB Depth", "0", &search_parameters::egbb_depth, 1},  // no division by zero
      {"EGBB Depth", "5", &search_parameters::egbb_depth, 5},
      {"EGBB Depth", "99", &search_parameters::egbb_depth, 20},
      {"EGTB Depth", "-5", &search_parameters::egtb_depth, 0},
      {"EGTB Depth", "50", &search_parameters::egtb_depth, 20},
      {"Aspiration Depth", "0", &search_parameters::aspiration_depth, 3},
      {"Aspiration Depth", "99", &search_parameters::aspiration_depth, 10},
      {"Aspiration Window", "0", &search_parameters::aspiration_window, 1},  // must widen
      {"Aspiration Window", "500", &search_parameters::aspiration_window, 100},
      {"MultiPV", "999", &search_parameters::multi_pv, BEST_LINE_COUNT},
      {"MultiPV", "0", &search_parameters::multi_pv, 1},
      {"Threads", "99", &search_parameters::threads, 16},
      {"Contempt Factor", "5000", &search_parameters::draw_value, 1000},
      {"Contempt Factor", "-35", &search_parameters::draw_value, -35},
  };
  board b = board_of(START_FEN);
  for (const option_case& c : cases) {
    search_option(c.name, c.value);
    search_prepare(b);
    EXPECT_EQ(search_params.*c.field, c.expected) << c.name << " " << c.value;
  }
  search_option("EGBB Depth", "0");
  search_prepare(b);
  search_iteration(root_list, search_board, 3, ROOT_FIRST_ITERATION);
  EXPECT_EQ(search_params.egbb_height_limit, 9);
  // A window of width zero would never widen: the iteration still ends exact.
  search_option("Aspiration Window", "0");
  search_prepare(b);
  search_control.previous_value = 200;
  search_iteration(root_list, search_board, 5, ROOT_NORMAL);
  EXPECT_EQ(best_lines[0].bound, 3);
}

}  // namespace
