// How the search shares the machine: how many processors it has, how many of its threads
// may work at once, and whether other work on the machine keeps its threads waiting for
// a processor. Pure decisions on what the machine probe read, so that any machine can be
// described to them.
#pragma once
#include <cstdint>

// The processors the engine has: the fewer of those its affinity lets it run on and its
// CPU quota rounded up (a quota of 0 is none), at least 1. An affinity below 1 is unknown.
int contention_processors(int affinity, double quota);

struct contention_plan {
  int processors = 1;
  // More search threads than processors: a thread without work always blocks after a
  // short spin.
  bool oversubscribed = false;
  // No more threads than this work at once (any number when it is the thread count or
  // more).
  int working_limit = 1;
};
// The plan for a search with `threads` threads. Beyond the processors of the affinity
// mask, as many threads work as there are processors, but a master and one helper at
// least: the scheduler shares a processor between them in short slices. Beyond a CPU
// quota no more than the quota: a process that spends its quota is stopped until the
// next period, clock and all. A working limit of 1 leaves one thread to search.
contention_plan contention_plan_for(int threads, int affinity, double quota);

// Processor time the engine's working threads got and lost over an interval: summed
// over them, the time they ran and the time they were ready to run but waited for a
// processor.
struct contention_sample {
  int64_t run_ns = 0;
  int64_t wait_ns = 0;
};

// What the watch has seen so far: the waiting share of the time the threads wanted a
// processor, averaged over the last samples, and whether it means contention.
struct contention_watch {
  double waiting_share = 0.0;
  bool contended = false;
};

// Each sample weighs this much against those before it.
constexpr double CONTENTION_SAMPLE_WEIGHT = 1.0 / 16.0;
// Contention starts when the threads wait this share of the time they want a processor,
// and ends below the second, lower share. Beside one busy program of the same priority,
// two threads on two processors wait about half their time while they spin and four
// tenths while those without work block; beside one at nice 19 they wait a twentieth
// while they spin, but an eighth while they block, since the neighbour then gets the
// processors they leave and holds them for its whole time slice when they want them
// back. The levels lie between, so that the engine's own blocking does not keep it
// blocking.
constexpr double CONTENTION_ON = 0.25;
constexpr double CONTENTION_OFF = 0.18;
// A sample of less wanted processor time than this says nothing.
constexpr int64_t CONTENTION_MIN_SAMPLE_NS = 1000000;

// Takes a sample into the watch; returns whether the machine is contended now.
bool contention_update(contention_watch& watch, const contention_sample& sample);
