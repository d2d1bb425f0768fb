// Shared set-up of the benchmark and match tests: the engine's tables built once and
// both option sets alike, with a small hash table and no book.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class tools_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// What `run` wrote to standard output, split at line feeds (a last piece without one
// is kept as a line).
std::vector<std::string> output_lines(const std::string& output);
// Captures standard output around `run`.
template <typename F>
std::string captured_output(F run) {
  ::testing::internal::CaptureStdout();
  run();
  return ::testing::internal::GetCapturedStdout();
}
