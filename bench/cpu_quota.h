// Runs the calling process inside a control group with a CPU quota, as a container
// limited with `docker --cpus` runs an engine: a group of its own below the one it is
// in, in the version 1 processor hierarchy or the version 2 one, whichever the machine
// lets it write (root, or a delegated group). Threads and processes started afterwards
// are inside too.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

class cpu_quota {
 public:
  // Enters a group of `cpus` processors' worth of time a period; `entered` says
  // whether that worked, `where` names the group or why it could not be made.
  explicit cpu_quota(double cpus) {
    const long period = 100000;
    const long quota = std::lround(cpus * period);
    if (quota < 1000) {
      where = "a quota below 0.01 processors is not allowed";
      return;
    }
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    while (!entered && std::getline(membership, line)) {
      const size_t first = line.find(':');
      const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
      if (second == std::string::npos) continue;
      const std::string controllers = line.substr(first + 1, second - first - 1);
      const std::string group = line.substr(second + 1) == "/" ? "" : line.substr(second + 1);
      if (controllers.empty()) {
        for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
          if (!entered) enter(mount + group, "cpu.max", std::to_string(quota) + " " +
                                                            std::to_string(period), "");
        }
      } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
          if (!entered) enter(mount + group, "cpu.cfs_period_us", std::to_string(period),
                              std::to_string(quota));
        }
      }
    }
    if (!entered && where.empty()) where = "no writable processor controller";
  }
  ~cpu_quota() {
    if (!entered) return;
    write_text(origin + "/cgroup.procs", std::to_string(getpid()));
    rmdir(group_path.c_str());
  }
  cpu_quota(const cpu_quota&) = delete;
  cpu_quota& operator=(const cpu_quota&) = delete;

  bool entered = false;
  std::string where;

 private:
  static bool write_text(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text << "\n";
    file.flush();
    return static_cast<bool>(file);
  }
  // Makes the group below `parent` and moves this process in. Version 1 takes the
  // period then the quota (`second` not empty), version 2 both in one text.
  void enter(const std::string& parent, const char* file, const std::string& first,
             const std::string& second) {
    struct stat seen;
    if (stat(parent.c_str(), &seen) != 0) return;
    const std::string path = parent + "/quorvel-quota-" + std::to_string(getpid());
    if (mkdir(path.c_str(), 0755) != 0) {
      where = "cannot make a group in " + parent;
      return;
    }
    bool set = write_text(path + "/" + file, first);
    if (set && !second.empty()) set = write_text(path + "/cpu.cfs_quota_us", second);
    if (!set || !write_text(path + "/cgroup.procs", std::to_string(getpid()))) {
      rmdir(path.c_str());
      where = "cannot set a quota in " + parent;
      return;
    }
    origin = parent;
    group_path = path;
    where = path;
    entered = true;
  }

  std::string origin;
  std::string group_path;
};
