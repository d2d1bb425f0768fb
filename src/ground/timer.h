// A stopwatch of real and processor time.
#pragma once

// Holds the clock readings of the open span beside the sums of closed ones; the fields have no
// initial values, so timer_reset comes first.
struct timer_state {
  double start_wall;
  double start_process;
  double elapsed_wall;
  double elapsed_process;
  bool running;
};

void timer_reset(timer_state& timer);
void timer_start(timer_state& timer);
void timer_stop(timer_state& timer);
double timer_wall(const timer_state& timer);
double timer_process(const timer_state& timer);
double timer_load(const timer_state& timer);
