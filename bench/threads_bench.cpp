// Parallel speed-up: the sixteen benchmark positions searched to a fixed depth (13 by
// default) from empty caches ("ucinewgame") with a 64 MB table, at each thread count
// asked for, in one run. The thread counts take turns position by position, in an order
// that changes from one position to the next, so that a machine busy with other work
// slows them alike.
//
// For each thread count T it reports the time to the depth summed over the positions
// (time_T), the nodes (nodes_T), nodes per second (nps_T), and against the first count
// the speed-up in time (speedup_T = time_first / time_T) and in nodes per second
// (nps_ratio_T = nps_T / nps_first), and the processor time the searches got, in cores
// (cores_T: process time / time), and how often a thread without work blocked
// (blocks_T: only when the machine is busy with other work, or with more threads than
// processors).
//
// With --load the whole run has another program beside it: a child process that only
// burns processor time at normal priority, on no processor in particular, as a chess
// interface, a browser or an opponent engine that ponders would; with --load-nice=N it
// runs at that nice value instead (19: an indexer, a backup, a distributed-computing
// client). The figures then say how the thread counts fare on a machine that is not the
// engine's alone.
//
// With --quota=CPUS the searches run inside a control group limited to that many
// processors' worth of time, as in a container started with `docker --cpus`; the busy
// process stays outside it. Where the machine does not let the benchmark make such a
// group (not root, no processor controller) it says so and measures nothing.
//
//   threads_bench [--depth=N] [--threads=1,2,4,8] [--hash=MB] [--positions=N]
//                 [--rounds=N] [--load] [--load-nice=N] [--quota=CPUS] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "busy_process.h"
#include "cpu_quota.h"

#include "ground/options.h"
#include "ground/platform.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"
#include "shell/protocol.h"
#include "tools/bench.h"
#include "tools/bench_positions.h"

namespace {

int bench_depth = 13;
int bench_hash = 64;
int bench_positions_used = BENCH_POSITION_COUNT;
int bench_rounds = 1;
std::vector<int> bench_threads = {1, 2};
bool bench_load = false;
int bench_load_nice = 0;
double bench_quota = 0.0;
int bench_load_process = -1;

void engine_prepare() {
  engine_tables_init();
  option_assign("OwnBook", "false");
  option_assign("Hash", std::to_string(bench_hash).c_str());
  engine_init_once();
  trans_allocate();
  threads_init();
  search_set_output(false);
}

struct thread_figures {
  int64_t blocks = 0;  // times a thread without work blocked
  int64_t nodes = 0;
  double seconds = 0.0;
  double processor_seconds = 0.0;
};

// One position at one thread count, from cleared caches.
void search_once(const char* fen, int threads, thread_figures& figures) {
  option_assign("Threads", std::to_string(threads).c_str());
  const int64_t blocks = thread_block_total();
  search_result found;
  bench_search_position(fen, bench_depth, found);
  figures.blocks += thread_block_total() - blocks;
  figures.nodes += found.nodes;
  figures.seconds += found.seconds;
  figures.processor_seconds += found.processor_seconds;
}

void threads_speedup(benchmark::State& state) {
  const int counts = static_cast<int>(bench_threads.size());
  std::vector<thread_figures> figures(counts);
  if (bench_load && bench_load_process < 0) {
    state.SkipWithError("the busy process could not be started");
  }
  for (auto _ : state) {
    for (int round = 0; round < bench_rounds; round++) {
      for (int i = 0; i < bench_positions_used; i++) {
        // Rotate the order of the thread counts from one position to the next.
        for (int k = 0; k < counts; k++) {
          int which = (k + i + round) % counts;
          search_once(bench_positions[i], bench_threads[which], figures[which]);
        }
      }
    }
  }
  const thread_figures& first = figures[0];
  double first_nps = first.seconds > 0.0 ? first.nodes / first.seconds : 0.0;
  for (int k = 0; k < counts; k++) {
    const thread_figures& f = figures[k];
    std::string tag = std::to_string(bench_threads[k]);
    double nps = f.seconds > 0.0 ? f.nodes / f.seconds : 0.0;
    state.counters["time_" + tag] = f.seconds;
    state.counters["nodes_" + tag] = static_cast<double>(f.nodes);
    state.counters["blocks_" + tag] = static_cast<double>(f.blocks);
    state.counters["nps_" + tag] = nps;
    // The processor time the search got, in cores: below the thread count (for up to
    // two threads here) the machine was busy with other work and the times say little.
    state.counters["cores_" + tag] = f.seconds > 0.0 ? f.processor_seconds / f.seconds : 0.0;
    if (k == 0) continue;
    state.counters["speedup_" + tag] = f.seconds > 0.0 ? first.seconds / f.seconds : 0.0;
    state.counters["nps_ratio_" + tag] = first_nps > 0.0 ? nps / first_nps : 0.0;
  }
}

std::vector<int> thread_list(const char* text) {
  std::vector<int> list;
  for (const char* p = text; *p != '\0';) {
    int count = atoi(p);
    if (count >= 1 && count <= MAX_THREADS) list.push_back(count);
    const char* comma = strchr(p, ',');
    if (comma == nullptr) break;
    p = comma + 1;
  }
  return list;
}

}  // namespace

BENCHMARK(threads_speedup)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
  // Our own flags first; the rest belongs to the benchmark library.
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    if (strncmp(argv[i], "--depth=", 8) == 0) {
      bench_depth = atoi(argv[i] + 8);
      if (bench_depth < 1) bench_depth = 1;
      if (bench_depth > 63) bench_depth = 63;
    } else if (strncmp(argv[i], "--threads=", 10) == 0) {
      std::vector<int> list = thread_list(argv[i] + 10);
      if (!list.empty()) bench_threads = list;
    } else if (strncmp(argv[i], "--hash=", 7) == 0) {
      bench_hash = atoi(argv[i] + 7);
    } else if (strncmp(argv[i], "--positions=", 12) == 0) {
      int count = atoi(argv[i] + 12);
      if (count >= 1 && count <= BENCH_POSITION_COUNT) bench_positions_used = count;
    } else if (strcmp(argv[i], "--load") == 0) {
      bench_load = true;
    } else if (strncmp(argv[i], "--load-nice=", 12) == 0) {
      bench_load = true;
      bench_load_nice = atoi(argv[i] + 12);
    } else if (strncmp(argv[i], "--quota=", 8) == 0) {
      bench_quota = atof(argv[i] + 8);
    } else if (strncmp(argv[i], "--rounds=", 9) == 0) {
      int rounds = atoi(argv[i] + 9);
      if (rounds >= 1) bench_rounds = rounds;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // The neighbour starts before the quota is entered: it is another program, outside it.
  if (bench_load) bench_load_process = busy_process_start(bench_load_nice);
  {
    std::unique_ptr<cpu_quota> quota;
    if (bench_quota > 0.0) {
      quota = std::make_unique<cpu_quota>(bench_quota);
      if (!quota->entered) {
        fprintf(stderr, "threads_bench: no CPU quota here (%s); nothing measured\n",
                quota->where.c_str());
        busy_process_stop(bench_load_process);
        return 2;
      }
      fprintf(stderr, "threads_bench: inside a quota of %.2f processors (%s)\n", bench_quota,
              quota->where.c_str());
    }
    engine_prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  busy_process_stop(bench_load_process);
  return 0;
}
