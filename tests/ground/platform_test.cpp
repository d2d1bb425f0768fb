#include "ground/platform.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "processor_pin.h"

namespace {

// Puts a fresh pipe in place of standard input for one test.
class stdin_pipe : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_stdin = dup(STDIN_FILENO);
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    close(ends[0]);
    stdin_forget();
  }
  void TearDown() override {
    if (ends[1] >= 0) close(ends[1]);
    dup2(saved_stdin, STDIN_FILENO);
    close(saved_stdin);
    stdin_forget();
  }
  void send(const char* text) {
    ASSERT_EQ(write(ends[1], text, strlen(text)), static_cast<ssize_t>(strlen(text)));
  }
  void close_writer() {
    close(ends[1]);
    ends[1] = -1;
  }
  int saved_stdin = -1;
  int ends[2] = {-1, -1};
};

TEST_F(stdin_pipe, OnlyAWholeLineIsWaitingInput) {
  EXPECT_FALSE(stdin_has_data());
  send("isr");
  EXPECT_FALSE(stdin_has_data());  // a line still arriving does not count
  send("eady\r\nst");
  EXPECT_TRUE(stdin_has_data());
  EXPECT_TRUE(stdin_has_data());  // still there: polling hands out nothing
  std::string line;
  ASSERT_TRUE(stdin_read_line(line));
  EXPECT_EQ(line, "isready");
  EXPECT_FALSE(stdin_has_data());  // "st" waits for the rest of its line
  send("op\n");
  EXPECT_TRUE(stdin_has_data());
  ASSERT_TRUE(stdin_read_line(line));
  EXPECT_EQ(line, "stop");
  EXPECT_FALSE(stdin_has_data());
}

TEST_F(stdin_pipe, LongLineArrivingInPiecesIsReadWhole) {
  // Polls gather the pieces of a line far longer than one read brings.
  std::string sent;
  std::thread writer([&] {
    for (int piece = 0; piece < 64; piece++) {
      std::string part(8192, static_cast<char>('a' + piece % 26));
      sent += part;
      send(part.c_str());
    }
    send("\n");
  });
  while (!stdin_has_data()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  writer.join();
  std::string line;
  ASSERT_TRUE(stdin_read_line(line));
  EXPECT_EQ(line, sent);
}

TEST_F(stdin_pipe, TheEndOfInputIsAnsweredOnce) {
  send("go\nquit");  // a last line without its line feed still counts
  close_writer();
  std::string line;
  ASSERT_TRUE(stdin_has_data());
  ASSERT_TRUE(stdin_read_line(line));
  EXPECT_EQ(line, "go");
  ASSERT_TRUE(stdin_has_data());
  ASSERT_TRUE(stdin_read_line(line));
  EXPECT_EQ(line, "quit");
  // The end itself is waiting input until the reader has answered it.
  EXPECT_TRUE(stdin_has_data());
  EXPECT_FALSE(stdin_read_line(line));
  EXPECT_FALSE(stdin_has_data());
  EXPECT_FALSE(stdin_read_line(line));
}

TEST(platform, WallClockIsMonotonicMilliseconds) {
  double start = clock_wall();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  double later = clock_wall();
  EXPECT_GE(later - start, 0.015);
  // Whole milliseconds.
  double milliseconds = later * 1000.0;
  EXPECT_NEAR(milliseconds, static_cast<double>(static_cast<long long>(milliseconds + 0.5)), 1e-3);
}

TEST(platform, ProcessClockCountsWork) {
  double start = clock_process();
  double until = clock_wall() + 0.05;
  volatile unsigned sink = 0;
  while (clock_wall() < until) sink = sink + 1;
  EXPECT_GT(clock_process(), start);
}

TEST(platform, LibraryCallsTolerateMissingArguments) {
  EXPECT_EQ(library_load(nullptr), nullptr);
  EXPECT_EQ(library_load("no-such-library.dll"), nullptr);
  // A name with a directory is never loaded, not even a system library.
  EXPECT_EQ(library_load("/lib/x86_64-linux-gnu/libm.so.6"), nullptr);
  EXPECT_EQ(library_symbol(nullptr, "IInitializeTb"), nullptr);
  library_free(nullptr);
}

TEST(platform, SystemLibrariesLoadByName) {
  void* library = library_load("libm.so.6");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library_symbol(library, "cos"), nullptr);
  EXPECT_EQ(library_symbol(library, "no_such_symbol"), nullptr);
  EXPECT_EQ(library_symbol(library, nullptr), nullptr);
  library_free(library);
}

