// Drives the engine binary over pipes, the way a chess interface does: start it in a
// chosen working directory, send lines, read lines with a timeout, close its input and
// collect its exit status. Everything it printed is kept for inspection.
#pragma once
#include <string>
#include <vector>

// Generous: the tests must pass on a slow, busy machine.
constexpr double ENGINE_TIMEOUT = 30.0;
// How much later than its clock allows an answer may come before a test calls it late.
// The tests run on busy machines and under sanitizers, so only a clock that is
// ignored, not one that is overrun by a little, can fail them; how closely the engine
// keeps to its clock is a matter for measurements, not for tests.
constexpr double CLOCK_SLACK = 5.0;

struct engine_process {
  int pid = -1;
  int to_engine = -1;      // the engine's standard input
  int from_engine = -1;    // its standard output
  int engine_errors = -1;  // its standard error
  std::string pending;     // output read but not yet a whole line
  std::vector<std::string> lines;  // every whole line read so far, in order
  size_t next_line = 0;            // the first line engine_read_line has not returned
  std::string errors;              // everything read from standard error
  bool exited = false;
  int exit_status = -1;  // the exit code, or 128 + signal number

  engine_process() = default;
  engine_process(const engine_process&) = delete;
  engine_process& operator=(const engine_process&) = delete;
  // A test that fails half-way leaves no engine behind.
  ~engine_process();
};

// Starts the binary (the built engine unless another path is given) with the given
// working directory and command-line arguments; an empty directory keeps the current one.
bool engine_start(engine_process& engine, const std::string& working_directory = "",
                  const std::string& binary = "",
                  const std::vector<std::string>& arguments = {});
// Sends one line; a line feed is appended. False when the engine no longer reads.
bool engine_send(engine_process& engine, const std::string& line);
// Sends bytes exactly as given.
bool engine_send_raw(engine_process& engine, const std::string& bytes);
// The next line not yet returned, waiting up to the timeout; false on timeout or end.
bool engine_read_line(engine_process& engine, std::string& line,
                      double timeout = ENGINE_TIMEOUT);
// Reads lines until one begins with the prefix; that line goes to *found.
bool engine_wait_for(engine_process& engine, const std::string& prefix,
                     std::string* found = nullptr, double timeout = ENGINE_TIMEOUT);
// Lines returned by engine_read_line/engine_wait_for from `first` on, up to now.
std::vector<std::string> engine_lines_since(const engine_process& engine, size_t first);
void engine_close_input(engine_process& engine);
// Waits for the engine to end, reading its output meanwhile; the exit status, or -1
// when it was still running at the timeout (it is then killed).
int engine_wait_exit(engine_process& engine, double timeout = ENGINE_TIMEOUT);
void engine_kill(engine_process& engine);

// A fresh empty directory for one test, and its removal.
std::string temp_directory_make();
void temp_directory_remove(const std::string& path);
std::string file_read_all(const std::string& path);
bool file_exists(const std::string& path);
