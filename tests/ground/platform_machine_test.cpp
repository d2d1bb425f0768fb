/*
 * Tests how a processor quota and a thread's scheduler times are read from the system's text
 * reports. Quota texts are parsed on their own first, then found through machine_quota_at in a
 * made-up folder tree, where the membership file tells which group's folders to read. A quota
 * comes out as a number of processors, and MACHINE_NO_QUOTA stands both for no limit and for text
 * that cannot be read. The scheduler report is likewise tried as plain text before a real one is
 * read.
 */
#include "ground/platform_machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Version two holds quota and period in one text, so "150000 100000" is 1.5 processors. There must
// be exactly two numbers, both above zero and within range; a missing line feed at the end is
// accepted. Version one keeps them in two texts, each a single number, with -1 for no limit.
TEST(machine_quota, TextsOfBothVersionsAreRead) {
  struct {
    const char* text;
    double cpus;
  } const v2[] = {
      {"max 100000\n", MACHINE_NO_QUOTA},
      {"150000 100000\n", 1.5},
      {"100000 100000", 1.0},
      {"50000 100000\n", 0.5},
      {"", MACHINE_NO_QUOTA},
      {"garbage\n", MACHINE_NO_QUOTA},
      {"150000\n", MACHINE_NO_QUOTA},
      {"150000 100000 7\n", MACHINE_NO_QUOTA},
      {"0 100000\n", MACHINE_NO_QUOTA},
      {"100000 0\n", MACHINE_NO_QUOTA},
      {"99999999999999999999999 100000\n", MACHINE_NO_QUOTA},
  };
  for (const auto& c : v2) EXPECT_DOUBLE_EQ(machine_quota_v2(c.text), c.cpus) << c.text;

  struct {
    const char* quota;
    const char* period;
    double cpus;
  } const v1[] = {
      {"-1\n", "100000\n", MACHINE_NO_QUOTA},
      {"200000\n", "100000\n", 2.0},
      {"25000\n", "100000\n", 0.25},
      {"200000\n", "", MACHINE_NO_QUOTA},
      {"", "100000\n", MACHINE_NO_QUOTA},
      {"lots\n", "100000\n", MACHINE_NO_QUOTA},
      {"200000 x\n", "100000\n", MACHINE_NO_QUOTA},
  };
  for (const auto& c : v1) {
    EXPECT_DOUBLE_EQ(machine_quota_v1(c.quota, c.period), c.cpus) << c.quota << "/" << c.period;
  }
}

// A made-up /sys/fs/cgroup and /proc/self/cgroup in a scratch folder.
class machine_tree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be an array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/quorvel-cgroup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  // Writes `text` at `path` under the root, making the folders on the way.
  void put(const std::string& path, const std::string& text) {
    std::string folder = root;
    size_t start = 1;
    // The search starts at 1 to pass the leading slash, which `path` must have. For
    // "/sys/a/cpu.max" it makes "/sys" and "/sys/a", and the last part is left as the file name.
    // The result of mkdir is ignored because an earlier call may have made the folder.
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
      folder = root + path.substr(0, slash);
      mkdir(folder.c_str(), 0755);
    }
    // Opening with "w" empties an existing file, so a test can put a new quota in place of an old
    // one.
    FILE* file = fopen((root + path).c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    fputs(text.c_str(), file);
    fclose(file);
  }
  double quota() { return machine_quota_at((root + "/cgroup").c_str(), (root + "/sys").c_str()); }

  std::string root;
};

// "max" on the group itself does not end the search: the parent's 200000/100000 gives 2.0. Once
// the group has 120000/100000, its own 1.2 holds.
TEST_F(machine_tree, AVersionTwoQuotaIsFoundOnTheGroupOrAboveIt) {
  put("/cgroup", "0::/user/engine\n");
  put("/sys/user/engine/cpu.max", "max 100000\n");
  EXPECT_DOUBLE_EQ(quota(), MACHINE_NO_QUOTA);
  put("/sys/user/cpu.max", "200000 100000\n");
  EXPECT_DOUBLE_EQ(quota(), 2.0);
  put("/sys/user/engine/cpu.max", "120000 100000\n");
  EXPECT_DOUBLE_EQ(quota(), 1.2);
}

