// Move generation, legality and making/unmaking moves on a few typical positions.
#include <benchmark/benchmark.h>

#include "board/attacks.h"
#include "board/evasions.h"
#include "board/keys.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/values.h"
#include "eval/pst.h"
#include "ground/options.h"
#include "search/records.h"
#include "shell/protocol.h"
#include "tools/perft.h"

namespace {

const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};
// Must match the number of entries in POSITIONS: it sizes the array of boards and bounds every
// DenseRange below, so arguments run from 0 to 3. Too small leaves a position unmeasured, too
// large reads past the end of POSITIONS.
constexpr int POSITION_COUNT = 4;

// Every benchmark comes here through position(), so the flag makes repeated calls return at once.
void tables_init() {
  static bool done = false;
  if (done) return;
  done = true;
  engine_tables_init();
  pst_build();
}

board boards[POSITION_COUNT];

// Reads the FEN again on each call, so a run starts from the listed position whatever an earlier
// benchmark did to the shared board. The tables are set up first, and the reference stays good
// because the boards are static.
board& position(benchmark::State& state) {
  tables_init();
  board& b = boards[state.range(0)];
  board_from_fen(b, POSITIONS[state.range(0)]);
  return b;
}

void BM_ListPseudo(benchmark::State& state) {
  board& b = position(state);
  move_list list;
  for (auto _ : state) {
    list_pseudo(list, b);
    benchmark::DoNotOptimize(list.count);
  }
}
BENCHMARK(BM_ListPseudo)->DenseRange(0, POSITION_COUNT - 1);

void BM_ListLegal(benchmark::State& state) {
  board& b = position(state);
  move_list list;
  for (auto _ : state) {
    list_legal(list, b);
    benchmark::DoNotOptimize(list.count);
  }
}
BENCHMARK(BM_ListLegal)->DenseRange(0, POSITION_COUNT - 1);

// One iteration makes both lists, so the time reported is that of the pair.
void BM_ListTacticalAndQuiet(benchmark::State& state) {
  board& b = position(state);
  move_list tactical, quiet;
  for (auto _ : state) {
    list_tactical(tactical, b);
    list_quiet(quiet, b);
    benchmark::DoNotOptimize(tactical.count + quiet.count);
  }
}
BENCHMARK(BM_ListTacticalAndQuiet)->DenseRange(0, POSITION_COUNT - 1);

void BM_QuietChecks(benchmark::State& state) {
  board& b = position(state);
  move_list list;
  for (auto _ : state) {
    list_quiet_checks(list, b);
    benchmark::DoNotOptimize(list.count);
  }
}
BENCHMARK(BM_QuietChecks)->DenseRange(0, POSITION_COUNT - 1);

// Every legal move of the position made and unmade once per iteration.
void BM_MakeUnmake(benchmark::State& state) {
  board& b = position(state);
  move_list list;
  // Listed once, outside the timing; the list stays valid because each move is unmade before the
  // next is made.
  list_legal(list, b);
  for (auto _ : state) {
    for (int i = 0; i < list.count; i++) {
      undo_state undo;
      make_move(b, list.moves[i], undo);
      unmake_move(b, list.moves[i], undo);
    }
    benchmark::DoNotOptimize(b.hash_key);
  }
  // An item is one make and unmake pair: the start position has 20 legal moves, so 1000 iterations
  // count as 20000 items.
  state.SetItemsProcessed(state.iterations() * list.count);
}
BENCHMARK(BM_MakeUnmake)->DenseRange(0, POSITION_COUNT - 1);

void BM_Perft(benchmark::State& state) {
  board& b = position(state);
  for (auto _ : state) {
    // Zeroed in each iteration so that after the loop it holds the nodes of one perft, which the
    // multiplication by the iterations below relies on.
    search_stats.counters[0].nodes = 0;
    perft_count(b, 3);
    benchmark::DoNotOptimize(search_stats.counters[0].nodes);
  }
  state.SetItemsProcessed(state.iterations() * search_stats.counters[0].nodes);
}
BENCHMARK(BM_Perft)->DenseRange(0, POSITION_COUNT - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
