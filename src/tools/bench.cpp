#include "tools/bench.h"

#include <cinttypes>
#include <cstdlib>

#include "board/legality.h"
#include "board/move.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "ground/options.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "search/ordering.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/trans.h"
#include "tools/bench_positions.h"

bench_result bench_results[BENCH_RESULT_COUNT];

namespace {

void bench_result_clear(bench_result& result) {
  result.line.move = NO_MOVE;
  result.line.value = 0;
  result.line.bound = 0;
  result.line.depth = 0;
  result.line.nodes = 0;
  result.line.time = 0.0;
  result.line.pv[0] = NO_MOVE;
  result.speed = 0.0;
  result.search_nodes = 0;
  result.search_seconds = 0.0;
}

}  // namespace

void test_state_reset() {
  pawn_table_clear();
  search_reset();
  material_table_clear();
  trans_wipe();
  egtb_reset_counters();
  egbb_reset_counters();
}

void bench_search(board& b) {
  picker_tables_init();
  list_legal(root_list, b);
  board_clone(search_board, b);
  root_prepare(root_list, search_board);
  trans_new_search();
  timer_reset(search_stats.search_timer);
  timer_start(search_stats.search_timer);
  for (int depth = 1; depth <= search_limits.depth_limit; depth++) {
    board_clone(search_board, b);
    search_iteration(root_list, search_board, depth,
                     depth == 1 ? ROOT_FIRST_ITERATION : ROOT_NORMAL);
    search_refresh_stats();
  }
  timer_stop(search_stats.search_timer);
}

void bench_search_position(const char* fen, int depth) {
  // The search records take their output and polling switches from the output switch
  // when they are reset: off for this search, whatever the caller's setting.
  bool output = show_output;
  search_set_output(false);
  test_state_reset();
  search_set_output(output);
  search_limits.has_depth_limit = true;
  search_limits.depth_limit = depth < BENCH_MAX_DEPTH ? depth : BENCH_MAX_DEPTH;
  static board position;
  board_from_fen(position, fen, option_is_on("UCI_Chess960"));
  // The wiped table is backed with memory before the clock starts.
  table_memory_wait();
  bench_search(position);
}

void bench_results_clear() {
  for (bench_result& result : bench_results) bench_result_clear(result);
}

void bench_run(int depth) {
  bench_results_clear();
  search_set_output(false);
  threads_start();
  for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
    bench_search_position(bench_positions[i], depth);
    bench_result& result = bench_results[i];
    result.line = best_lines[0];
    result.speed = search_stats.nps;
    result.search_nodes = search_total_nodes();
    result.search_seconds = timer_wall(search_stats.search_timer);
  }
  threads_stop();
  bench_report();
  search_set_output(true);
}

int64_t bench_total_nodes() {
  int64_t total = 0;
  for (int i = 0; i < BENCH_POSITION_COUNT; i++) total += bench_results[i].search_nodes;
  return total;
}

double bench_total_seconds() {
  double total = 0.0;
  for (int i = 0; i < BENCH_POSITION_COUNT; i++) total += bench_results[i].search_seconds;
  return total;
}

void bench_report() {
  send_line("%s", "");
  send_line("*** Benchmark result ***");
  send_line("%s", "");
  double time = 0.0;
  double speed = 0.0;
  for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
    const bench_result& result = bench_results[i];
    char move[MOVE_TEXT_SIZE];
    char pv[PV_TEXT_SIZE];
    move_text(result.line.move, move, sizeof move);
    pv_text(result.line.pv, pv, sizeof pv);
    send_line("Fen<%d> depth %d time %.2fs speed %.0f nps score %d move %s pv %s", i + 1,
              result.line.depth, result.line.time, result.speed, result.line.value, move, pv);
    time += result.line.time;
    speed += result.speed;
  }
  send_line("%s", "");
  send_line("Overall time %.2fs speed %.0f nps", time, speed / BENCH_POSITION_COUNT);
  // The regression signature: at one thread the same build prints the same total.
  send_line("Total nodes %" PRId64, bench_total_nodes());
}
