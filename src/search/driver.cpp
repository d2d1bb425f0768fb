// The search driver: the book, the root's preparation, iterative deepening and the
// time rules between iterations.
#include "search/driver.h"

#include "board/legality.h"
#include "board/move.h"
#include "board/values.h"
#include "ground/options.h"
#include "ground/output.h"
#include "knowledge/book.h"
#include "search/interior.h"
#include "search/level.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/root.h"
#include "search/root_tables.h"
#include "search/threads.h"
#include "search/trans.h"

double go_received_wall = 0.0;
std::vector<best_line> iteration_lines[2];
double time_emergency = 0.0;

namespace {

constexpr int MAX_ITERATIONS = 64;
constexpr int SINGLE_REPLY_DEPTH = 4;
constexpr int EASY_MOVE_MARGIN = 150;
constexpr int MOVE_OVERHEAD_MIN = 0;
constexpr int MOVE_OVERHEAD_MAX = 5000;
// A limited level's search polls this many times over its budget (keeping to it within
// a few percent, and spreading a paced one evenly), but not more often than every
// LEVEL_POLL_MIN nodes.
constexpr int64_t LEVEL_POLLS = 32;
constexpr int64_t LEVEL_POLL_MIN = 16;

// Keeps the root moves that are among `chosen` (none chosen: all); when none of them is
// legal, all the moves stay. True when the root was cut down.
bool restrict_root(move_list& root, const move_list& chosen) {
  if (chosen.count == 0) return false;
  int kept = 0;
  for (int i = 0; i < root.count; i++) {
    if (!list_contains(chosen, root.moves[i])) continue;
    root.moves[kept] = root.moves[i];
    root.scores[kept] = root.scores[i];
    kept++;
  }
  if (kept == 0) return false;
  root.count = kept;
  return true;
}

bool book_answer() {
  // The book describes standard chess only.
  if (!option_is_on("OwnBook") || option_is_on("UCI_Chess960") || search_limits.infinite ||
      search_limits.book_off || search_limits.search_moves.count > 0) {
    return false;
  }
  int move = book_pick_move(protocol_board);
  if (move == NO_MOVE) return false;
  best_line& line = best_lines[0];
  line.move = move;
  line.value = 1;
  line.bound = 3;
  line.depth = 1;
  line.pv[0] = static_cast<uint16_t>(move);
  line.pv[1] = NO_MOVE;
  search_control.root_move_count = 1;
  char text[8];
  move_text(move, text, sizeof text);
  send_line("info string book hit %s", text);
  return true;
}

void start_clock() {
  timer_reset(search_stats.search_timer);
  timer_start(search_stats.search_timer);
  if (go_received_wall > 0.0 && go_received_wall <= search_stats.search_timer.start_wall) {
    search_stats.search_timer.start_wall = go_received_wall;
  }
  go_received_wall = 0.0;
}

bool iteration_limit_reached(int depth) {
  const search_limits_record& limits = search_limits;
  const search_control_record& control = search_control;
  double elapsed = search_stats.elapsed;
  if (limits.has_depth_limit && depth >= limits.depth_limit) return true;
  if (limits.has_time_limit && elapsed >= limits.time_target && !control.value_dropped_before) {
    return true;
  }
  if (limits.has_node_limit && search_total_nodes() >= limits.node_limit) return true;
  if (level_budget_spent()) return true;
  // A paced level searches its whole budget over its time, within the clock's hard limit.
  if (level_paced()) return false;
  if (limits.has_time_limit && elapsed >= 0.2 * limits.time_target && control.easy_move) {
    return true;
  }
  return limits.has_time_limit && elapsed >= 0.6 * limits.time_target &&
         !control.value_dropped_before && !control.best_changed;
}

// A search stopped before any root move was scored answers with the first root
// move, which the root's preparation put first.
void answer_unscored_root(const move_list& list) {
  best_line& line = best_lines[0];
  if (line.move != NO_MOVE || list.count == 0) return;
  line.move = list.moves[0];
  line.pv[0] = static_cast<uint16_t>(list.moves[0]);
  line.pv[1] = NO_MOVE;
}

// The fixed part of the clock's reserve, in seconds: what the interface, the pipes and
// the operating system may take of each move's time.
double move_overhead() {
  int milliseconds = option_int("Move Overhead");
  if (milliseconds < MOVE_OVERHEAD_MIN) milliseconds = MOVE_OVERHEAD_MIN;
  if (milliseconds > MOVE_OVERHEAD_MAX) milliseconds = MOVE_OVERHEAD_MAX;
  return milliseconds / 1000.0;
}

// A limited level searches its node budget after its first look, checked often enough
// to keep close to a small one, and the root moves it draws from with exact values.
// With the side's clock it takes its time over them.
void level_limits() {
  if (!level.active) return;
  if (search_params.multi_pv < level.candidates) search_params.multi_pv = level.candidates;
  if (level.nodes <= 0) return;
  const search_limits_record& limits = search_limits;
  const bool paced = limits.clock && limits.has_time_limit && !limits.infinite;
  level_budget_start(paced ? limits.time_target : 0.0);
  int64_t interval = level.nodes / LEVEL_POLLS;
  if (interval < LEVEL_POLL_MIN) interval = LEVEL_POLL_MIN;
  if (interval < search_control.poll_interval) {
    search_control.poll_interval = static_cast<int>(interval);
    search_control.poll_countdown = static_cast<int>(interval);
  }
}

}  // namespace

