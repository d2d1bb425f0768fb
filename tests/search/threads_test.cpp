// The search threads: which helpers wake, the booking rule, the limits on split
// points, cutoffs at split points, and whole searches with several threads.
#include "search/threads.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "board/legality.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "search/interior.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/root.h"
#include "search/trans.h"
#include "processor_pin.h"
#include "search_fixture.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "shell/protocol.h"
#include "tools/bench_positions.h"

namespace {

class threads : public search_test {
 protected:
  void SetUp() override {
    search_test::SetUp();
    static bool created = false;
    if (!created) {
      created = true;
      threads_init();
    }
  }
  void TearDown() override {
    search_option("Threads", "1");
    search_test::TearDown();
  }
};

int state_of(int thread) { return thread_records[thread].state.load(); }

// What every search with several threads must leave: a legal move, and the helpers
// asleep again.
void expect_sound_end(const char* fen, const char* threads) {
  board b = board_of(fen);
  move_list legal;
  list_legal(legal, b);
  EXPECT_TRUE(list_contains(legal, best_lines[0].move)) << fen << " threads " << threads;
  for (int j = 1; j < MAX_THREADS; j++) EXPECT_EQ(state_of(j), THREAD_SLEEPING) << j;
}

TEST_F(threads, OneThreadNeverSplitsAndLeavesTheHelpersAsleep) {
  search_option("Threads", "1");
  int64_t splits_before = thread_split_total();
  search_to_depth(bench_positions[1], 6);
  EXPECT_EQ(thread_split_total(), splits_before);
  for (int i = 1; i < MAX_THREADS; i++) EXPECT_EQ(state_of(i), THREAD_SLEEPING) << i;
}

TEST_F(threads, FourThreadsWakeHelpersOneToThreeOnly) {
  search_option("Threads", "4");
  threads_start();
  for (int i = 1; i < 4; i++) EXPECT_EQ(state_of(i), THREAD_IDLE) << i;
  for (int i = 4; i < MAX_THREADS; i++) EXPECT_EQ(state_of(i), THREAD_SLEEPING) << i;
  EXPECT_EQ(state_of(0), THREAD_SEARCHING);
  threads_stop();
  for (int i = 1; i < MAX_THREADS; i++) EXPECT_EQ(state_of(i), THREAD_SLEEPING) << i;
}

// A split that is refused leaves everything as it was: the node is searched alone.
TEST_F(threads, AMasterWithEightOpenSplitPointsSplitsNoFurther) {
  search_option("Threads", "2");
  board b = board_of(START_FEN);
  search_prepare(b);
  threads_start();
  ASSERT_TRUE(thread_helper_available(0));

  attack_state attack;
  attack_state_fill(attack, b);
  sort_state sort;
  picker_init(sort, b, attack, 10, 0, NO_MOVE, 0);
  uint16_t pv[PV_SIZE] = {NO_MOVE};
  uint16_t played[MOVE_LIST_SIZE];
  int alpha = -50, best_value = -60, played_nb = 1, best_move = NO_MOVE;
  thread_records[0].split_count.store(SPLIT_POINTS_PER_THREAD);
  bool split = thread_split(b, alpha, -50, 50, 10, 0, pv, NODE_ALL, best_value, played_nb,
                            best_move, sort, played, 0, false, 0);
  thread_records[0].split_count.store(0);
  threads_stop();
  EXPECT_FALSE(split);
  EXPECT_EQ(alpha, -50);
  EXPECT_EQ(best_value, -60);
  EXPECT_EQ(played_nb, 1);
  EXPECT_EQ(state_of(1), THREAD_SLEEPING);
}

// Thread 1 waits for the helpers of its own latest split point: it may help thread 2,
// which works there, but nobody else.
TEST_F(threads, AWaitingMasterHelpsOnlyItsOwnHelpers) {
  search_option("Threads", "2");
  threads_start();
  ASSERT_EQ(state_of(1), THREAD_IDLE);
  EXPECT_TRUE(thread_helper_available(0));  // no split point of its own: free to help

  thread_record& waiting = thread_records[1];
  split_point& own = waiting.split_points[0];
  for (std::atomic<bool>& flag : own.helpers) flag.store(false);
  own.helpers[2].store(true);
  waiting.split_count.store(1);
  EXPECT_TRUE(thread_helper_available(2));
  EXPECT_FALSE(thread_helper_available(0));
  EXPECT_FALSE(thread_helper_available(3));
  own.helpers[2].store(false);
  waiting.split_count.store(0);
  threads_stop();
}

// A failed-high split point hands out no more moves, to its own workers or to the
// workers of split points opened below it.
TEST_F(threads, ACutoffAtASplitPointEndsTheWorkBelowIt) {
  board b = board_of(START_FEN);
  search_prepare(b);
  attack_state attack;
  attack_state_fill(attack, b);
  sort_state sort;
  picker_init(sort, b, attack, 10, 0, NO_MOVE, 0);

  split_point& upper = thread_records[5].split_points[0];
  split_point& lower = thread_records[6].split_points[0];
  upper.parent = nullptr;
  upper.picker = &sort;
  upper.exhausted = false;
  upper.cutoff.store(false);
  lower.parent = &upper;
  lower.picker = &sort;
  lower.exhausted = false;
  lower.cutoff.store(false);
  thread_records[0].active_split = &lower;

  int ordering_value = 0;
  board copy = b;
  EXPECT_NE(split_next_move(lower, copy, 0, ordering_value), NO_MOVE);
  EXPECT_FALSE(thread_cutoff(0));

  upper.cutoff.store(true);
  EXPECT_TRUE(thread_cutoff(0));
  EXPECT_EQ(split_next_move(lower, copy, 0, ordering_value), NO_MOVE);

  upper.cutoff.store(false);
  EXPECT_NE(split_next_move(lower, copy, 0, ordering_value), NO_MOVE);
  lower.exhausted = true;
  EXPECT_EQ(split_next_move(lower, copy, 0, ordering_value), NO_MOVE);
  thread_records[0].active_split = nullptr;
}

TEST_F(threads, SplitPointsHandOutEveryMoveOnce) {
  board b = board_of(START_FEN);
  search_prepare(b);
  attack_state attack;
  attack_state_fill(attack, b);
  sort_state sort;
  picker_init(sort, b, attack, 10, 0, NO_MOVE, 0);
  split_point& sp = thread_records[7].split_points[0];
  sp.parent = nullptr;
  sp.picker = &sort;
  sp.exhausted = false;
  sp.cutoff.store(false);
  thread_records[0].active_split = &sp;

  move_list legal;
  list_legal(legal, b);
  board copy = b;
  int handed = 0, ordering_value = 0;
  for (int move; (move = split_next_move(sp, copy, 0, ordering_value)) != NO_MOVE;) {
    EXPECT_TRUE(list_contains(legal, move)) << text_of_move(move);
    handed++;
  }
  EXPECT_EQ(handed, legal.count);
  EXPECT_TRUE(sp.exhausted);
  thread_records[0].active_split = nullptr;
}

// A node shared by thread 0 and one helper, its first move taken as searched already
// with a value below alpha.
struct split_node {
  board b;
  sort_state sort;
  attack_state attack;
  uint16_t pv[PV_SIZE] = {NO_MOVE};
  uint16_t played[MOVE_LIST_SIZE] = {};
  int alpha;
  int beta;
  int node_type;
  int best_value;
  int played_nb = 1;
  int best_move = NO_MOVE;
  int static_eval;
  int depth;

