// The shared search records: reset, node counts and the best lines.
#include "search/records.h"

#include <cstring>

#include "board/move.h"
#include "board/values.h"
#include "ground/options.h"

// Holds the records one search writes and reports from, and puts them back to their starting
// state. search_reset replaces the limits, the control flags and the statistics, so it must run
// before a new search's limits are filled in. Node counts stay per thread and are summed on
// request. Lines of play are move arrays ended by NO_MOVE: pv_prepend builds them from the child's
// line upwards and pv_text writes them out.
search_limits_record search_limits;
search_control_record search_control;
search_stats_record search_stats;
best_line best_lines[BEST_LINE_COUNT + 1];

bool show_output = true;
bool poll_input = true;
bool show_pv = true;
bool show_depth = true;
bool show_depth_stats = true;
bool show_current_move = true;
bool show_periodic = true;

namespace {

constexpr int POLL_INTERVAL = 10000;

void best_line_clear(best_line& line) {
  line.move = NO_MOVE;
  line.value = SCORE_NONE;
  line.bound = 0;
  line.depth = 0;
  line.nodes = 0;
  line.time = 0.0;
  line.pv[0] = NO_MOVE;
}

}  // namespace

void search_reset() {
  search_limits = search_limits_record{};
  search_control = search_control_record{};
  search_control.poll_countdown = POLL_INTERVAL;
  search_control.poll_interval = POLL_INTERVAL;
  search_stats = search_stats_record{};
  timer_reset(search_stats.search_timer);
  best_lines_clear(0);
  // search_set_output changes show_output alone; the switches that the poll and the reports test
  // follow it only here, at the next reset.
  poll_input = show_output;
  show_pv = show_output;
  show_depth = show_output;
  show_depth_stats = show_output;
  show_current_move = show_output;
  show_periodic = show_output;
}

void search_set_output(bool on) { show_output = on; }

void search_refresh_stats() {
  search_stats.elapsed = timer_wall(search_stats.search_timer);
  search_stats.nps = search_stats.elapsed >= 1.0
                         ? static_cast<double>(search_total_nodes()) / search_stats.elapsed
                         : 0.0;
}

void search_refresh_load() { search_stats.cpu_load = timer_load(search_stats.search_timer); }

int64_t search_total_nodes() {
  int64_t total = 0;
  for (int thread = 0; thread < MAX_THREADS; thread++) total += search_thread_nodes(thread);
  return total;
}

int search_max_seldepth() {
  int deepest = 0;
  for (int thread = 0; thread < MAX_THREADS; thread++) {
    int depth = search_thread_seldepth(thread);
    deepest = depth > deepest ? depth : deepest;
  }
  return deepest;
}

void best_lines_clear(int first) {
  if (first < 0) first = 0;
  for (int i = first; i < BEST_LINE_COUNT; i++) best_line_clear(best_lines[i]);
}

void pv_prepend(uint16_t* pv, int move, const uint16_t* child) {
  pv[0] = static_cast<uint16_t>(move);
  int i = 0;
  // At most PV_SIZE - 2 = 254 child moves are copied, which leaves room for the move in front and
  // the closing NO_MOVE. The two arrays must differ, as a forward copy in place would repeat the
  // first move.
  while (i < PV_SIZE - 2 && child[i] != NO_MOVE) {
    pv[i + 1] = child[i];
    i++;
  }
  pv[i + 1] = NO_MOVE;
}

bool pv_text(const uint16_t* pv, char* buffer, int size) {
  if (size < PV_TEXT_SIZE) return false;
  int length = 0;
  buffer[0] = '\0';
  for (int i = 0; i < PV_SIZE && pv[i] != NO_MOVE; i++) {
    char move[8];
    if (!move_text(pv[i], move, sizeof move)) break;
    int needed = static_cast<int>(strlen(move)) + (length > 0 ? 1 : 0);
    // A move goes in whole or not at all, with a byte kept for the final zero. Four-letter moves
    // stop at 102 of them: 4 + 101 * 5 = 509 characters, and one more would need 514 of the 512.
    if (length + needed >= size) break;
    if (length > 0) buffer[length++] = ' ';
    strcpy(buffer + length, move);
    length += static_cast<int>(strlen(move));
  }
  return true;
}
