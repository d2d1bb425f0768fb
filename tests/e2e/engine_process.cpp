/*
 * Runs an engine as a child process behind three pipes and turns its output into lines with
 * deadlines. pump() does the reading: standard output goes through pending into lines, standard
 * error into errors, and next_line marks how far the caller has got. Waiting for a line or for the
 * exit both go through pump(), so neither stream is left unread meanwhile. A descriptor of -1
 * means closed, and the exit status is collected once and then remembered.
 */
#include "e2e/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The monotonic clock keeps deadlines right when the system time is changed.
double now_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void close_descriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// An incomplete tail stays in pending: after "readyok\ninfo", "readyok" becomes a line and "info"
// waits for its line feed.
void split_lines(engine_process& engine) {
  size_t feed;
  while ((feed = engine.pending.find('\n')) != std::string::npos) {
    engine.lines.push_back(engine.pending.substr(0, feed));
    engine.pending.erase(0, feed + 1);
  }
}

// Reads what is available on standard output and standard error, waiting up to
// `timeout` seconds for something to arrive. False when both are at their end.
bool pump(engine_process& engine, double timeout) {
  // poll skips negative descriptors, so a stream that has already ended can keep its slot.
  pollfd fds[2] = {{engine.from_engine, POLLIN, 0}, {engine.engine_errors, POLLIN, 0}};
  if (engine.from_engine < 0 && engine.engine_errors < 0) return false;
  // Rounding up by a millisecond keeps a short wait from becoming zero and spinning: 0.0004 s
  // gives 1 ms.
  int wait_ms = timeout <= 0 ? 0 : static_cast<int>(timeout * 1000) + 1;
  int ready = poll(fds, 2, wait_ms);
  if (ready < 0 && errno != EINTR) return false;
  // A timeout or an interrupting signal is not the end of the streams; callers check their own
  // deadline.
  if (ready <= 0) return true;
  char buffer[65536];
  for (int i = 0; i < 2; i++) {
    // Any event counts, not just POLLIN, since a closed pipe may report only a hang-up; read then
    // returns 0.
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
    if (count <= 0) {
      if (i == 0) {
        close_descriptor(engine.from_engine);
        if (!engine.pending.empty()) {
          engine.lines.push_back(engine.pending);  // a last line without a line feed
          engine.pending.clear();
        }
      } else {
        close_descriptor(engine.engine_errors);
      }
      continue;
    }
    if (i == 0) {
      engine.pending.append(buffer, static_cast<size_t>(count));
      split_lines(engine);
    } else {
      engine.errors.append(buffer, static_cast<size_t>(count));
    }
  }
  return true;
}

// With WNOHANG this only asks, with 0 it blocks until the child ends. A child can be waited for
// only once, so later calls answer from exited.
bool reap(engine_process& engine, int options) {
  if (engine.exited || engine.pid < 0) return engine.exited;
  int status = 0;
  pid_t done = waitpid(engine.pid, &status, options);
  if (done != engine.pid) return false;
  engine.exited = true;
  // An engine ended by SIGKILL (9) gives 137.
  engine.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

}  // namespace

engine_process::~engine_process() { engine_kill(*this); }

