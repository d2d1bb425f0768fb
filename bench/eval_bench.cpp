// The cost of one static evaluation, averaged over a fixed set of positions
// (the benchmark positions and positions reached from them in seeded random
// games), with the material and pawn caches warm as they are in a search.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/squares.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "ground/options.h"
#include "shell/protocol.h"
#include "tools/bench_positions.h"

namespace {

void eval_tables_init() {
  engine_tables_init();
  pawn_table_init();
  material_table_init();
  pst_build();
  evaluation_init();
}

// 16 positions, each followed by 15 positions of a seeded random game.
std::vector<board> bench_boards() {
  std::vector<board> boards;
  std::mt19937 random(7);
  board b;
  for (const char* fen : bench_positions) {
    board_from_fen(b, fen);
    boards.push_back(b);
    for (int ply = 0; ply < 15; ply++) {
      move_list moves;
      list_legal(moves, b);
      if (moves.count == 0) break;
      undo_state undo;
      make_move(b, moves.moves[random() % moves.count], undo);
      boards.push_back(b);
    }
  }
  return boards;
}

void evaluate_mean(benchmark::State& state) {
  eval_tables_init();
  const std::vector<board> boards = bench_boards();
  for (const board& b : boards) benchmark::DoNotOptimize(evaluate(b, 0));  // warm caches
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate(boards[i], 0));
    if (++i == boards.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["positions"] = static_cast<double>(boards.size());
}
BENCHMARK(evaluate_mean);

}  // namespace

BENCHMARK_MAIN();
