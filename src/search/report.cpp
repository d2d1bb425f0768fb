// The periodic poll, the limit rules it applies and every "info" line of a search.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/move.h"
#include "board/values.h"
#include "eval/wdl_model.h"
#include "ground/options.h"
#include "ground/output.h"
#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "search/interior.h"
#include "search/level.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/root_tables.h"
#include "search/trans.h"

namespace {

constexpr int VALUE_DROP = 50;
// The longest wait of a paced level between two looks at the input.
constexpr double PACE_WAIT_MAX = 0.005;

search_input_reader input_reader = nullptr;

int64_t tablebase_hits() { return egtb_hit_count() + egbb_hit_count(); }

int multipv_count() {
  int count = option_int("MultiPV");
  if (count < 1) return 1;
  if (count > BEST_LINE_COUNT) return BEST_LINE_COUNT;
  return count;
}

// The time rules; each may end the search, so together they are one test.
bool time_limit_reached() {
  const search_limits_record& limits = search_limits;
  const search_control_record& control = search_control;
  double elapsed = search_stats.elapsed;
  if (elapsed >= limits.time_max) return true;
  // A paced level takes the time its pace gives it: its budget ends the search.
  if (level_paced()) return false;
  if (elapsed >= limits.time_extended && control.root_unstable) return true;
  return elapsed >= limits.time_target && !control.value_dropped &&
         !control.value_dropped_before && !control.root_unstable &&
         control.current_move_number == 0;
}

void apply_limits() {
  search_control_record& control = search_control;
  if (search_limits.has_depth_limit && control.root_depth > search_limits.depth_limit) {
    control.limit_reached = true;
  }
  if (search_limits.has_node_limit && control.root_depth > 1 &&
      search_total_nodes() >= search_limits.node_limit) {
    control.limit_reached = true;
  }
  if (search_limits.has_time_limit && time_limit_reached()) control.limit_reached = true;
  // A level's budget ends even a search held for "stop" or "ponderhit": the answer
  // then waits for it.
  if (control.stop_allowed &&
      (control.stop_requested || level_budget_spent() ||
       (control.limit_reached && !search_limits.infinite))) {
    search_stop_now();
  }
}

// A paced level spreads its nodes over its time: while the search is ahead of its
// pace, it waits, reading the input.
void keep_level_pace() {
  for (;;) {
    const double due = level_pace_due(search_total_nodes());
    if (due <= search_stats.elapsed || search_control.stop_requested) return;
    const double wait = due - search_stats.elapsed;
    thread_sleep(wait < PACE_WAIT_MAX ? wait : PACE_WAIT_MAX);
    search_refresh_stats();
    if (poll_input && input_reader != nullptr) input_reader();
  }
}

// " wdl W D L" after a score when "UCI_ShowWDL" is on: the side to move's odds per
// mille. A draw the tables prove is a sure draw.
void wdl_text(int value, char* text, int size) {
  text[0] = '\0';
  if (!option_is_on("UCI_ShowWDL")) return;
  wdl_odds odds = wdl_model_odds(value, wdl_material(protocol_board));
  if (root_tables.active && root_tables.result == 0 && !root_tables.open) odds = {0, 1000, 0};
  if (board_mate_impossible(protocol_board)) odds = {0, 1000, 0};
  snprintf(text, size, " wdl %d %d %d", odds.win, odds.draw, odds.loss);
}

// What each line number last said in this search (all but its time and nodes): a line
// that says nothing new is not sent again.
constexpr int SENT_TEXT_SIZE = PV_TEXT_SIZE + 128;
char last_sent[BEST_LINE_COUNT + 1][SENT_TEXT_SIZE];

void send_best_line(int number, const best_line& line) {
  static const char* const BOUND_WORDS[4] = {"", " upperbound", " lowerbound", ""};
  char pv[PV_TEXT_SIZE];
  pv_text(line.pv, pv, sizeof pv);
  const int value = root_tables_shown(line.value, search_params.draw_value);
  int mate = score_to_mate_moves(value);
  char wdl[48];
  wdl_text(value, wdl, sizeof wdl);
  char said[SENT_TEXT_SIZE];
  snprintf(said, sizeof said, "depth %d seldepth %d score %s %d%s%s pv %s", line.depth,
           search_max_seldepth(), mate != 0 ? "mate" : "cp", mate != 0 ? mate : value, wdl,
           BOUND_WORDS[line.bound & 3], pv);
  if (number >= 1 && number <= BEST_LINE_COUNT) {
    if (strcmp(last_sent[number], said) == 0) return;
    snprintf(last_sent[number], SENT_TEXT_SIZE, "%s", said);
  }
  send_line("info multipv %d depth %d seldepth %d score %s %d%s%s time %.0f nodes %" PRId64
            " pv %s",
            number, line.depth, search_max_seldepth(), mate != 0 ? "mate" : "cp",
            mate != 0 ? mate : value, wdl, BOUND_WORDS[line.bound & 3], line.time * 1000.0,
            line.nodes, pv);
}

// A value at least 50 below the previous iteration's keeps the search going.
void judge_iteration() {
  search_control_record& control = search_control;
  if (best_lines[0].depth <= 1) return;
  if (best_lines[0].value <= control.previous_value - VALUE_DROP) {
    control.value_dropped = true;
    control.easy_move = false;
    control.limit_reached = false;
  } else {
    control.value_dropped = false;
  }
}

bool line_sinks_past(const best_line& line, const best_line& next) {
  return line.value < next.value && line.depth <= next.depth;
}

}  // namespace

