// The benchmark: the built-in positions, each searched to a fixed depth from cleared
// caches, then one result line per position and a summary.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/records.h"
#include "search/request.h"

constexpr int BENCH_RESULT_COUNT = 256;
// The deepest iteration a benchmark search runs, the search driver's own ceiling.
constexpr int BENCH_MAX_DEPTH = 63;

// What one position's search left: best line 0 and the speed at its end, with the
// search's whole node count and its real time.
struct bench_result {
  best_line line;
  double speed;
  int64_t search_nodes;
  double search_seconds;
};

extern bench_result bench_results[BENCH_RESULT_COUNT];

// "debug bench N": every position to depth N with the helper threads awake and the
// search output off; the report follows the last search.
void bench_run(int depth);
// Clears every cache and counter that could carry information from one search to the
// next, then searches the position of the FEN text to the depth, without book or
// output. Shared by the benchmark command and the search benchmarks.
void bench_search_position(const char* fen, int depth, search_result& result);
void bench_report();
void bench_results_clear();
// The sum of the searches' nodes and of their real times over the positions.
int64_t bench_total_nodes();
double bench_total_seconds();
