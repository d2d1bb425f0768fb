// The decisions on sharing the machine, from the probe's readings.
#include "search/contention.h"

#include <cmath>

// Turns affinity, quota and timing samples into the number of threads that may work and a
// contended flag. contention_plan_for sets the processor count and base limit, and
// contention_working_limit lowers that limit while the flag is set. contention_update keeps the
// flag: ordinary samples can only raise it, and only a trial ending in contention_end_trial clears
// it. The state lives in the caller's contention_watch, which nothing here locks.
int contention_processors(int affinity, double quota) {
  int processors = affinity;
  if (quota > 0.0) {
    const double rounded = std::ceil(quota);
    // The cap comes before the cast, because converting a double too large for int is undefined. A
    // quota of 1.5 gives 2.
    const int by_quota = rounded >= 1024.0 ? 1024 : static_cast<int>(rounded);
    if (processors < 1 || by_quota < processors) processors = by_quota;
  }
  return processors < 1 ? 1 : processors;
}

contention_plan contention_plan_for(int threads, int affinity, double quota) {
  contention_plan plan;
  plan.processors = contention_processors(affinity, quota);
  plan.oversubscribed = threads > plan.processors;
  if (!plan.oversubscribed) {
    plan.working_limit = threads;
  } else if (affinity >= 1 && plan.processors < affinity) {
    plan.working_limit = plan.processors;  // the quota is what limits
  } else {
    plan.working_limit = plan.processors > 2 ? plan.processors : 2;
  }
  return plan;
}

int contention_working_limit(const contention_plan& plan, int threads, bool contended) {
  int limit = plan.oversubscribed ? plan.working_limit : threads;
  if (contended) {
    const int spare = plan.processors - 1;
    // With 4 processors and 4 threads, contention leaves 3; with 1 processor the spare count is 0
    // and the return raises it to 1.
    if (spare < limit) limit = spare;
  }
  return limit < 1 ? 1 : limit;
}

namespace {

// The end of a trial: the share its samples waited decides.
void contention_end_trial(contention_watch& watch) {
  const int64_t wanted = watch.trial_run_ns + watch.trial_wait_ns;
  if (wanted >= CONTENTION_MIN_SAMPLE_NS) {
    const double share = static_cast<double>(watch.trial_wait_ns) / static_cast<double>(wanted);
    if (share < CONTENTION_OFF) watch.contended = false;
    // The trial's share replaces the old average, so a cleared watch restarts below CONTENTION_OFF
    // instead of near the level that raised the flag.
    watch.waiting_share = share;
  }
  watch.samples_since_trial = 0;
  watch.trial_run_ns = 0;
  watch.trial_wait_ns = 0;
}

}  // namespace

bool contention_update(contention_watch& watch, const contention_sample& sample) {
  const int64_t wanted = sample.run_ns + sample.wait_ns;
  const bool usable = !sample.blocked && sample.run_ns >= 0 && sample.wait_ns >= 0 &&
                      wanted >= CONTENTION_MIN_SAMPLE_NS;
  if (watch.trial_samples_left > 0) {
    if (usable) {
      watch.trial_run_ns += sample.run_ns;
      watch.trial_wait_ns += sample.wait_ns;
    }
    if (--watch.trial_samples_left == 0) contention_end_trial(watch);
    return watch.contended && watch.trial_samples_left == 0;
  }
  if (watch.contended) {
    // Blocking threads say little: only a trial can end it.
    if (++watch.samples_since_trial >= CONTENTION_SAMPLES_BETWEEN_TRIALS) {
      watch.trial_samples_left = CONTENTION_TRIAL_SAMPLES;
      return false;
    }
    return true;
  }
  if (!usable) return false;
  const double share = static_cast<double>(sample.wait_ns) / static_cast<double>(wanted);
  // From 0, samples that only waited give about 0.23 after four and 0.28 after five, so the fifth
  // raises the flag.
  watch.waiting_share += (share - watch.waiting_share) * CONTENTION_SAMPLE_WEIGHT;
  if (watch.waiting_share > CONTENTION_ON) {
    watch.contended = true;
    watch.samples_since_trial = 0;
  }
  return watch.contended;
}

bool contention_in_trial(const contention_watch& watch) { return watch.trial_samples_left > 0; }
