// The stopwatch of real and processor time.
#include "ground/timer.h"

#include "ground/platform.h"

// Adds up real and processor time over pairs of start and stop. Starting notes both clocks and
// leaves the sums alone, stopping adds the spans since then, and the readers include the open span
// while the timer runs. Only a reset clears the sums.
void timer_reset(timer_state& timer) { timer = timer_state{0.0, 0.0, 0.0, 0.0, false}; }

void timer_start(timer_state& timer) {
  timer.running = true;
  timer.start_wall = clock_wall();
  timer.start_process = clock_process();
}

void timer_stop(timer_state& timer) {
  if (timer.running) {
    timer.elapsed_wall += clock_wall() - timer.start_wall;
    timer.elapsed_process += clock_process() - timer.start_process;
  }
  timer.start_wall = 0.0;
  timer.start_process = 0.0;
  timer.running = false;
}

double timer_wall(const timer_state& timer) {
  double seconds = timer.elapsed_wall;
  if (timer.running) seconds += clock_wall() - timer.start_wall;
  return seconds < 0.0 ? 0.0 : seconds;
}

double timer_process(const timer_state& timer) {
  double seconds = timer.elapsed_process;
  if (timer.running) seconds += clock_process() - timer.start_process;
  return seconds < 0.0 ? 0.0 : seconds;
}

double timer_load(const timer_state& timer) {
  double wall = timer_wall(timer);
  double process = timer_process(timer);
  if (wall <= 0.0 || process <= 0.0) return 0.0;
  // 3 seconds of processor time over 4 real ones give 0.75; 8 over 4, from several threads, are
  // capped at 1.
  double load = process / wall;
  return load > 1.0 ? 1.0 : load;
}
