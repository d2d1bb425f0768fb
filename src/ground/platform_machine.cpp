// The machine probe: the control groups' CPU quota and the threads' scheduler reports,
// read from the files the kernel keeps under /proc and /sys/fs/cgroup.
#include "ground/platform_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A whole small file as text; empty when it cannot be read.
std::string file_text(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "re");
  if (file == nullptr) return text;
  char buffer[512];
  size_t length;
  while ((length = fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < 65536) {
    text.append(buffer, length);
  }
  fclose(file);
  return text;
}

// A whole decimal number starting at `text` (blanks before it allowed), with the end of
// it in `end`; false when there is none.
bool number_read(const char* text, long long& value, const char** end) {
  errno = 0;
  char* stop = nullptr;
  value = strtoll(text, &stop, 10);
  if (stop == text || errno != 0) return false;
  if (end != nullptr) *end = stop;
  return true;
}

bool only_blanks(const char* text) {
  for (; *text != '\0'; text++) {
    if (*text != ' ' && *text != '\n' && *text != '\t') return false;
  }
  return true;
}

double quota_of(long long quota_us, long long period_us) {
  if (quota_us <= 0 || period_us <= 0) return MACHINE_NO_QUOTA;
  return static_cast<double>(quota_us) / static_cast<double>(period_us);
}

// The tighter of two quotas, either of which may be none.
double quota_tighter(double a, double b) {
  if (a == MACHINE_NO_QUOTA) return b;
  if (b == MACHINE_NO_QUOTA) return a;
  return a < b ? a : b;
}

double quota_v2_in(const std::string& directory) {
  return machine_quota_v2(file_text(directory + "/cpu.max").c_str());
}

double quota_v1_in(const std::string& directory) {
  return machine_quota_v1(file_text(directory + "/cpu.cfs_quota_us").c_str(),
                          file_text(directory + "/cpu.cfs_period_us").c_str());
}

// The tightest quota on `group` and every group above it, in a hierarchy mounted at
// `mount`. A group path the mount does not show (a container sees its own group as the
// root) still reaches the root.
double quota_up_from(const std::string& mount, std::string group, bool version2) {
  double tightest = MACHINE_NO_QUOTA;
  for (;;) {
    const std::string directory = mount + group;
    tightest = quota_tighter(tightest, version2 ? quota_v2_in(directory) : quota_v1_in(directory));
    if (group.empty() || group == "/") break;
    const size_t slash = group.rfind('/');
    group = slash == std::string::npos ? std::string() : group.substr(0, slash);
  }
  return tightest;
}

// Whether a version 1 line's controller list ("cpu,cpuacct") names the processor one.
bool controllers_name_cpu(const std::string& list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (list.compare(start, comma - start, "cpu") == 0) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

double machine_quota_v2(const char* text) {
  long long quota = 0;
  long long period = 0;
  const char* rest = nullptr;
  if (!number_read(text, quota, &rest) || !number_read(rest, period, &rest)) return MACHINE_NO_QUOTA;
  if (!only_blanks(rest)) return MACHINE_NO_QUOTA;
  return quota_of(quota, period);
}

double machine_quota_v1(const char* quota_text, const char* period_text) {
  long long quota = 0;
  long long period = 0;
  const char* rest = nullptr;
  if (!number_read(quota_text, quota, &rest) || !only_blanks(rest)) return MACHINE_NO_QUOTA;
  if (!number_read(period_text, period, &rest) || !only_blanks(rest)) return MACHINE_NO_QUOTA;
  return quota_of(quota, period);
}

double machine_quota_at(const char* membership, const char* mount_root) {
  const std::string root = mount_root;
  const std::string lines = file_text(membership);
  double tightest = MACHINE_NO_QUOTA;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    start = end + 1;
    // "<id>:<controllers>:<path>"; version 2 has id 0 and no controllers.
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string group = line.substr(second + 1);
    if (group.empty() || group[0] != '/') continue;
    if (group == "/") group.clear();
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      tightest = quota_tighter(tightest, quota_up_from(root, group, true));
      tightest = quota_tighter(tightest, quota_up_from(root + "/unified", group, true));
    } else if (controllers_name_cpu(controllers)) {
      tightest = quota_tighter(tightest, quota_up_from(root + "/cpu", group, false));
      tightest = quota_tighter(tightest, quota_up_from(root + "/cpu,cpuacct", group, false));
    }
  }
  return tightest;
}

double machine_quota() { return machine_quota_at("/proc/self/cgroup", "/sys/fs/cgroup"); }

bool machine_schedstat_parse(const char* text, machine_thread_times& times) {
  long long run = 0;
  long long wait = 0;
  long long slices = 0;
  const char* rest = nullptr;
  if (!number_read(text, run, &rest) || !number_read(rest, wait, &rest) ||
      !number_read(rest, slices, &rest)) {
    return false;
  }
  if (run < 0 || wait < 0 || slices < 0) return false;
  times.run_ns = run;
  times.wait_ns = wait;
  times.slices = slices;
  return true;
}

int machine_thread_probe_open() { return open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC); }

void machine_thread_probe_close(int probe) {
  if (probe >= 0) close(probe);
}

bool machine_thread_probe_read(int probe, machine_thread_times& times) {
  if (probe < 0) return false;
  char text[96];
  const ssize_t length = pread(probe, text, sizeof text - 1, 0);
  if (length <= 0) return false;
  text[length] = '\0';
  return machine_schedstat_parse(text, times);
}
