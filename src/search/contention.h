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

// The threads that may work at once in a search with `threads` threads under the plan:
// while the machine is contended, one processor fewer than the plan allows (other work
// has it: a thread that worked there would only share it, and hold up the threads that
// wait on it at split points), at least one.
int contention_working_limit(const contention_plan& plan, int threads, bool contended);

// Processor time the engine's working threads got and lost over an interval: summed
// over them, the time they ran and the time they were ready to run but waited for a
// processor; and whether one of them blocked meanwhile. A thread that wakes may wait
// for whatever took its processor while it slept, low-priority work too, for that
// work's whole time slice: a sample with a block in it tells about the system's
// wake-ups, not about the work that competes with running threads.
struct contention_sample {
  int64_t run_ns = 0;
  int64_t wait_ns = 0;
  bool blocked = false;
};

// What the watch has seen so far: the waiting share of the time the threads wanted a
// processor, averaged over the last samples without a block, and whether it means
// contention. While contended the threads without work block, so every sample has
// blocks in it; from time to time a contended watch has every thread spin again for a
// few samples (a trial), and what they suffer then, in the trial's samples without a
// block, decides whether the contention goes on.
struct contention_watch {
  double waiting_share = 0.0;
  bool contended = false;
  int samples_since_trial = 0;  // while contended, since it began or since the last trial
  int trial_samples_left = 0;   // samples still to come of a trial, 0 when none runs
  int64_t trial_run_ns = 0;
  int64_t trial_wait_ns = 0;
};

// Each sample weighs this much against those before it.
constexpr double CONTENTION_SAMPLE_WEIGHT = 1.0 / 16.0;
// Contention starts when the threads wait this share of the time they want a processor,
// and ends when a trial finds them waiting less than the second, lower share. Beside one
// busy program of the same priority, two threads on two processors wait a third to a
// half of their time while they spin; beside one at nice 19 a few hundredths.
constexpr double CONTENTION_ON = 0.25;
constexpr double CONTENTION_OFF = 0.18;
// A sample of less wanted processor time than this says nothing.
constexpr int64_t CONTENTION_MIN_SAMPLE_NS = 1000000;
// A contended watch starts a trial after this many samples, and a trial lasts this many
// (its first, with the wake-ups of the blocked threads in it, says nothing).
constexpr int CONTENTION_SAMPLES_BETWEEN_TRIALS = 100;
constexpr int CONTENTION_TRIAL_SAMPLES = 5;

// Takes a sample into the watch; returns whether threads without work should block now
// (contended, and no trial running).
bool contention_update(contention_watch& watch, const contention_sample& sample);
// Whether a trial runs: every thread may work and none blocks.
bool contention_in_trial(const contention_watch& watch);