void search_set_input_reader(search_input_reader reader) { input_reader = reader; }

void search_poll() {
  search_refresh_stats();
  threads_watch_machine(search_stats.elapsed);
  search_send_periodic();
  if (poll_input && input_reader != nullptr) input_reader();
  apply_limits();
  if (level_paced() && !search_stopped()) keep_level_pace();
}

void search_send_periodic() {
  if (!show_periodic) return;
  if (search_stats.elapsed < search_control.last_info_time + 1.0) return;
  search_control.last_info_time = search_stats.elapsed;
  search_refresh_load();
  send_line("info time %.0f nodes %" PRId64 " nps %.0f tbhits %" PRId64 " cpuload %.0f",
            search_stats.elapsed * 1000.0, search_total_nodes(), search_stats.nps, tablebase_hits(),
            search_stats.cpu_load * 1000.0);
  trans_send_hashfull();
}

void search_report_lines() {
  search_refresh_stats();
  best_lines_sort();
  if (show_pv) {
    int count = multipv_count();
    for (int i = 0; i < count; i++) {
      if (best_lines[i].bound != 0) send_best_line(i + 1, best_lines[i]);
    }
  }
  judge_iteration();
}

void search_report_played_line() {
  if (show_pv) send_best_line(1, best_lines[0]);
}

void search_report_iteration(int depth) {
  if (depth <= 1) {
    for (char* said : last_sent) said[0] = '\0';
  }
  if (show_depth) send_line("info depth %d", depth);
}

void search_report_no_move(bool mated) {
  if (!show_pv) return;
  const bool wdl = option_is_on("UCI_ShowWDL");
  if (mated) {
    send_line("info depth 0 score mate 0%s", wdl ? " wdl 0 0 1000" : "");
  } else {
    send_line("info depth 0 score cp 0%s", wdl ? " wdl 0 1000 0" : "");
  }
}

void search_report_depth(int depth) {
  if (!show_depth_stats) return;
  send_line("info depth %d seldepth %d time %.0f nodes %" PRId64 " nps %.0f tbhits %" PRId64, depth,
            search_max_seldepth(), search_stats.elapsed * 1000.0, search_total_nodes(),
            search_stats.nps, tablebase_hits());
}

void search_report_current_move() {
  if (!show_current_move) return;
  search_refresh_stats();
  if (search_stats.elapsed < 1.0) return;
  char move[8];
  move_text(search_control.current_move, move, sizeof move);
  send_line("info currmove %s currmovenumber %d", move, search_control.current_move_number + 1);
}

void best_lines_sort() {
  int count = search_control.root_move_count;
  if (count < 0) count = 0;
  if (count > BEST_LINE_COUNT) count = BEST_LINE_COUNT;
  // Stable insertion sort from the back; the end of the range stops every shift, so
  // line `count` (which may still hold a result) is left alone.
  for (int i = count - 2; i >= 0; i--) {
    if (!line_sinks_past(best_lines[i], best_lines[i + 1])) continue;
    best_line taken = best_lines[i];
    int j = i;
    while (j + 1 < count && line_sinks_past(taken, best_lines[j + 1])) {
      best_lines[j] = best_lines[j + 1];
      j++;
    }
    best_lines[j] = taken;
  }
}