TEST_F(machine_tree, AVersionOneQuotaIsFoundUnderEitherMountName) {
  // Each line reads number, controllers, path. The processor controller stands on the third line,
  // so neither the first line nor the last decides the result.
  put("/cgroup", "4:memory:/x\n2:cpuacct:/y\n1:cpu,cpuacct:/docker/abc\n0::/\n");
  put("/sys/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "-1\n");
  put("/sys/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n");
  EXPECT_DOUBLE_EQ(quota(), MACHINE_NO_QUOTA);
  // The group's own -1 sets no limit, so the folder above decides: 150000/100000 is 1.5.
  put("/sys/cpu,cpuacct/docker/cpu.cfs_quota_us", "150000\n");
  put("/sys/cpu,cpuacct/docker/cpu.cfs_period_us", "100000\n");
  EXPECT_DOUBLE_EQ(quota(), 1.5);
  // The controller named alone, as this machine mounts it; the tighter quota holds.
  put("/sys/cpu/docker/abc/cpu.cfs_quota_us", "50000\n");
  put("/sys/cpu/docker/abc/cpu.cfs_period_us", "100000\n");
  EXPECT_DOUBLE_EQ(quota(), 0.5);
}

// A container sees its own group as the root of the mount while the membership file
// names the host's path: the root is still read.
TEST_F(machine_tree, AGroupPathTheMountDoesNotShowStillReachesTheRoot) {
  // Neither folder of this path is created, so the only quota to find is the one at the root.
  put("/cgroup", "0::/system.slice/docker-1234.scope\n");
  put("/sys/cpu.max", "300000 100000\n");
  EXPECT_DOUBLE_EQ(quota(), 3.0);
}

TEST_F(machine_tree, MissingOrGarbledFilesMeanNoQuota) {
  EXPECT_DOUBLE_EQ(quota(), MACHINE_NO_QUOTA);  // no membership file at all
  // These lines have no colons, empty fields and a path without a leading slash.
  put("/cgroup", "nonsense without colons\n::\n7:cpu:relative/path\n");
  put("/sys/cpu/cpu.cfs_quota_us", "100000\n");  // no period beside it
  EXPECT_DOUBLE_EQ(quota(), MACHINE_NO_QUOTA);
  put("/cgroup", "0::/a\n");
  // The blank after \xff is needed: a hex escape takes every hex digit that follows, and the b of
  // "binary" is one.
  put("/sys/a/cpu.max", "\x01\x02\xff binary");
  EXPECT_DOUBLE_EQ(quota(), MACHINE_NO_QUOTA);
}

// A single field, a word or a negative time makes the parse fail.
TEST(machine_schedstat, TheFirstTwoFieldsAreRunAndWait) {
  machine_thread_times times;
  ASSERT_TRUE(machine_schedstat_parse("1085160354 569764928 158\n", times));
  EXPECT_EQ(times.run_ns, 1085160354);
  EXPECT_EQ(times.wait_ns, 569764928);
  for (const char* bad : {"", "12\n", "x 1 2\n", "-5 3 1\n"}) {
    EXPECT_FALSE(machine_schedstat_parse(bad, times)) << bad;
  }
}

// The calling thread's own report, where the system has one: the running time grows
// while it works.
TEST(machine_schedstat, AThreadsOwnReportShowsItsWork) {
  const int probe = machine_thread_probe_open();
  if (probe < 0) GTEST_SKIP() << "no per-thread scheduler report here";
  machine_thread_times before, after;
  ASSERT_TRUE(machine_thread_probe_read(probe, before));
  // volatile keeps the compiler from dropping the loop, which has to use real processor time
  // between the two reads.
  volatile uint64_t sink = 0;
  for (uint64_t i = 0; i < 200000000; i++) sink = sink + i;
  ASSERT_TRUE(machine_thread_probe_read(probe, after));
  EXPECT_GT(after.run_ns, before.run_ns);
  // Waiting time may stay the same, as the thread may have had a processor throughout; only the
  // running time must grow.
  EXPECT_GE(after.wait_ns, before.wait_ns);
  machine_thread_probe_close(probe);
  EXPECT_FALSE(machine_thread_probe_read(-1, after));
}

}  // namespace
