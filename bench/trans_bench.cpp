// Transposition table: the cost of allocating and wiping the largest table (which
// the deferred initialisation pays before "readyok"), and of probes and stores.
#include <benchmark/benchmark.h>

#include <string>

#include "ground/options.h"
#include "search/trans.h"

namespace {

void set_hash(int megabytes) {
  static bool ready = false;
  if (!ready) {
    options_init();
    option_set_select(0);
    ready = true;
  }
  option_assign("Hash", std::to_string(megabytes).c_str());
}

uint64_t next_key(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Allocation and clearing of a table as "isready" or "setoption name Hash" pay it.
void BM_trans_allocate(benchmark::State& state) {
  set_hash(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    trans_allocate();
    benchmark::DoNotOptimize(trans_entry_count());
    state.PauseTiming();
    trans_release();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_trans_allocate)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// "ucinewgame" on a table whose every page has been written.
void BM_trans_wipe_used_table(benchmark::State& state) {
  set_hash(static_cast<int>(state.range(0)));
  trans_allocate();
  uint64_t seed = 88172645463325252ull;
  for (auto _ : state) {
    state.PauseTiming();
    for (uint64_t i = 0; i < trans_entry_count(); i += 256) {
      trans_save((next_key(seed) & ~uint64_t{0xFFFFFFFF}) | i, 1, 4, 0, 0, 0);
    }
    state.ResumeTiming();
    trans_wipe();
  }
  trans_release();
}
BENCHMARK(BM_trans_wipe_used_table)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(2);

// A store followed by a probe of random keys, on a table already touched.
void BM_trans_save_probe(benchmark::State& state) {
  set_hash(64);
  trans_allocate();
  uint64_t seed = 2463534242ull;
  for (uint64_t i = 0; i < 1 << 22; i++) trans_save(next_key(seed), 1, 4, 0, 0, 0);
  trans_new_search();
  trans_probe_result result{};
  for (auto _ : state) {
    uint64_t key = next_key(seed);
    trans_save(key, 0x0101, 6, -20, 40, 3);
    benchmark::DoNotOptimize(trans_probe(key ^ 0x100000000ull, true, result));
  }
  trans_release();
}
BENCHMARK(BM_trans_save_probe);

}  // namespace

BENCHMARK_MAIN();