bool engine_start(engine_process& engine, const std::string& working_directory,
                  const std::string& binary, const std::vector<std::string>& arguments) {
  signal(SIGPIPE, SIG_IGN);  // writing to an engine that has quit must not end the test
  std::string program = binary.empty() ? std::string(QUORVEL_BINARY) : binary;
  // Built before the fork: the child only calls what is safe after it.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int input[2], output[2], errors[2];
  if (pipe(input) != 0) return false;
  if (pipe(output) != 0) return false;
  if (pipe(errors) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    // The child must drop its copy of input[1], or it would never see the end of its own input.
    for (int fd : {input[0], input[1], output[0], output[1], errors[0], errors[1]}) close(fd);
    // A failure from here on still lets engine_start return true; it shows up as exit status 126
    // for the directory or 127 for the program. A relative program path is resolved after this
    // change of directory.
    if (!working_directory.empty() && chdir(working_directory.c_str()) != 0) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(input[0]);
  // While the parent held this write end, the engine's output would never reach its end.
  close(output[1]);
  close(errors[1]);
  engine.pid = pid;
  engine.to_engine = input[1];
  engine.from_engine = output[0];
  engine.engine_errors = errors[0];
  // Without close-on-exec, an engine started later would inherit this write end, and closing it
  // here would no longer end the first engine's input.
  fcntl(engine.to_engine, F_SETFD, FD_CLOEXEC);
  fcntl(engine.from_engine, F_SETFD, FD_CLOEXEC);
  fcntl(engine.engine_errors, F_SETFD, FD_CLOEXEC);
  return true;
}

// A pipe may take only part of the bytes, so writing resumes at the first unwritten one.
bool engine_send_raw(engine_process& engine, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    if (engine.to_engine < 0) return false;
    ssize_t count = write(engine.to_engine, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(count);
  }
  return true;
}

bool engine_send(engine_process& engine, const std::string& line) {
  return engine_send_raw(engine, line + "\n");
}

// A line already read is returned even when the timeout is zero or negative.
bool engine_read_line(engine_process& engine, std::string& line, double timeout) {
  double deadline = now_seconds() + timeout;
  while (engine.next_line >= engine.lines.size()) {
    double left = deadline - now_seconds();
    if (left <= 0) return false;
    if (!pump(engine, left)) return false;
    // Standard error may still be open, so pump() alone would not report that no further line can
    // come.
    if (engine.from_engine < 0 && engine.next_line >= engine.lines.size()) return false;
  }
  line = engine.lines[engine.next_line++];
  return true;
}

// One deadline covers all lines together. Lines that don't match are consumed, so a later wait
// cannot find them.
bool engine_wait_for(engine_process& engine, const std::string& prefix, std::string* found,
                     double timeout) {
  double deadline = now_seconds() + timeout;
  std::string line;
  while (engine_read_line(engine, line, deadline - now_seconds())) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      if (found != nullptr) *found = line;
      return true;
    }
  }
  return false;
}

std::vector<std::string> engine_lines_since(const engine_process& engine, size_t first) {
  if (first >= engine.next_line) return {};
  return std::vector<std::string>(engine.lines.begin() + static_cast<long>(first),
                                  engine.lines.begin() + static_cast<long>(engine.next_line));
}

void engine_close_input(engine_process& engine) { close_descriptor(engine.to_engine); }

int engine_wait_exit(engine_process& engine, double timeout) {
  double deadline = now_seconds() + timeout;
  while (!reap(engine, WNOHANG)) {
    double left = deadline - now_seconds();
    if (left <= 0 || engine.pid < 0) {
      engine_kill(engine);
      return -1;
    }
    // Keep reading so that an engine with much to say is never blocked on a full pipe.
    if (!pump(engine, left < 0.01 ? left : 0.01)) {
      // With both streams ended pump() returns at once, so this pause stops the loop from spinning
      // until the process is gone.
      struct timespec pause = {0, 5000000};
      nanosleep(&pause, nullptr);
    }
  }
  // Collect what the engine wrote before it ended; its pipes end with it.
  double drain_deadline = now_seconds() + timeout;
  // Bounded, because a process started by the engine could still hold the pipes open.
  while ((engine.from_engine >= 0 || engine.engine_errors >= 0) &&
         now_seconds() < drain_deadline) {
    if (!pump(engine, 0.1)) break;
  }
  return engine.exit_status;
}

void engine_kill(engine_process& engine) {
  // The pid must be positive, as kill(-1) would signal every process it may, and not yet
  // collected, as the system may reuse the number.
  if (engine.pid > 0 && !engine.exited) {
    kill(engine.pid, SIGKILL);
    reap(engine, 0);
  }
  close_descriptor(engine.to_engine);
  close_descriptor(engine.from_engine);
  close_descriptor(engine.engine_errors);
}

std::string temp_directory_make() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-e2e-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return std::string();
  return std::string(buffer.data());
}

void temp_directory_remove(const std::string& path) {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string file_read_all(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }
