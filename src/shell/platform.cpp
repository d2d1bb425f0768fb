// POSIX implementation of the platform layer.
#include "shell/platform.h"

#include <dlfcn.h>
#include <limits.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

bool stdin_has_data() {
  // Standard input is unbuffered (start-up), so a line that reached the process is
  // still in the descriptor and poll() sees it. A terminal is polled like a pipe.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&input, 1, 0);
  if (ready < 0) return true;  // let the next read find out what is wrong
  if (ready == 0) return false;
  return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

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

}  // namespace

void* library_load(const char* name) {
  if (name == nullptr) return nullptr;
  std::string file = library_file_name(name);
  // Never a path given by the caller: only a plain file name is looked up.
  if (file.find('/') != std::string::npos) return nullptr;
  std::string directory = executable_directory();
  if (!directory.empty()) {
    std::string beside = directory + "/" + file;
    if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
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
