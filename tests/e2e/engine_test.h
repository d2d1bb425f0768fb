// A test that drives one engine from a fresh empty directory of its own (the home of
// its log and of any file it writes). However the test ends, the engine is killed and
// the directory removed.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "e2e/engine_process.h"

class engine_test : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = temp_directory_make();
    ASSERT_FALSE(directory.empty());
  }
  void TearDown() override {
    engine_kill(engine);
    temp_directory_remove(directory);
  }

  std::string directory;
  engine_process engine;
};
