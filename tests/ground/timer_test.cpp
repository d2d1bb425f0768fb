#include "ground/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ground/platform.h"

namespace {

void pause_ms(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Burns processor time on this thread for about the given wall time.
void burn(double seconds) {
  double end = clock_wall() + seconds;
  volatile unsigned sink = 0;
  while (clock_wall() < end) sink = sink + 1;
}

TEST(timer, NeverStartedReadsZero) {
  timer_state timer;
  timer_reset(timer);
  EXPECT_FALSE(timer.running);
  EXPECT_EQ(timer_wall(timer), 0.0);
  EXPECT_EQ(timer_process(timer), 0.0);
  EXPECT_EQ(timer_load(timer), 0.0);
  timer_stop(timer);  // stopping an idle timer adds nothing
  EXPECT_EQ(timer_wall(timer), 0.0);
  EXPECT_EQ(timer_process(timer), 0.0);
}

TEST(timer, RunsAddUp) {
  timer_state timer;
  timer_reset(timer);
  timer_start(timer);
  pause_ms(30);
  timer_stop(timer);
  double first = timer_wall(timer);
  EXPECT_GE(first, 0.02);
  EXPECT_FALSE(timer.running);
  pause_ms(50);  // not counted: the timer is stopped
  EXPECT_EQ(timer_wall(timer), first);
  timer_start(timer);
  pause_ms(30);
  EXPECT_GE(timer_wall(timer), first + 0.02);  // read while running
  timer_stop(timer);
  double total = timer_wall(timer);
  EXPECT_GE(total, first + 0.02);
  EXPECT_LT(total, first + 0.05 + 5.0);  // generous: the machine may be busy
}

TEST(timer, ProcessTimeFollowsWork) {
  timer_state timer;
  timer_reset(timer);
  timer_start(timer);
  burn(0.1);
  timer_stop(timer);
  EXPECT_GT(timer_process(timer), 0.0);
  EXPECT_LE(timer_process(timer), timer_wall(timer) * 1.5 + 0.02);
  double load = timer_load(timer);
  EXPECT_GT(load, 0.0);
  EXPECT_LE(load, 1.0);
}

TEST(timer, LoadIsCappedAtOne) {
  // Several threads can use more processor time than wall time.
  timer_state timer{0.0, 0.0, 1.0, 3.5, false};
  EXPECT_EQ(timer_load(timer), 1.0);
  timer = timer_state{0.0, 0.0, 2.0, 1.0, false};
  EXPECT_DOUBLE_EQ(timer_load(timer), 0.5);
  timer = timer_state{0.0, 0.0, 0.0, 1.0, false};
  EXPECT_EQ(timer_load(timer), 0.0);
}

}  // namespace
