// The machine probe: what the engine can learn of the machine it shares. The processors
// it may use (its affinity mask and the CPU quota of its control group) and how long its
// own threads wait for a processor while they want one. Reading only: what to do about
// it is the search's business.
#pragma once
#include <cstdint>

// No CPU quota is set (or none could be read).
constexpr double MACHINE_NO_QUOTA = 0.0;

// The quota in processors from a version 2 control group's "cpu.max" text ("max 100000"
// or "150000 100000", quota then period in microseconds); MACHINE_NO_QUOTA for "max" and
// for anything that is not such a text.
double machine_quota_v2(const char* text);
// The same from a version 1 group's "cpu.cfs_quota_us" and "cpu.cfs_period_us" texts;
// a quota of -1 means none.
double machine_quota_v1(const char* quota_text, const char* period_text);
// The tightest CPU quota set on the process's control groups or any group above them:
// `membership` is the file listing the process's groups ("/proc/self/cgroup"), `mount_root`
// where the hierarchies are mounted ("/sys/fs/cgroup"; version 2 at the root itself or
// at "unified", version 1's processor controller at "cpu" or "cpu,cpuacct"). A file that
// is missing or unreadable counts as no quota.
double machine_quota_at(const char* membership, const char* mount_root);
// The same for this process on this machine.
double machine_quota();

// Processor time of one thread: running, and runnable but waiting for a processor; and
// the number of times it was given a processor.
struct machine_thread_times {
  int64_t run_ns = 0;
  int64_t wait_ns = 0;
  int64_t slices = 0;
};
// Reads the three fields of a thread's "schedstat" report; false for anything else.
bool machine_schedstat_parse(const char* text, machine_thread_times& times);
// Opens the calling thread's own report, kept open for cheap reads from any thread;
// -1 where the system has none. Closed with machine_thread_probe_close.
int machine_thread_probe_open();
void machine_thread_probe_close(int probe);
// The thread's times so far; false when the report cannot be read.
bool machine_thread_probe_read(int probe, machine_thread_times& times);
