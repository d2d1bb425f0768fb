// The records every layer of the search shares: limits, control flags,
// statistics and the reported best lines; the poll and the "info" lines.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/move.h"
#include "ground/timer.h"
#include "ground/util.h"

constexpr int ONE_PLY = 2;
constexpr int NODE_PV = 0;
constexpr int NODE_CUT = 1;
constexpr int NODE_ALL = -1;
constexpr int PV_SIZE = 256;
constexpr int BEST_LINE_COUNT = 256;
constexpr int PV_TEXT_SIZE = 512;

struct search_limits_record {
  bool infinite;
  bool has_depth_limit;
  int depth_limit;
  bool has_time_limit;
  double time_target;
  double time_max;
  double time_extended;
  bool has_node_limit;
  int64_t node_limit;
  bool book_off;  // the opening book is not asked
  bool clock;     // the time comes from the side's clock (not a move time)
  int multi_pv;   // lines searched with exact values; 0 for the MultiPV option
  // The root moves searched, when not all of them (count 0: all).
  move_list search_moves;
  bool keep_iterations;  // the driver keeps the lines of the last two whole iterations
};

struct search_control_record {
  // Read by every search thread at every node, so alone on its cache line, away from
  // the fields the main thread writes as it searches: use search_stopped and
  // search_stop_now.
  alignas(64) bool stop;
  alignas(64) bool stop_allowed;
  volatile bool stop_requested;
  int poll_countdown;
  int poll_interval;
  double last_info_time;
  int root_depth;
  int current_move;
  int current_move_number;
  int root_move_count;
  int previous_value;
  bool value_dropped;
  bool value_dropped_before;
  bool best_changed;
  bool easy_move;
  bool limit_reached;
  bool root_unstable;
};

// One thread's counters, on a cache line of their own: every thread writes its
// own at every node, and sharing a line would make the cores fight over it.
struct alignas(64) thread_counters {
  int64_t nodes;
  int seldepth;
};

struct search_stats_record {
  timer_state search_timer;
  thread_counters counters[MAX_THREADS];
  double elapsed;
  double nps;
  double cpu_load;
};

struct best_line {
  int move;
  int value;
  int bound;  // 0 none, 1 upper, 2 lower, 3 exact
  int depth;
  int64_t nodes;
  double time;
  uint16_t pv[PV_SIZE];
};

extern search_limits_record search_limits;
extern search_control_record search_control;
extern search_stats_record search_stats;
// 256 lines and a sentinel.
extern best_line best_lines[BEST_LINE_COUNT + 1];

// The stop flag is written by the main thread and read by every search thread.
inline bool search_stopped() {
  return std::atomic_ref<bool>(search_control.stop).load(std::memory_order_relaxed);
}
inline void search_stop_now() {
  std::atomic_ref<bool>(search_control.stop).store(true, std::memory_order_relaxed);
}

// Each thread counts its own nodes and seldepth; the main thread sums them.
inline void search_count_node(int thread) {
  std::atomic_ref<int64_t> count(search_stats.counters[thread].nodes);
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
inline int64_t search_thread_nodes(int thread) {
  return std::atomic_ref<int64_t>(search_stats.counters[thread].nodes).load(std::memory_order_relaxed);
}
inline int search_thread_seldepth(int thread) {
  return std::atomic_ref<int>(search_stats.counters[thread].seldepth).load(std::memory_order_relaxed);
}
inline void search_raise_seldepth(int thread, int height) {
  std::atomic_ref<int> deepest(search_stats.counters[thread].seldepth);
  if (height > deepest.load(std::memory_order_relaxed)) {
    deepest.store(height, std::memory_order_relaxed);
  }
}

extern bool show_output;
extern bool poll_input;
extern bool show_pv;
extern bool show_depth;
extern bool show_depth_stats;
extern bool show_current_move;
extern bool show_periodic;

void search_reset();
void search_set_output(bool on);
// The elapsed time and the nodes a second, as often as the search likes: one clock read.
void search_refresh_stats();
// The processor load of the search so far: a costlier read (every thread's time), for
// the lines that show it.
void search_refresh_load();
int64_t search_total_nodes();
int search_max_seldepth();
// Empties the best lines from index `first` on (0: all of them).
void best_lines_clear(int first);
void best_lines_sort();
void pv_prepend(uint16_t* pv, int move, const uint16_t* child);
bool pv_text(const uint16_t* pv, char* buffer, int size);

// What reads waiting input during a search: the front end hands it over at start-up,
// and the periodic poll calls it while poll_input is on. Without one, input waits.
using search_input_reader = void (*)();
void search_set_input_reader(search_input_reader reader);

// The periodic poll and the reports.
void search_poll();
void search_send_periodic();
void search_report_lines();
// Best line 0 again, as the line of the move to be played (when a level chose another
// move than the best).
void search_report_played_line();
// "info depth %d" at the start of an iteration; the first one also starts the search's
// record of the lines sent.
void search_report_iteration(int depth);
// The line of a root without legal moves: mated (score mate 0) or stalemate (cp 0).
void search_report_no_move(bool mated);
// The statistics line after an iteration.
void search_report_depth(int depth);
void search_report_current_move();
