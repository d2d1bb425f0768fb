#include "search/driver.h"

#include <cstring>
#include <string>
#include <vector>

#include "board/legality.h"
#include "board/values.h"
#include "search/interior.h"
#include "search/records.h"
#include "search/request.h"
#include "search/root.h"
#include "search/trans.h"
#include "search_fixture.h"
#include "shell/protocol.h"

namespace {

class driver : public search_test {};

// The figures follow from a reserve of 95% of the clock less one second. For 10 s that is 8.5,
// plus 29 increments of 0.1 makes 11.4; a thirtieth is the target 0.38, half is the maximum 5.7,
// and half of that the extended time 2.85. Pondering raises the target by a quarter, to 0.475.
// When the reserve is not above zero the increment adds nothing, as the last row shows.
TEST_F(driver, TimeAllocation) {
  struct time_case {
    double time, increment;
    int moves_to_go;
    const char* ponder;
    double target, max, extended;
  };
  const time_case cases[] = {
      {10.0, 0.1, 30, "false", 0.38, 5.7, 2.85},
      {10.0, 0.1, 30, "true", 0.475, 5.7, 2.85},
      {60.0, 0.0, 30, "false", 56.0 / 30, 28.0, 14.0},
      {0.5, 0.0, 30, "false", 0.0, 0.0, 0.0},  // the reserve is 0
      {2.0, 0.0, 1, "true", 0.9, 0.9, 0.9},    // everything capped by the reserve
      {1.0, 0.01, 30, "false", 0.0, 0.0, 0.0},
  };
  for (const time_case& c : cases) {
    search_option("Ponder", c.ponder);
    search_reset();
    time_allocate(c.time, c.increment, c.moves_to_go);
    EXPECT_NEAR(search_limits.time_target, c.target, 1e-9) << c.time << " " << c.ponder;
    EXPECT_NEAR(search_limits.time_max, c.max, 1e-9) << c.time;
    EXPECT_NEAR(search_limits.time_extended, c.extended, 1e-9) << c.time;
  }
}

// "Move Overhead" is the fixed margin of the reserve, in milliseconds, brought into
// 0..5000 where it is used; 1000 is the one-second margin of the plain allocation.
TEST_F(driver, MoveOverheadIsTheMarginOfTheReserve) {
  struct overhead_case {
    const char* overhead;
    double time, increment;
    int moves_to_go;
    double target, max, extended;
  };
  // The same arithmetic with another margin: 50 ms on a 1 s clock leaves 0.95 - 0.05 = 0.9, and 29
  // increments of 0.01 make it 1.19. The row with 9000 uses 5 s, so 9.5 - 5 + 2.9 = 7.4.
  const overhead_case cases[] = {
      {"1000", 10.0, 0.1, 30, 0.38, 5.7, 2.85},
      {"1000", 1.0, 0.01, 30, 0.0, 0.0, 0.0},
      {"50", 1.0, 0.01, 30, 1.19 / 30, 0.595, 0.2975},
      {"0", 1.0, 0.0, 30, 0.95 / 30, 0.475, 0.2375},
      {"-5", 1.0, 0.0, 30, 0.95 / 30, 0.475, 0.2375},   // below the range: 0
      {"9000", 10.0, 0.1, 30, 7.4 / 30, 3.7, 1.85},     // above it: 5000
      {"5000", 4.0, 0.0, 30, 0.0, 0.0, 0.0},
  };
  for (const overhead_case& c : cases) {
    search_option("Move Overhead", c.overhead);
    search_reset();
    time_allocate(c.time, c.increment, c.moves_to_go);
    EXPECT_NEAR(search_limits.time_target, c.target, 1e-9) << c.overhead << " " << c.time;
    EXPECT_NEAR(search_limits.time_max, c.max, 1e-9) << c.overhead << " " << c.time;
    EXPECT_NEAR(search_limits.time_extended, c.extended, 1e-9) << c.overhead << " " << c.time;
  }
  // Put back because the option outlives the test, and the other time figures here are worked out
  // with the one-second margin.
  search_option("Move Overhead", "1000");
}

// Runs "go" on a copy of the line; the search runs to its end.
void go(const char* fen, const std::string& line) {
  board_from_fen(protocol_board, fen);
  std::vector<char> text(line.begin(), line.end());
  // The vector holds only the characters of the line, so the terminator has to be added by hand.
  text.push_back('\0');
  parse_go(text.data());
}

TEST_F(driver, GoWordsFillTheLimits) {
  struct go_case {
    const char* fen;
    const char* line;
    int depth_limit;
    int64_t node_limit;  // 0: none
    bool has_time;
    double target, max;
  };
  const char* black = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  // Only the clock of the side to move counts, so a lone btime with White to move sets no time
  // limit, while a negative wtime sets one of zero. A movetime becomes the maximum, with a target
  // five times as long, so the target cannot end the search earlier. A movestogo of 0 is taken as
  // 30. Mate in 2 becomes a depth of 2 * 2 - 1 = 3 unless a depth is given, and a node limit of 10
  // is raised to 1000.
  const go_case cases[] = {
      {START_FEN, "go depth 1 movetime 2000", 1, 0, true, 10.0, 2.0},
      {START_FEN, "go depth 1 wtime 10000 btime 500 winc 100 movestogo 0", 1, 0, true, 0.38, 5.7},
      {black, "go depth 1 wtime 10000 btime 500", 1, 0, true, 0.0, 0.0},
      {START_FEN, "go depth 1 wtime -300", 1, 0, true, 0.0, 0.0},
      {START_FEN, "go depth 1 btime 10000", 1, 0, false, 0.0, 0.0},
      {START_FEN, "go mate 2 depth 1", 1, 0, false, 0.0, 0.0},
      {START_FEN, "go mate 2", 3, 0, false, 0.0, 0.0},
      {START_FEN, "go depth 1 nodes 10", 1, 1000, false, 0.0, 0.0},
      {START_FEN, "go depth 1 nodes 123456 searchmoves e2e4 d2d4", 1, 123456, false, 0.0, 0.0},
      // Numbers too large for their fields saturate instead of wrapping round.
      {START_FEN, "go depth 1 movetime 99999999999", 1, 0, true, 5.0 * 2147483.647, 2147483.647},
      {START_FEN, "go mate 99999999999 depth 1", 1, 0, false, 0.0, 0.0},
  };
  for (const go_case& c : cases) {
    go(c.fen, c.line);
    EXPECT_TRUE(search_limits.has_depth_limit) << c.line;
    EXPECT_EQ(search_limits.depth_limit, c.depth_limit) << c.line;
    EXPECT_EQ(search_limits.has_node_limit, c.node_limit != 0) << c.line;
    if (c.node_limit != 0) {
      EXPECT_EQ(search_limits.node_limit, c.node_limit) << c.line;
    }
    EXPECT_EQ(search_limits.has_time_limit, c.has_time) << c.line;
    if (c.has_time) {
      EXPECT_NEAR(search_limits.time_target, c.target, 1e-9) << c.line;
      EXPECT_NEAR(search_limits.time_max, c.max, 1e-9) << c.line;
    }
    // The asked depth is reached even in the rows whose clock allows no time at all: running out
    // of time must not cost the first iteration here.
    EXPECT_EQ(best_lines[0].depth, c.depth_limit) << c.line;
    EXPECT_FALSE(search_running);
    EXPECT_FALSE(bestmove_owed);
  }
}

TEST_F(driver, FirstIterationGivesEveryRootMoveAnExactValue) {
  search_to_depth("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 1);
  // Makes sure the loop below has moves to look at; an empty list would pass it without checking
  // anything.
  ASSERT_GT(root_list.count, 20);
  for (int i = 0; i < root_list.count; i++) {
    EXPECT_GT(root_list.scores[i], -SCORE_MATE) << i;
    if (i > 0) {
      EXPECT_LE(root_list.scores[i], root_list.scores[i - 1]) << i;
    }
  }
  // The list is sorted by score, so its head and the reported best line must be the same move with
  // the same value.
  EXPECT_EQ(best_lines[0].move, root_list.moves[0]);
  EXPECT_EQ(best_lines[0].value, root_list.scores[0]);
  EXPECT_EQ(best_lines[0].bound, 3);
  EXPECT_EQ(best_lines[0].depth, 1);
}

// A mate is worth SCORE_MATE less the plies needed to reach it, so nearer mates score higher. Mate
// by the first move gives 1, Rd8+ Rxd8 Rxd8 gives 3. The mated side sees the negated value: h8g8
// and then a1a8 is two plies.
TEST_F(driver, FindsMatesAndScoresThemByDistance) {
  struct mate_case {
    const char* fen;
    int depth;
    const char* move;
    int value;
  };
  const mate_case cases[] = {
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, "h5f7",
       SCORE_MATE - 1},
      // Rd8+ Rxd8 Rxd8: the doubled rooks mate on the back rank.
      {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", 4, "d2d8", SCORE_MATE - 3},
      // Black is mated on the next move whatever it plays.
      {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 4, "h8g8", -(SCORE_MATE - 2)},
  };
  for (const mate_case& c : cases) {
    search_to_depth(c.fen, c.depth);
    if (c.move != nullptr) {
      EXPECT_EQ(text_of_move(best_lines[0].move), c.move) << c.fen;
    }
    EXPECT_EQ(best_lines[0].value, c.value) << c.fen;
  }
}

TEST_F(driver, PositionsWithoutOrWithOneLegalMove) {
  // Mated and stalemated: no move, nothing searched.
  search_to_depth("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 7);
  EXPECT_EQ(root_list.count, 0);
  EXPECT_EQ(best_lines[0].move, NO_MOVE);
  search_to_depth("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 7);
  EXPECT_EQ(best_lines[0].move, NO_MOVE);
  // A single legal move is searched four plies deep, whatever the depth asked.
  search_to_depth("k7/8/8/8/8/8/8/1R5K b - - 0 1", 12);
  EXPECT_EQ(text_of_move(best_lines[0].move), "a8a7");
  EXPECT_EQ(best_lines[0].depth, 4);
  search_to_depth("k7/8/8/8/8/8/8/1R5K b - - 0 1", 1);
  EXPECT_EQ(best_lines[0].depth, 4);
}

// Equal node counts are the strictest check, since a table entry or history left over from the
// first run would usually change the tree even where move and value stay the same.
TEST_F(driver, FixedDepthSearchIsRepeatable) {
  const char* fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
  search_to_depth(fen, 6);
  int move = best_lines[0].move;
  int value = best_lines[0].value;
  int64_t nodes = search_total_nodes();
  search_to_depth(fen, 6);
  EXPECT_EQ(best_lines[0].move, move);
  EXPECT_EQ(best_lines[0].value, value);
  EXPECT_EQ(search_total_nodes(), nodes);
}

// A request for more lines than the MultiPV option still has them all when its limit
// stops the search inside an iteration (the analysis asks for its lines this way).
TEST_F(driver, RequestedLinesSurviveAStopInsideAnIteration) {
  search_option("MultiPV", "1");
  board b;
  board_from_fen(b, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", false);
  // The limits are spread out so that the stop falls at different points of an iteration, some
  // early and some after several finished ones.
  for (int64_t nodes : {1500, 4000, 9000, 25000, 60000}) {
    search_request request;
    request.position = &b;
    request.book = false;
    request.multi_pv = 3;
    request.nodes = nodes;
    search_result result;
    search_go(request, result);
    // Has to be an assertion that ends the test, because the loop below indexes three lines.
    ASSERT_EQ(result.lines.size(), 3u) << nodes;
    for (size_t i = 0; i < 3; i++) {
      EXPECT_TRUE(move_valid(result.lines[i].move)) << nodes;
      for (size_t j = 0; j < i; j++) EXPECT_NE(result.lines[i].move, result.lines[j].move) << nodes;
    }
  }
}

// The lines of the last two whole iterations, for the requests that ask: at a depth
// limit the last is the result's, one ply below it the one before; a node limit that
// stops the search inside an iteration leaves the whole ones. Without the request
// there are none.
TEST_F(driver, IterationLinesAreTheLastTwoWholeIterations) {
  board b;
  board_from_fen(b, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", false);
  const struct {
    int depth;
    int64_t nodes;
    bool asked;
  } cases[] = {{6, 0, true}, {2, 0, true}, {1, 0, true}, {0, 20000, true}, {6, 0, false}};
  for (const auto& c : cases) {
    search_request request;
    request.position = &b;
    request.book = false;
    request.multi_pv = 2;
    request.depth = c.depth;
    request.nodes = c.nodes;
    request.iteration_lines = c.asked;
    search_result result;
    search_go(request, result);
    const std::string label = std::to_string(c.depth) + " " + std::to_string(c.nodes);
    if (!c.asked) {
      EXPECT_TRUE(result.iteration_lines[0].empty() && result.iteration_lines[1].empty()) << label;
      continue;
    }
    ASSERT_EQ(result.iteration_lines[0].size(), 2u) << label;
    const int last = result.iteration_lines[0][0].depth;
    if (c.depth > 0) {
      EXPECT_EQ(last, c.depth) << label;
      EXPECT_EQ(result.iteration_lines[0][0].value, result.lines[0].value) << label;
      EXPECT_EQ(result.iteration_lines[0][0].move, result.lines[0].move) << label;
    } else {
      EXPECT_GE(last, result.depth - 1) << label;
    }
    if (last == 1) {
      EXPECT_TRUE(result.iteration_lines[1].empty()) << label;
      continue;
    }
    ASSERT_EQ(result.iteration_lines[1].size(), 2u) << label;
    for (const best_line& line : result.iteration_lines[1]) EXPECT_EQ(line.depth, last - 1) << label;
    EXPECT_NE(result.iteration_lines[0][0].move, result.iteration_lines[0][1].move) << label;
  }
}

TEST_F(driver, MultiPvGivesTheBestLinesExactValuesInOrder) {
  search_option("MultiPV", "3");
  search_to_depth("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 4);
  // Besides order and exactness the moves must differ: a root move not excluded from the later
  // lines would fill them with the same best move.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(best_lines[i].bound, 3) << i;
    EXPECT_EQ(best_lines[i].depth, 4) << i;
    if (i > 0) {
      EXPECT_LE(best_lines[i].value, best_lines[i - 1].value) << i;
    }
    for (int j = 0; j < i; j++) {
      EXPECT_NE(best_lines[i].move, best_lines[j].move);
    }
  }
}

// A crowded position whose first iteration explodes in the capture search.
constexpr const char* CROWDED = "r1b1k2r/qqqq1qqq/8/8/8/8/QQQQ1QQQ/R1B1K2R w - - 0 1";

TEST_F(driver, StopNodeLimitAndClockEndTheFirstIterationAtThePoll) {
  enum first_stop { BY_STOP, BY_NODES, BY_CLOCK };
  for (first_stop way : {BY_STOP, BY_NODES, BY_CLOCK}) {
    board_from_fen(protocol_board, CROWDED);
    // Entries left by an earlier search could cut this one short and hide a stop that does not
    // work.
    trans_wipe();
    // Comes before the limits and the stop request are set, so that resetting cannot undo them.
    search_reset();
    if (way == BY_STOP) search_control.stop_requested = true;  // read at the first poll
    if (way == BY_NODES) {
      search_limits.has_node_limit = true;
      search_limits.node_limit = 1000;
    }
    if (way == BY_CLOCK) {
      search_limits.has_time_limit = true;
      time_allocate(0.0, 0.0, 30);  // an empty clock: its hard limit is passed at once
    }
    search_run();
    // Limits are looked at only at a poll, so the count may run past the limit of 1000 nodes; two
    // intervals leave room for the first poll and for unwinding.
    EXPECT_LT(search_total_nodes(), 2 * search_control.poll_interval) << way;
    // The best root move scored so far, or else the first of the root list.
    move_list legal;
    list_legal(legal, protocol_board);
    EXPECT_TRUE(list_contains(legal, best_lines[0].move)) << way;
    EXPECT_EQ(best_lines[0].pv[0], best_lines[0].move) << way;
    // Depth 0 means that no root move had been scored when the stop came, so the move must be the
    // fallback, the head of the root list.
    if (best_lines[0].depth == 0) {
      EXPECT_EQ(best_lines[0].move, root_list.moves[0]) << way;
    }
  }
}

TEST_F(driver, OnlyStopEndsTheFirstIterationOfAnInfiniteOrPonderSearch) {
  struct emergency_case {
    bool infinite;  // "infinite", or "ponder" before "ponderhit"
    bool stop_requested;
    bool nodes_spent;
    bool clock_spent;
    bool stops;
  };
  // Each half of the table tries no reason to stop, then a stop request, spent nodes and a spent
  // clock. Without infinite any of the three stops the search; with it only the request does.
  const emergency_case cases[] = {
      {false, false, false, false, false}, {false, true, false, false, true},
      {false, false, true, false, true},   {false, false, false, true, true},
      {true, false, false, false, false},  {true, true, false, false, true},
      {true, false, true, false, false},   {true, false, false, true, false},
  };
  for (const emergency_case& c : cases) {
    search_reset();
    // The clock rows compare elapsed time with time_emergency, so the timer must be running: 0.0
    // is passed at once, 1000 seconds is not.
    timer_start(search_stats.search_timer);
    best_lines[0].move = move_make(12, 28);  // a root move has been scored
    search_limits.infinite = c.infinite;
    search_control.stop_requested = c.stop_requested;
    search_limits.has_node_limit = true;
    // Both limits are switched on in each row and only their values vary: 5000 nodes are past a
    // limit of 1000 but well within 1000000.
    search_limits.node_limit = c.nodes_spent ? 1000 : 1000000;
    search_stats.counters[0].nodes = 5000;
    search_limits.has_time_limit = true;
    time_emergency = c.clock_spent ? 0.0 : 1000.0;
    search_check_emergency();
    EXPECT_EQ(search_control.stop, c.stops)
        << c.infinite << c.stop_requested << c.nodes_spent << c.clock_spent;
    // An emergency stop must also raise stop_allowed, and a search that goes on must leave it
    // down.
    EXPECT_EQ(search_control.stop_allowed, c.stops);
  }
  // After the first iteration the poll's own rules decide.
  search_reset();
  // With stop_allowed already up the emergency check has to stand aside, even though a stop has
  // been requested.
  search_control.stop_allowed = true;
  search_control.stop_requested = true;
  search_check_emergency();
  EXPECT_FALSE(search_control.stop);
}

}  // namespace
