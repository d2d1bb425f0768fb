// POSIX implementation of the platform layer.
#include "ground/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <limits.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "ground/util.h"

namespace {

// Input read from standard input but not yet handed out as lines.
struct input_buffer {
  std::string data;
  size_t start;    // the first byte not handed out
  size_t scanned;  // how many bytes from start are known to hold no line feed
  bool at_end;     // the writer has closed its end
  bool end_told;   // stdin_read_line has answered the end
};
input_buffer input;

// Input gathered while polling is taken in pieces of this size.
constexpr size_t INPUT_CHUNK = 1 << 16;
// Reads a poll may make before it answers: a writer that never pauses cannot hold it.
constexpr int POLL_READS = 16;

// One read of standard input into the buffer; waits for input only when asked to.
void input_read(bool wait) {
  char chunk[INPUT_CHUNK];
  for (;;) {
    ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
    if (count > 0) {
      input.data.append(chunk, static_cast<size_t>(count));
      return;
    }
    if (count == 0) {
      input.at_end = true;  // a last line without a line feed still counts
      return;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor the parent left in non-blocking mode.
      if (!wait) return;
      pollfd descriptor{STDIN_FILENO, POLLIN, 0};
      poll(&descriptor, 1, -1);
      continue;
    }
    fatal_error("stdin_read_line(): read(): %s\n", strerror(errno));
  }
}

// The offset of the line feed that ends the first waiting line, or npos.
size_t input_line_end() {
  size_t from = input.start + input.scanned;
  size_t feed = input.data.find('\n', from);
  input.scanned = (feed == std::string::npos ? input.data.size() : feed) - input.start;
  return feed;
}

// Hands out the bytes up to `end` (the line feed excluded) and drops them.
void input_take(std::string& line, size_t end) {
  line.assign(input.data, input.start, end - input.start);
  input.start = end < input.data.size() ? end + 1 : end;
  input.scanned = 0;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The bytes handed out are dropped once they are the larger part of the buffer.
  if (input.start * 2 >= input.data.size()) {
    input.data.erase(0, input.start);
    input.start = 0;
  }
}

// Whether poll() sees input (or the end of it) waiting on the descriptor.
bool input_ready() {
  pollfd descriptor{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&descriptor, 1, 0);
  if (ready < 0) return true;  // let the read find out what is wrong
  return ready > 0 && (descriptor.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

bool stdin_read_line(std::string& line) {
  line.clear();
  for (;;) {
    size_t feed = input_line_end();
    if (feed != std::string::npos) {
      input_take(line, feed);
      return true;
    }
    if (input.at_end) {
      if (input.start < input.data.size()) {
        input_take(line, input.data.size());
        return true;
      }
      input.end_told = true;
      return false;
    }
    input_read(true);
  }
}

bool stdin_has_data() {
  // Whatever has arrived is gathered without waiting; only a whole line, or an end of
  // input not yet answered, counts. A terminal is polled like a pipe.
  for (int reads = 0;; reads++) {
    if (input_line_end() != std::string::npos) return true;
    if (input.at_end) return !input.end_told;
    if (reads == POLL_READS || !input_ready()) return false;
    input_read(false);
  }
}

void stdin_forget() { input = input_buffer{}; }

double clock_wall() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole milliseconds, like a millisecond tick count.
  long long milliseconds = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  return static_cast<double>(milliseconds) / 1000.0;
}

double clock_process() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  long long milliseconds = static_cast<long long>(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
  return static_cast<double>(milliseconds) / 1000.0;
}

FILE* file_open_regular(const char* path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

bool path_is_directory(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool file_is_terminal(FILE* file) { return file != nullptr && isatty(fileno(file)) == 1; }

FILE* stdout_take_over() {
  fflush(stdout);
  const int kept = dup(STDOUT_FILENO);
  if (kept < 0) return nullptr;
  FILE* stream = fdopen(kept, "w");
  if (stream == nullptr) {
    close(kept);
    return nullptr;
  }
  stdout_to_null_device();
  return stream;
}

bool stdout_to_null_device() {
  fflush(stdout);
  const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device < 0) return false;
  if (null_device == STDOUT_FILENO) {
    // Standard output was closed, and the device took its number: it stays open
    // across an exec, as standard output does.
    return fcntl(STDOUT_FILENO, F_SETFD, 0) == 0;
  }
  const bool done = dup2(null_device, STDOUT_FILENO) == STDOUT_FILENO;
  close(null_device);
  return done;
}

void process_ignore_broken_pipe() { signal(SIGPIPE, SIG_IGN); }

namespace {

constexpr size_t HUGE_PAGE_SIZE = size_t{1} << 21;
constexpr size_t POPULATE_CHUNK = size_t{1} << 25;

size_t huge_page_round(size_t bytes) { return (bytes + HUGE_PAGE_SIZE - 1) & ~(HUGE_PAGE_SIZE - 1); }

// The table being backed with memory in the background, one at a time.
struct table_populator {
  std::atomic<bool> running{false};
  std::atomic<bool> cancel{false};
};
table_populator populator;

void populate_table(char* start, size_t length) {
  for (size_t done = 0; done < length && !populator.cancel.load(std::memory_order_acquire);
       done += POPULATE_CHUNK) {
    size_t chunk = length - done < POPULATE_CHUNK ? length - done : POPULATE_CHUNK;
    madvise(start + done, chunk, MADV_POPULATE_WRITE);
  }
  populator.running.store(false, std::memory_order_release);
}

void populator_stop() {
  populator.cancel.store(true, std::memory_order_release);
  while (populator.running.load(std::memory_order_acquire)) std::this_thread::yield();
  populator.cancel.store(false, std::memory_order_release);
}

}  // namespace

void* table_memory_allocate(size_t bytes) {
  populator_stop();
  // An anonymous mapping is zeroed and only backed when touched; one huge page more
  // than needed lets the table start on a huge-page boundary.
  size_t table_length = huge_page_round(bytes);
  size_t length = table_length + HUGE_PAGE_SIZE;
  void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
  uintptr_t aligned = (start + HUGE_PAGE_SIZE - 1) & ~(HUGE_PAGE_SIZE - 1);
  if (aligned > start) munmap(mapping, aligned - start);
  uintptr_t end = start + length;
  if (end > aligned + table_length) {
    munmap(reinterpret_cast<void*>(aligned + table_length), end - (aligned + table_length));
  }
  char* table = reinterpret_cast<char*>(aligned);
  // Huge pages spare the search most page faults and address-translation misses.
  // Backing a large table takes a while (about a second for 1 GiB), so a thread of
  // its own does it: "isready" waits for it, while a "position" or "go" that comes
  // first is served at once and a search meets a page not yet backed only waits
  // for that page.
  madvise(table, table_length, MADV_HUGEPAGE);
  populator.running.store(true, std::memory_order_release);
  std::thread(populate_table, table, table_length).detach();
  return table;
}

void table_memory_wait() {
  while (populator.running.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void table_memory_free(void* memory, size_t bytes) {
  if (memory == nullptr) return;
  populator_stop();
  munmap(memory, huge_page_round(bytes));
}

namespace {

// The engine names its libraries as on its first platform; here they are shared objects.
std::string library_file_name(const char* name) {
  if (strcmp(name, "egtb.dll") == 0) return "libegtb.so";
  if (strcmp(name, "egbb.dll") == 0) return "libegbb.so";
  return name;
}

std::string executable_directory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  path[length] = '\0';
  char* slash = strrchr(path, '/');
  if (slash == nullptr) return std::string();
  *slash = '\0';
  return path;
}

// Where an installed engine keeps its own files, relative to its executable's directory.
constexpr const char* INSTALLED_FILES = "/../lib/quorvel/";

}  // namespace

std::string engine_file_find(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '/') return std::string();
  std::string directory = executable_directory();
  if (directory.empty()) return std::string();
  for (const std::string& place : {directory + "/" + name, directory + INSTALLED_FILES + name}) {
    if (access(place.c_str(), F_OK) == 0) return place;
  }
  return std::string();
}

void* library_load(const char* name) {
  if (name == nullptr) return nullptr;
  std::string file = library_file_name(name);
  // Never a path given by the caller: only a plain file name is looked up.
  if (file.find('/') != std::string::npos) return nullptr;
  std::string own = engine_file_find(file.c_str());
  if (!own.empty()) {
    if (void* handle = dlopen(own.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  // The system loader's search path; it never looks in the current directory.
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* library_symbol(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  return dlsym(handle, name);
}

void library_free(void* handle) {
  if (handle != nullptr) dlclose(handle);
}

void event_signal(platform_event& event) {
  {
    std::lock_guard<std::mutex> guard(event.lock);
    event.signalled = true;
  }
  event.wake.notify_one();
}

void event_wait(platform_event& event) {
  std::unique_lock<std::mutex> guard(event.lock);
  event.wake.wait(guard, [&event] { return event.signalled; });
  event.signalled = false;
}

bool thread_launch(void (*routine)(int), int argument) {
  try {
    std::thread(routine, argument).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void thread_yield() { std::this_thread::yield(); }

// Rounds of a processor pause before a waiter for a spin lock yields between rounds:
// some tens of microseconds, far longer than any section the lock guards.
constexpr int SPIN_LOCK_ROUNDS_BEFORE_YIELD = 1000;

void spin_lock::lock() {
  int rounds = 0;
  while (held.exchange(true, std::memory_order_acquire)) {
    while (held.load(std::memory_order_relaxed)) {
      if (rounds < SPIN_LOCK_ROUNDS_BEFORE_YIELD) {
        rounds++;
        cpu_relax();
      } else {
        thread_yield();
      }
    }
  }
}

void thread_sleep(double seconds) {
  if (seconds <= 0.0) return;
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)));
}

int processor_count() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int count = 0;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) count = CPU_COUNT(&allowed);
  if (count < 1) count = static_cast<int>(std::thread::hardware_concurrency());
  return count < 1 ? 1 : count;
}

int thread_processor() { return sched_getcpu(); }

int thread_move_to_free_processor(const int* taken, int taken_count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    bool free = true;
    for (int i = 0; i < taken_count && free; i++) free = taken[i] != cpu;
    if (!free) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // Running only there moves the thread at once; then it may run anywhere again.
    if (sched_setaffinity(0, sizeof one, &one) != 0) return -1;
    sched_setaffinity(0, sizeof allowed, &allowed);
    return cpu;
  }
  return -1;
}

// The futex word is the atomic's own int: a lock-free std::atomic<int> is laid out as one.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

void word_wait(std::atomic<int>& word, int expected, int timeout_ms) {
  timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected,
          timeout_ms < 0 ? nullptr : &limit, nullptr, 0);
}

void word_wake(std::atomic<int>& word) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
}

void process_exit_now(int status) { _exit(status); }