// The processors a process may use are those of its affinity: test farms pin engines
// to cores, and the search decides from this whether its idle threads may spin.
TEST(platform, ProcessorsAreThoseTheThreadMayRunOn) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(processor_count(), CPU_COUNT(&allowed));
  {
    processor_pin pin;
    ASSERT_TRUE(pin.pinned);
    EXPECT_EQ(processor_count(), 1);
  }
  EXPECT_EQ(processor_count(), CPU_COUNT(&allowed));
}

// A search thread that woke beside another moves away, and may then run anywhere it
// could before: the move must leave the thread's processors as they were.
TEST(platform, AThreadMovesToAFreeProcessorAndKeepsItsProcessors) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int here = thread_processor();
  ASSERT_GE(here, 0);
  const int moved = thread_move_to_free_processor(&here, 1);
  if (CPU_COUNT(&allowed) == 1) {
    EXPECT_EQ(moved, -1);
  } else {
    EXPECT_NE(moved, here);
    EXPECT_TRUE(CPU_ISSET(moved, &allowed));
  }
  cpu_set_t after;
  ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&after, &allowed));
  {
    // Every processor taken: nowhere to go, nothing changed.
    processor_pin pin;
    ASSERT_TRUE(pin.pinned);
    const int only = thread_processor();
    EXPECT_EQ(thread_move_to_free_processor(&only, 1), -1);
    EXPECT_EQ(processor_count(), 1);
  }
}

TEST(platform, WordWaitReturnsAtOnceWhenTheWordHasChanged) {
  std::atomic<int> word{5};
  double start = clock_wall();
  word_wait(word, 4, 5000);
  EXPECT_LT(clock_wall() - start, 4.0);
}

TEST(platform, WordWaitEndsAtItsTimeLimit) {
  std::atomic<int> word{0};
  double start = clock_wall();
  word_wait(word, 0, 30);
  EXPECT_LT(clock_wall() - start, 20.0);
  EXPECT_EQ(word.load(), 0);
}

// A thread blocked without a time limit is released by a change and a wake. Should
// the wake be lost, the test fails (and frees the thread) instead of hanging.
TEST(platform, WordWakeReleasesABlockedThread) {
  std::atomic<int> word{0};
  std::atomic<int> blocks{0};
  auto waiter = std::async(std::launch::async, [&] {
    while (word.load() == 0) {
      blocks++;
      word_wait(word, 0, -1);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  word.store(1);
  word_wake(word);
  bool released = waiter.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(released);
  while (!released) {
    word_wake(word);
    released = waiter.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
  }
  EXPECT_GE(blocks.load(), 1);
}

}  // namespace

namespace {

TEST(platform, DirectoriesAndTerminalsAreToldApart) {
  EXPECT_TRUE(path_is_directory("/"));
  EXPECT_TRUE(path_is_directory(QUORVEL_TEST_DATA));
  EXPECT_FALSE(path_is_directory(QUORVEL_TEST_DATA "/perft.txt"));
  EXPECT_FALSE(path_is_directory("/nonexistent/directory"));
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FILE* pipe_end = fdopen(ends[1], "w");
  ASSERT_NE(pipe_end, nullptr);
  EXPECT_FALSE(file_is_terminal(pipe_end));
  fclose(pipe_end);
  close(ends[0]);
  EXPECT_FALSE(file_is_terminal(nullptr));
}

// What the engine writes to standard output after the take-over goes nowhere; the
// stream handed over reaches where standard output went.
TEST(platform, StdoutTakeOverKeepsTheStreamAndSilencesTheRest) {
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(dup2(ends[1], STDOUT_FILENO), STDOUT_FILENO);
  close(ends[1]);
  FILE* stream = stdout_take_over();
  printf("dropped\n");
  fflush(stdout);
  ASSERT_NE(stream, nullptr);
  fputs("kept\n", stream);
  fclose(stream);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  char buffer[64] = {};
  ASSERT_EQ(read(ends[0], buffer, sizeof buffer - 1), 5);
  close(ends[0]);
  EXPECT_STREQ(buffer, "kept\n");
}

}  // namespace
