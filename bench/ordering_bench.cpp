// Move ordering: a whole node's worth of moves from the staged pickers, and the
// cheap case the stages exist for: a cut-off on the transposition move.
#include <benchmark/benchmark.h>

#include "board/attacks.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/squares.h"
#include "board/values.h"
#include "ground/options.h"
#include "search/ordering.h"
#include "shell/protocol.h"

namespace {

// The literal 3 in positions() and in the loops below is the length of this list; change them
// together.
const char* const POSITIONS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
};

struct bench_position {
  board b;
  attack_state attack;
};

// Fills the boards on the first call and hands the same ones to every benchmark, without setting
// them up again.
bench_position* positions() {
  static bench_position list[3];
  static bool ready = false;
  if (!ready) {
    engine_tables_init();
    picker_tables_init();
    for (int i = 0; i < 3; i++) {
      board_from_fen(list[i].b, POSITIONS[i]);
      // Computed from the board, so it has to follow the reading of the FEN.
      attack_state_fill(list[i].attack, list[i].b);
    }
    ready = true;
  }
  return list;
}

void BM_picker_all_moves(benchmark::State& state) {
  bench_position* list = positions();
  int64_t moves = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; i++) {
      sort_state sort;
      picker_init(sort, list[i].b, list[i].attack, 8, 4, NO_MOVE, 0);
      // Draws until NO_MOVE, which marks the end of the moves and so is not counted.
      for (int move; (move = picker_next(sort)) != NO_MOVE;) moves++;
    }
  }
  // The count already runs over all iterations and all three positions, so it is not multiplied by
  // the iterations.
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_picker_all_moves);

void BM_picker_trans_move_cutoff(benchmark::State& state) {
  bench_position* list = positions();
  // Squares count from a1 = 0 along the ranks: e5 is 4 * 8 + 4 = 36 and f7 is 6 * 8 + 5 = 53.
  const int trans = move_make(36, 53);  // e5f7 in the first position
  for (auto _ : state) {
    sort_state sort;
    picker_init(sort, list[0].b, list[0].attack, 8, 4, trans, 0);
    // Asks for a single move and drops the picker, as a node does when its first move cuts off.
    benchmark::DoNotOptimize(picker_next(sort));
  }
}
BENCHMARK(BM_picker_trans_move_cutoff);

void BM_quiesce_picker_all_moves(benchmark::State& state) {
  bench_position* list = positions();
  int64_t moves = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; i++) {
      sort_state sort;
      // A picker set up here must be drawn from with picker_next_quiesce.
      picker_init_quiesce(sort, list[i].b, list[i].attack, 0, true, NO_MOVE);
      for (int move; (move = picker_next_quiesce(sort)) != NO_MOVE;) moves++;
    }
  }
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_quiesce_picker_all_moves);

}  // namespace

BENCHMARK_MAIN();
