// Search speed of one thread: the sixteen benchmark positions, each searched to a
// fixed depth from empty caches (a 16 MB table) by the routine of "debug bench".
// Reports nodes per second over all positions and the time to reach the depth
// (search_s, the sum over the positions).
//
//   search_bench [--depth=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ground/options.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"
#include "shell/protocol.h"
#include "tools/bench.h"
#include "tools/bench_positions.h"

namespace {

int bench_depth = 10;

void engine_prepare() {
  engine_tables_init();
  option_assign("OwnBook", "false");
  option_assign("Hash", "16");
  engine_init_once();
  trans_allocate();
  search_set_output(false);
}

void search_fixed_depth(benchmark::State& state) {
  int64_t nodes = 0;
  double seconds = 0.0;
  double processor_seconds = 0.0;
  search_result found;
  for (auto _ : state) {
    nodes = 0;
    seconds = 0.0;
    processor_seconds = 0.0;
    for (const char* fen : bench_positions) {
      bench_search_position(fen, bench_depth, found);
      nodes += found.nodes;
      seconds += found.seconds;
      processor_seconds += found.processor_seconds;
      benchmark::DoNotOptimize(found.move);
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
