// Search speed of one thread: the sixteen benchmark positions, each searched to a
// fixed depth from empty caches (a 16 MB table). Reports nodes per second over all
// positions and the time to reach the depth (search_s, the sum over the positions).
//
//   search_bench [--depth=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/values.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/root.h"
#include "search/trans.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/protocol.h"

namespace {

const char* const BENCH_POSITIONS[16] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
};

int bench_depth = 10;

void engine_prepare() {
  engine_tables_init();
  option_assign("OwnBook", "false");
  option_assign("Hash", "16");
  engine_init_once();
  trans_allocate();
  search_set_output(false);
}

// One position to the fixed depth, from empty caches, as the engine's own
// benchmark does it.
void search_position(const char* fen) {
  pawn_table_clear();
  search_reset();
  material_table_clear();
  trans_wipe();
  table_memory_wait();
  board b;
  board_from_fen(b, fen);
  picker_tables_init();
  list_legal(root_list, b);
  board_clone(search_board, b);
  root_prepare(root_list, search_board);
  trans_new_search();
  timer_start(search_stats.search_timer);
  for (int depth = 1; depth <= bench_depth; depth++) {
    board_clone(search_board, b);
    search_iteration(root_list, search_board, depth, depth == 1 ? ROOT_FIRST_ITERATION : ROOT_NORMAL);
    search_refresh_stats();
  }
  timer_stop(search_stats.search_timer);
}

void search_fixed_depth(benchmark::State& state) {
  int64_t nodes = 0;
  double seconds = 0.0;
  double processor_seconds = 0.0;
  for (auto _ : state) {
    nodes = 0;
    seconds = 0.0;
    processor_seconds = 0.0;
    for (const char* fen : BENCH_POSITIONS) {
      search_position(fen);
      nodes += search_total_nodes();
      seconds += timer_wall(search_stats.search_timer);
      processor_seconds += timer_process(search_stats.search_timer);
      benchmark::DoNotOptimize(best_lines[0].move);
    }
  }
  state.counters["depth"] = bench_depth;
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["search_s"] = seconds;
  state.counters["nps"] = seconds > 0.0 ? static_cast<double>(nodes) / seconds : 0.0;
  // Nodes per second of processor time: the speed on a machine shared with other work.
  state.counters["nps_cpu"] =
      processor_seconds > 0.0 ? static_cast<double>(nodes) / processor_seconds : 0.0;
}

}  // namespace

BENCHMARK(search_fixed_depth)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  // Our own flag first; the rest belongs to the benchmark library.
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    if (strncmp(argv[i], "--depth=", 8) == 0) {
      bench_depth = atoi(argv[i] + 8);
      if (bench_depth < 1) bench_depth = 1;
      if (bench_depth > 63) bench_depth = 63;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  engine_prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
