// The decisions on sharing the machine, from the probe's readings.
#include "search/contention.h"

#include <cmath>

// Turns plain readings into decisions, with no system calls of its own. The plan first takes a
// processor count from affinity and quota, then derives the working limit from it. Separately, the
// caller's watch carries a running average from one sample to the next, so samples must be fed in
// the order they were taken.
int contention_processors(int affinity, double quota) {
  int processors = affinity;
  if (quota > 0.0) {
    const double rounded = std::ceil(quota);
    // Capped before the cast, since converting a double beyond int's range is undefined.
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

bool contention_update(contention_watch& watch, const contention_sample& sample) {
  const int64_t wanted = sample.run_ns + sample.wait_ns;
  // The minimum also keeps the division below from dividing by zero.
  if (sample.run_ns < 0 || sample.wait_ns < 0 || wanted < CONTENTION_MIN_SAMPLE_NS) {
    return watch.contended;
  }
  const double share = static_cast<double>(sample.wait_ns) / static_cast<double>(wanted);
  // From 0, samples spent entirely waiting give 0.063, 0.121, 0.176, 0.228 and 0.276, so
  // contention starts at the fifth.
  watch.waiting_share += (share - watch.waiting_share) * CONTENTION_SAMPLE_WEIGHT;
  if (!watch.contended && watch.waiting_share > CONTENTION_ON) watch.contended = true;
  if (watch.contended && watch.waiting_share < CONTENTION_OFF) watch.contended = false;
  return watch.contended;
}
