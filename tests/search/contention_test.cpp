#include "search/contention.h"

#include <gtest/gtest.h>

namespace {

// A quota is rounded up to whole processors, and the smaller of quota and affinity counts: 2.5 on
// sixteen gives 3, so four threads are too many. A quota of 0 means none; an affinity of 0 or less
// means unknown. Being pinned to one processor still leaves a working limit of 2, while a quota of
// one brings it down to 1.
TEST(contention, ThePlanFollowsAffinityAndQuota) {
  struct {
    const char* machine;
    int threads;
    int affinity;
    double quota;
    int processors;
    bool oversubscribed;
    int working_limit;
  } const cases[] = {
      {"two processors, two threads", 2, 2, 0.0, 2, false, 2},
      {"sixteen threads on two", 16, 2, 0.0, 2, true, 2},
      {"eight threads on eight", 8, 8, 0.0, 8, false, 8},
      {"pinned to one", 2, 1, 0.0, 1, true, 2},
      {"pinned to one, eight threads", 8, 1, 0.0, 1, true, 2},
      {"twelve threads on six", 12, 6, 0.0, 6, true, 6},
      {"one-processor quota", 2, 2, 1.0, 1, true, 1},
      {"half a processor", 2, 16, 0.5, 1, true, 1},
      {"quota of 1.5 rounds up", 2, 16, 1.5, 2, false, 2},
      {"quota of 2.5, four threads", 4, 16, 2.5, 3, true, 3},
      {"quota above the affinity", 4, 2, 8.0, 2, true, 2},
      {"affinity unknown, no quota", 2, 0, 0.0, 1, true, 2},
      {"affinity unknown, quota 4", 2, -1, 4.0, 4, false, 2},
  };
  for (const auto& c : cases) {
    const contention_plan plan = contention_plan_for(c.threads, c.affinity, c.quota);
    EXPECT_EQ(plan.processors, c.processors) << c.machine;
    EXPECT_EQ(plan.oversubscribed, c.oversubscribed) << c.machine;
    EXPECT_EQ(plan.working_limit, c.working_limit) << c.machine;
    EXPECT_EQ(contention_processors(c.affinity, c.quota), c.processors) << c.machine;
  }
}

TEST(contention, AContendedMachineWorksWithOneProcessorFewer) {
  struct {
    const char* machine;
    int threads;
    int affinity;
    double quota;
    bool contended;
    int working_limit;
  } const cases[] = {
      {"two threads on two, quiet", 2, 2, 0.0, false, 2},
      {"two threads on two, a neighbour", 2, 2, 0.0, true, 1},
      {"eight threads on two, quiet", 8, 2, 0.0, false, 2},
      {"eight threads on two, a neighbour", 8, 2, 0.0, true, 1},
      {"sixteen threads on sixteen, a neighbour", 16, 16, 0.0, true, 15},
      {"four threads on sixteen, a neighbour", 4, 16, 0.0, true, 4},
      {"a quota of three, four threads, a neighbour", 4, 16, 2.5, true, 2},
      {"pinned to one, a neighbour", 2, 1, 0.0, true, 1},
  };
  for (const auto& c : cases) {
    const contention_plan plan = contention_plan_for(c.threads, c.affinity, c.quota);
    EXPECT_EQ(contention_working_limit(plan, c.threads, c.contended), c.working_limit)
        << c.machine;
  }
}

// Samples of 10 ms of two threads, as the watch takes them: the share of their wanted
// time spent waiting for a processor.
contention_sample sample_of(double waiting_share) {
  const int64_t wanted = 20000000;
  contention_sample sample;
  sample.wait_ns = static_cast<int64_t>(wanted * waiting_share);
  // Taken by subtraction so that the two add up to exactly 20 ms: a share of one third gives
  // 6666666 waiting and 13333334 running.
  sample.run_ns = wanted - sample.wait_ns;
  return sample;
}

// Whether the watch holds the machine for contended after the samples (the threads may
// be in a trial, spinning, at that moment).
bool contended_after(contention_watch& watch, double waiting_share, int samples) {
  for (int i = 0; i < samples; i++) contention_update(watch, sample_of(waiting_share));
  return watch.contended;
}

TEST(contention, TheWatchSeesWhatTheThreadsSuffer) {
  struct {
    const char* machine;
    double waiting_share;
    bool contended;
  } const cases[] = {
      {"quiet", 0.0, false},
      {"wake-up delays of a quiet machine", 0.01, false},
      {"a neighbour at nice 19", 0.05, false},
      {"a neighbour at nice 19 while the threads block", 0.13, false},
      {"a neighbour at normal priority, two threads on two processors", 1.0 / 3.0, true},
      {"two neighbours", 0.5, true},
  };
  for (const auto& c : cases) {
    contention_watch watch;
    EXPECT_EQ(contended_after(watch, c.waiting_share, 50), c.contended) << c.machine;
  }
}

// Threads that block wait on waking for whatever took their processors, low-priority
// work too: samples with a block in them start nothing.
TEST(contention, SamplesWithABlockStartNothing) {
  contention_watch watch;
  contention_sample woken = sample_of(0.5);
  woken.blocked = true;
  for (int i = 0; i < 100; i++) EXPECT_FALSE(contention_update(watch, woken));
  EXPECT_FALSE(watch.contended);
  EXPECT_DOUBLE_EQ(watch.waiting_share, 0.0);
  EXPECT_TRUE(contended_after(watch, 0.5, 50));  // the same waits while they spin
}

TEST(contention, OnAndOffHaveHysteresis) {
  contention_watch watch;
  EXPECT_FALSE(contended_after(watch, 1.0 / 3.0, 1));  // one sample is not enough
  EXPECT_TRUE(contended_after(watch, 1.0 / 3.0, 40));
  // Between the two levels it stays as it is, either way.
  EXPECT_TRUE(contended_after(watch, 0.21, 100));
  EXPECT_FALSE(contended_after(watch, 0.0, 100));
  EXPECT_FALSE(contended_after(watch, 0.21, 100));
}

// Blocking threads wait about half their time beside any busy neighbour, since it takes
// the processors they leave: only what they suffer in a trial, spinning, tells a
// neighbour of low priority from one of the same.
TEST(contention, TrialsDecideWhetherContentionGoesOn) {
  struct {
    const char* machine;
    double share_in_trial;
    bool contended_after;
  } const cases[] = {
      {"the neighbour left", 0.0, false},
      {"a neighbour at nice 19", 0.03, false},
      {"a neighbour at normal priority", 0.45, true},
      {"between the two levels: as it was", 0.21, true},
  };
  for (const auto& c : cases) {
    contention_watch watch;
    ASSERT_TRUE(contended_after(watch, 0.5, 30)) << c.machine;
    // Blocked, the threads see half their time lost until a trial begins; during the
    // trial they are told to spin, and its first sample, with their wake-ups, counts
    // for nothing.
    contention_sample blocking = sample_of(0.5);
    blocking.blocked = true;
    int blocking_samples = 0;
    while (contention_update(watch, blocking)) blocking_samples++;
    EXPECT_GT(blocking_samples, 0) << c.machine;
    EXPECT_LT(blocking_samples, CONTENTION_SAMPLES_BETWEEN_TRIALS) << c.machine;
    ASSERT_TRUE(contention_in_trial(watch)) << c.machine;
    EXPECT_FALSE(contention_update(watch, blocking)) << c.machine;
    bool blocks = true;
    for (int i = 1; i < CONTENTION_TRIAL_SAMPLES; i++) {
      const bool last = i == CONTENTION_TRIAL_SAMPLES - 1;
      blocks = contention_update(watch, sample_of(c.share_in_trial));
      if (!last) {
        EXPECT_FALSE(blocks) << c.machine << ", trial sample " << i;
      }
    }
    EXPECT_EQ(blocks, c.contended_after) << c.machine;
    EXPECT_EQ(watch.contended, c.contended_after) << c.machine;
    EXPECT_DOUBLE_EQ(watch.waiting_share, c.share_in_trial) << c.machine;
  }
}

TEST(contention, SamplesOfNoWantedTimeChangeNothing) {
  contention_watch watch;
  ASSERT_TRUE(contended_after(watch, 0.5, 20));
  const double share = watch.waiting_share;
  contention_sample idle;  // every thread blocked: neither ran nor waited
  contention_sample tiny;
  tiny.run_ns = 1000;
  // The sum is a plausible 4 ms, yet the share would be 9 / 4, so looking at the sum alone would
  // not reject this sample.
  contention_sample garbled;
  garbled.run_ns = -5000000;
  garbled.wait_ns = 9000000;
  for (const contention_sample& s : {idle, tiny, garbled}) {
    EXPECT_TRUE(contention_update(watch, s));
    EXPECT_DOUBLE_EQ(watch.waiting_share, share);
  }
}

}  // namespace