void time_allocate(double time, double increment, int moves_to_go) {
  double reserve = time * 0.95 - move_overhead();
  if (reserve < 0.0) reserve = 0.0;
  double total = reserve + increment * (moves_to_go - 1);
  double target = total / moves_to_go * (option_is_on("Ponder") ? 1.25 : 1.0);
  if (target > reserve) target = reserve;
  double max = total * 0.5;
  if (max < target) max = target;
  if (max > reserve) max = reserve;
  double extended = total * 0.25;
  if (extended < target) extended = target;
  if (extended > reserve) extended = reserve;
  search_limits.time_target = target;
  search_limits.time_max = max;
  search_limits.time_extended = extended;
  // Even the first iteration must leave most of the clock untouched.
  time_emergency = time * 0.3;
  if (time_emergency < max) time_emergency = max;
}

void search_check_emergency() {
  search_control_record& control = search_control;
  if (control.stop_allowed) return;  // past the first iteration the poll's rules apply
  const search_limits_record& limits = search_limits;
  // Inside the first iteration only "stop", the node limit and the hard limit of a
  // running clock end the search; nothing but "stop" ends an infinite or ponder
  // search.
  bool stop = control.stop_requested;
  if (!limits.infinite) {
    if (limits.has_node_limit && search_total_nodes() >= limits.node_limit) stop = true;
    if (limits.has_time_limit && timer_wall(search_stats.search_timer) >= time_emergency) {
      stop = true;
    }
  }
  if (!stop) return;
  control.stop_allowed = true;
  search_stop_now();
}

void search_run() {
  // The search starts here: the positions played before count as the game's past.
  board_mark_root(protocol_board);
  iteration_lines[0].clear();
  iteration_lines[1].clear();
  root_tables_clear();
  level_prepare(protocol_board);
  if (book_answer()) return;

  move_list legal;
  list_legal(legal, protocol_board);
  if (legal.count <= 1) {
    search_limits.has_depth_limit = true;
    search_limits.depth_limit = SINGLE_REPLY_DEPTH;
  }
  list_copy(root_list, legal);
  const bool restricted = restrict_root(root_list, search_limits.search_moves);

  board_copy_position(search_board, protocol_board);
  start_clock();
  trans_new_search();
  picker_tables_init();
  root_prepare(root_list, search_board);
  if (search_limits.multi_pv > 0) {
    search_params.multi_pv = search_limits.multi_pv < BEST_LINE_COUNT ? search_limits.multi_pv
                                                                      : BEST_LINE_COUNT;
  }
  // The tables choose among all the moves; a chosen few are searched as they are.
  if (!restricted) root_tables_filter(root_list, protocol_board);
  level_limits();
  const int multi_pv = search_params.multi_pv;
  threads_start();

  search_control_record& control = search_control;
  for (int depth = 1; depth < MAX_ITERATIONS; depth++) {
    search_report_iteration(depth);
    control.value_dropped = false;
    control.best_changed = false;
    control.root_unstable = false;
    board_copy_position(search_board, protocol_board);
    int kind = multi_pv > 1 ? ROOT_MULTI_PV : (depth == 1 ? ROOT_FIRST_ITERATION : ROOT_NORMAL);
    search_iteration(root_list, search_board, depth, kind);
    search_refresh_stats();
    search_report_depth(depth);
    if (!search_stopped()) level_note_iteration();
    if (depth == 1 && !search_stopped()) level_first_look_done(search_total_nodes());

    control.stop_allowed = true;
    if (search_stopped()) break;
    if (search_limits.keep_iterations) {
      iteration_lines[1].swap(iteration_lines[0]);
      iteration_lines[0].assign(best_lines, best_lines + multi_pv);
    }
    if (depth == 1 && root_list.count >= 2 &&
        root_list.scores[0] >= root_list.scores[1] + EASY_MOVE_MARGIN) {
      control.easy_move = true;
    }
    if (depth >= 2) {
      control.value_dropped_before = control.value_dropped;
      control.value_dropped = false;
    }
    control.previous_value = best_lines[0].value;
    if (iteration_limit_reached(depth)) control.limit_reached = true;
    if (control.stop_requested || level_budget_spent() ||
        (control.limit_reached && !search_limits.infinite)) {
      break;
    }
  }

  threads_stop();
  answer_unscored_root(root_list);
  if (root_list.count == 0) search_report_no_move(board_is_checkmate(search_board));
  level_choose();
}

void search_run_plain(const board& position) {
  picker_tables_init();
  board_clone(search_board, position);
  list_legal(root_list, search_board);
  root_prepare(root_list, search_board);
  trans_new_search();
  timer_reset(search_stats.search_timer);
  timer_start(search_stats.search_timer);
  threads_start();
  for (int depth = 1; depth <= search_limits.depth_limit; depth++) {
    board_clone(search_board, position);
    search_iteration(root_list, search_board, depth,
                     depth == 1 ? ROOT_FIRST_ITERATION : ROOT_NORMAL);
    search_refresh_stats();
  }
  threads_stop();
  timer_stop(search_stats.search_timer);
}
