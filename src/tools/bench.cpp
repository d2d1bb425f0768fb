// The benchmark command: its searches and its report.
#include "tools/bench.h"

#include <cinttypes>
#include <cstdlib>

#include "board/move.h"
#include "ground/options.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "tools/bench_positions.h"

// Searches a fixed list of positions one after another and prints a line for each, then the
// totals. A run first clears the shared result array, then fills entry i from the search of
// position i. The report and the two total functions read that array afterwards, so their figures
// belong to the latest run.
bench_result bench_results[BENCH_RESULT_COUNT];

namespace {

void bench_result_clear(bench_result& result) {
  result.line.move = NO_MOVE;
  result.line.value = 0;
  result.line.bound = 0;
  result.line.depth = 0;
  result.line.nodes = 0;
  result.line.time = 0.0;
  // Only the first move is reset; the rest of the array keeps its old contents.
  result.line.pv[0] = NO_MOVE;
  result.speed = 0.0;
  result.search_nodes = 0;
  result.search_seconds = 0.0;
}

}  // namespace

void bench_search_position(const char* fen, int depth, search_result& result) {
  // Quiet and deaf to input, whatever the caller's output setting.
  const bool output = show_output;
  search_set_output(false);
  // Done before every position, so that no search profits from table entries left by the one
  // before.
  search_new_game();
  // One board serves all calls and is set up anew by each, so two calls must not overlap.
  static board position;
  board_from_fen(position, fen, option_is_on("UCI_Chess960"));
  // The wiped table is backed with memory before the clock starts.
  table_memory_wait();
  search_request request;
  request.position = &position;
  // The depth is capped from above only.
  request.depth = depth < BENCH_MAX_DEPTH ? depth : BENCH_MAX_DEPTH;
  request.plain = true;
  search_go(request, result);
  search_set_output(output);
}

void bench_results_clear() {
  for (bench_result& result : bench_results) bench_result_clear(result);
}

void bench_run(int depth) {
  bench_results_clear();
  search_set_output(false);
  search_result found;
  for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
    bench_search_position(bench_positions[i], depth, found);
    bench_result& result = bench_results[i];
    // A search that returns no line leaves the cleared entry, with NO_MOVE and depth 0, while its
    // speed, nodes and seconds are still stored.
    if (!found.lines.empty()) result.line = found.lines[0];
    result.speed = found.nps;
    result.search_nodes = found.nodes;
    result.search_seconds = found.seconds;
  }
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
    // Adds up the time of the reported lines, whereas bench_total_seconds sums the time of the
    // whole searches.
    time += result.line.time;
    speed += result.speed;
  }
  send_line("%s", "");
  // The speed is a plain mean over positions, not nodes divided by time: with two positions at
  // 1000000 and 3000000 nps it prints 2000000, however long each took.
  send_line("Overall time %.2fs speed %.0f nps", time, speed / BENCH_POSITION_COUNT);
  // The regression signature: at one thread the same build prints the same total.
  send_line("Total nodes %" PRId64, bench_total_nodes());
}
