// Pins the calling thread to one processor (the first it may run on) for the life of
// the object, then gives it back the processors it had. Threads and processes it
// starts meanwhile inherit the pin: an engine started under a pin is an engine on one
// processor, as test farms run them.
#pragma once
#include <sched.h>

class processor_pin {
 public:
  processor_pin() {
    if (sched_getaffinity(0, sizeof saved, &saved) != 0) return;
    int first = 0;
    while (!CPU_ISSET(first, &saved)) first++;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    pinned = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~processor_pin() {
    if (pinned) sched_setaffinity(0, sizeof saved, &saved);
  }
  processor_pin(const processor_pin&) = delete;
  processor_pin& operator=(const processor_pin&) = delete;

  bool pinned = false;

 private:
  cpu_set_t saved;
};
