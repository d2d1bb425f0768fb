#include "ground/machine.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The count includes the thread asking, so it is at least one wherever the system
// reports it.
TEST(machine, RunnableThreadsCountTheAskingThread) {
  FILE* report = fopen("/proc/loadavg", "r");
  if (report == nullptr) {
    EXPECT_EQ(machine_runnable_threads(), -1);
    return;
  }
  fclose(report);
  EXPECT_GE(machine_runnable_threads(), 1);
}

}  // namespace