  split_node(const char* fen, int node_alpha, int node_beta, int type, int node_depth)
      : b(board_of(fen)), alpha(node_alpha), beta(node_beta), node_type(type),
        depth(node_depth) {
    best_value = node_alpha - 10;
    search_prepare(b);
    static_eval = evaluate(b, 0);
    attack_state_fill(attack, b);
    picker_init(sort, b, attack, depth, 0, NO_MOVE, 0);
    played[0] = static_cast<uint16_t>(picker_next(sort));
  }
  bool split() {
    return thread_split(b, alpha, alpha, beta, depth, 0, pv, node_type, best_value, played_nb,
                        best_move, sort, played, static_eval, false, 0);
  }
  bool has_table_entry() const {
    trans_probe_result probe;
    return trans_probe(b.hash_key, false, probe);
  }
};

struct history_snapshot {
  std::vector<int> scores{history_score, history_score + HISTORY_SLOTS};
  std::vector<uint16_t> hits{history_hits, history_hits + HISTORY_SLOTS};
  std::vector<uint16_t> tries{history_tries, history_tries + HISTORY_SLOTS};
  bool operator==(const history_snapshot&) const = default;
};

// "stop" arrives while the split point is open (the node limit, seen by thread 0 as it
// searches there): the moves searched after it return values that are no results, and
// the node must leave no table entry.
TEST_F(threads, AStoppedSplitPointLeavesNoTableEntry) {
  search_option("Threads", "2");
  split_node node(START_FEN, 0, 40, NODE_PV, 16);
  search_limits.has_node_limit = true;
  search_limits.node_limit = 2000;
  search_control.root_depth = 2;
  search_control.stop_allowed = true;
  search_control.poll_interval = 64;
  search_control.poll_countdown = 64;
  threads_start();
  bool split = node.split();
  threads_stop();
  ASSERT_TRUE(split);
  ASSERT_TRUE(search_stopped());  // the stop came while the node was being searched
  EXPECT_FALSE(node.has_table_entry());
  EXPECT_LT(node.best_value, node.beta);
  EXPECT_EQ(thread_records[0].active_split, nullptr);
}

// A cutoff at a split point above makes the node's remaining moves void: nothing of it
// may reach the table or the history. Without the cutoff the same split point teaches
// both.
TEST_F(threads, ACutoffAboveASplitPointLeavesNoEntryAndNoHistory) {
  for (bool cutoff_above : {false, true}) {
    SCOPED_TRACE(cutoff_above ? "cutoff above" : "no cutoff");
    search_option("Threads", "2");
    split_node node(bench_positions[4], -50, 50, NODE_ALL, 10);
    split_point& upper = thread_records[5].split_points[0];
    upper.parent = nullptr;
    upper.cutoff.store(cutoff_above);
    // The first move raised alpha: a best move that a finished node rewards.
    node.best_move = node.played[0];
    node.best_value = node.alpha = -40;
    history_snapshot before;
    threads_start();
    thread_records[0].active_split = &upper;
    bool split = node.split();
    threads_stop();
    EXPECT_EQ(thread_records[0].active_split, &upper);
    thread_records[0].active_split = nullptr;
    upper.cutoff.store(false);
    ASSERT_TRUE(split);
    EXPECT_EQ(node.has_table_entry(), !cutoff_above);
    EXPECT_EQ(history_snapshot() == before, cutoff_above);
    if (cutoff_above) {
      EXPECT_EQ(node.played_nb, 1);  // no further move was handed out
    }
  }
}

// Bench positions at several threads: a legal move, a score near the one of a single
// thread at the same depth, and the helpers asleep again afterwards.
TEST_F(threads, SearchesWithSeveralThreadsGiveLegalMovesAndSaneScores) {
  struct threaded_search_case {
    const char* threads;
    int first_position;
    int position_step;
  };
  // Every position with two threads, every third with four.
  const threaded_search_case cases[] = {{"2", 0, 1}, {"4", 1, 3}};
  const int depth = 7;
  int64_t splits_before = thread_split_total();
  for (const threaded_search_case& c : cases) {
    for (int i = c.first_position; i < BENCH_POSITION_COUNT; i += c.position_step) {
      const char* fen = bench_positions[i];
      search_option("Threads", "1");
      search_to_depth(fen, depth);
      int single_value = best_lines[0].value;

      search_option("Threads", c.threads);
      search_to_depth(fen, depth);
      expect_sound_end(fen, c.threads);
      EXPECT_NEAR(best_lines[0].value, single_value, 300) << fen << " threads " << c.threads;
      EXPECT_GE(search_total_nodes(), search_stats.counters[0].nodes);
    }
  }
  EXPECT_GT(thread_split_total(), splits_before);
}

TEST_F(threads, MatesAreFoundAtTheirDistanceWithSeveralThreads) {
  struct mate_case {
    const char* fen;
    const char* move;
    int value;
  };
  const mate_case cases[] = {
      {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", "d2d8", SCORE_MATE - 3},
      {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "h8g8", -(SCORE_MATE - 2)},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7",
       SCORE_MATE - 1},
  };
  for (const char* count : {"2", "4"}) {
    search_option("Threads", count);
    for (const mate_case& c : cases) {
      search_to_depth(c.fen, 9);
      EXPECT_EQ(text_of_move(best_lines[0].move), c.move) << c.fen << " threads " << count;
      EXPECT_EQ(best_lines[0].value, c.value) << c.fen << " threads " << count;
    }
  }
}

// With more threads than processors, a thread without work blocks after a short spin
// and is woken when booked, when its split point's last worker leaves, or when the
// search ends: searches still complete with legal moves and the helpers asleep. The
// processors are those of the calling thread, which starts the search.
TEST_F(threads, ThreadsBeyondTheProcessorsBlockAndAreWokenInTime) {
  processor_pin pin;
  ASSERT_TRUE(pin.pinned);
  int64_t blocks_before = thread_block_total();
  int64_t splits_before = thread_split_total();
  for (const char* count : {"2", "4"}) {
    search_option("Threads", count);
    for (int i = 0; i < BENCH_POSITION_COUNT; i += 4) {
      const char* fen = bench_positions[i];
      search_to_depth(fen, 8);
      expect_sound_end(fen, count);
    }
  }
  EXPECT_GT(thread_split_total(), splits_before);
  EXPECT_GT(thread_block_total(), blocks_before);
}

// Another program keeps a processor busy: threads that wait must leave it its share and
// still be woken in time, so every search ends with a legal move and the helpers asleep.
TEST_F(threads, SearchesEndBesideABusyThread) {
  std::atomic<bool> busy{true};
  const int64_t blocks_before = thread_block_total();
  std::thread burner([&busy] {
    while (busy.load(std::memory_order_relaxed)) cpu_relax();
  });
  for (const char* count : {"2", "4"}) {
    search_option("Threads", count);
    for (int i = 1; i < BENCH_POSITION_COUNT; i += 5) {
      const char* fen = bench_positions[i];
      search_to_depth(fen, 8);
      expect_sound_end(fen, count);
    }
    // On two processors the busy thread leaves two search threads one processor short:
    // the engine sees it, and its threads without work block.
    if (count[0] == '2' && processor_count() == 2) {
      EXPECT_GT(thread_block_total(), blocks_before);
    }
  }
  busy.store(false, std::memory_order_relaxed);
  burner.join();
}

}  // namespace
