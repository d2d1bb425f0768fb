/*
 * Checks the search's hash table through its public calls: sizing, storing, probing, replacement,
 * ageing, fill reporting, wiping and release. The fixture sets the Hash option, builds a small
 * table before each test and frees it afterwards, so tests share no entries or dates. Tests choose
 * the table index and the check word of a key directly, which lets them place entries in known
 * slots and then read those slots back raw. A cluster is four consecutive entries starting at the
 * key's own index, so neighbouring indices overlap.
 */
#include "search/trans.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "board/move.h"
#include "ground/options.h"

namespace {

// Depth of a bound that is not known. It lies below -126, the shallowest depth stored here.
constexpr int NONE = -128;

// A 4 MB table (2^18 entries); keys are built from a cluster index and a check word.
class TransTest : public ::testing::Test {
 protected:
  // Hash must be assigned before the allocation, which takes its size from the option.
  void SetUp() override {
    options_init();
    option_set_select(0);
    option_assign("Hash", "4");
    trans_setup();
    trans_allocate();
  }
  void TearDown() override { trans_release(); }

  // The index must stay below 2^32, or it would spill into the check word: key(5, 0x1234) is
  // 0x0000123400000005.
  static uint64_t key(uint64_t index, uint32_t check) {
    return static_cast<uint64_t>(check) << 32 | index;
  }
  // A miss is reported but does not stop the test; the caller then compares against a zeroed
  // result. With the default refresh, a hit also moves the entry to the current date.
  static trans_probe_result probe(uint64_t k, bool refresh = true) {
    trans_probe_result r{};
    EXPECT_TRUE(trans_probe(k, refresh, r));
    return r;
  }
  // Number of indices a key can select. The count includes three extra entries behind the last
  // index: 262147 - 3 = 262144.
  static uint64_t n() { return trans_entry_count() - 3; }
};

TEST(TransSizingTest, HashValueGivesEntryCount) {
  struct sizing_case {
    int hash;
    uint64_t entries;
  };
  // An entry takes 16 bytes, as 4 MB / 2^18 shows. Hash 1000 is cut to 512 MB, which gives 2^25
  // entries. The three extra entries are not part of this figure.
  const sizing_case cases[] = {
      {3, uint64_t{1} << 20},  // below 4 counts as 16 MB
      {0, uint64_t{1} << 20},       {-7, uint64_t{1} << 20},
      {4, uint64_t{1} << 18},       {16, uint64_t{1} << 20},
      {1000, uint64_t{1} << 25},  // largest power of two below 1000 MB
      {1024, uint64_t{1} << 26},    {1025, uint64_t{1} << 26},
      {INT_MAX, uint64_t{1} << 26},  // any huge value is 1024 MB
  };
  for (const sizing_case& c : cases) {
    EXPECT_EQ(trans_entries_for(c.hash), c.entries) << "Hash " << c.hash;
  }
}

TEST_F(TransTest, AllocationSizesFromHashOptionAndStartsEmpty) {
  EXPECT_EQ(trans_entry_count(), (uint64_t{1} << 18) + 3);
  EXPECT_EQ(trans_date(), 0);
  // The last index, n() + 2, is the final extra entry, so the clearing must reach past the power
  // of two.
  for (uint64_t index : {uint64_t{0}, n() / 2, n() + 2}) {
    trans_entry e = trans_entry_at(index);
    EXPECT_EQ(e.key_check, 0u);
    EXPECT_EQ(e.move, 0);
    EXPECT_EQ(e.date, 0);
    EXPECT_EQ(e.move_depth, NONE);
    EXPECT_EQ(e.min_depth, NONE);
    EXPECT_EQ(e.max_depth, NONE);
    EXPECT_EQ(e.min_value, -30000);
    EXPECT_EQ(e.max_value, 30000);
    EXPECT_EQ(e.eval, -32767);
  }
  trans_probe_result r{};
  EXPECT_FALSE(trans_probe(key(5, 0x1234), true, r));
}

TEST_F(TransTest, StoredFieldsComeBackFromProbe) {
  trans_save(key(77, 0xABCDEF01), 0x0ABC, 12, -150, 240, -31);
  trans_probe_result r = probe(key(77, 0xABCDEF01));
  EXPECT_EQ(r.move, 0x0ABC);
  EXPECT_EQ(r.min_depth, 12);
  EXPECT_EQ(r.max_depth, 12);
  EXPECT_EQ(r.min_value, -150);
  EXPECT_EQ(r.max_value, 240);
  EXPECT_EQ(r.eval, -31);
  // Only the upper 32 bits are checked: another key of the same cluster misses.
  trans_probe_result miss{};
  EXPECT_FALSE(trans_probe(key(77, 0xABCDEF02), true, miss));
}

TEST_F(TransTest, EachBoundKeepsItsOwnDepth) {
  uint64_t k = key(9, 0x55);
  trans_save(k, 0x0101, 10, 120, 30000, 7);       // lower bound only
  // -30000 is no lower bound, so this shallower store touches only the upper side.
  trans_save(k, NO_MOVE, 4, -30000, 80, -32767);  // upper bound only, no move
  trans_probe_result r = probe(k);
  EXPECT_EQ(r.min_depth, 10);
  EXPECT_EQ(r.min_value, 120);
  EXPECT_EQ(r.max_depth, 4);
  EXPECT_EQ(r.max_value, 80);
  EXPECT_EQ(r.move, 0x0101);  // a store without a move keeps the move
  EXPECT_EQ(r.eval, 7);       // and an unknown evaluation keeps the evaluation
}

TEST_F(TransTest, ShallowerStoreNeverReplacesDeeperItem) {
  struct replace_case {
    int second_depth;
    bool replaces;
  };
  // Against a stored depth of 6, an equal depth already replaces.
  const replace_case cases[] = {{5, false}, {6, true}, {9, true}};
  uint32_t check = 1;
  for (const replace_case& c : cases) {
    // Steps of 8 give indices 308, 316 and 324, so the cases never share a cluster.
    uint64_t k = key(300 + check * 8, check);
    trans_save(k, 0x0202, 6, 50, 90, 0);
    trans_save(k, 0x0303, c.second_depth, 60, 70, 0);
    trans_probe_result r = probe(k);
    EXPECT_EQ(r.move, c.replaces ? 0x0303 : 0x0202) << "depth " << c.second_depth;
    EXPECT_EQ(r.min_value, c.replaces ? 60 : 50) << "depth " << c.second_depth;
    EXPECT_EQ(r.max_value, c.replaces ? 70 : 90) << "depth " << c.second_depth;
    EXPECT_EQ(r.min_depth, c.replaces ? c.second_depth : 6);
    check++;
  }
}

TEST_F(TransTest, NewKeyReplacesShallowestEntryOfCluster) {
  const int depths[4] = {8, 2, 6, 2};
  // Each key finds its own index empty, so depths[i] lands in entry 40 + i.
  for (int i = 0; i < 4; i++) trans_save(key(40 + i, 100 + i), 0x0100 + i, depths[i], 0, 0, 0);
  // Cluster of index 40 holds entries 40..43; of the two shallowest the first goes.
  trans_save(key(40, 999), 0x0999, 4, 0, 0, 0);
  EXPECT_EQ(trans_entry_at(41).key_check, 999u);
  trans_probe_result r{};
  EXPECT_FALSE(trans_probe(key(41, 101), true, r));
  EXPECT_TRUE(trans_probe(key(43, 103), true, r));
}

TEST_F(TransTest, OldEntryIsReplacedBeforeShallowCurrentOne) {
  trans_save(key(60, 1), 0x0101, 40, 0, 0, 0);  // deep but from an older search
  trans_new_search();
  // Fills 61..63 at date 1 with very shallow entries: age must outweigh even a depth gap of 40
  // against -126.
  for (int i = 1; i < 4; i++) trans_save(key(60 + i, 1 + i), 0x0101, -126, 0, 0, 0);
  trans_save(key(60, 50), 0x0101, 2, 0, 0, 0);
  EXPECT_EQ(trans_entry_at(60).key_check, 50u);
}

TEST_F(TransTest, DatesWrapAfterSixteenSearches) {
  // Entry 80 is shallow and written at date 0; 81..83 are deep, written at date 1.
  trans_save(key(80, 1), 0x0101, 2, 0, 0, 0);
  trans_new_search();
  for (int i = 1; i < 4; i++) trans_save(key(80 + i, 1 + i), 0x0101, 60, 0, 0, 0);
  // 1 + 15 = 16 wraps to 0. Age has to be counted modulo 16: a plain comparison would take date 0
  // as older than date 1 and evict entry 80 instead of 81.
  for (int i = 0; i < 15; i++) trans_new_search();
  // Back at date 0: entry 80 is current again, while date 1 is now the oldest.
  ASSERT_EQ(trans_date(), 0);
  trans_save(key(80, 77), 0x0101, 2, 0, 0, 0);
  EXPECT_EQ(trans_entry_at(80).key_check, 1u);
  EXPECT_EQ(trans_entry_at(81).key_check, 77u);
}

TEST_F(TransTest, ProbeRefreshTakesCurrentDateWithoutCountingUsed) {
  trans_save(key(20, 1), 0x0101, 4, 0, 0, 0);
  trans_save(key(24, 2), 0x0101, 4, 0, 0, 0);
  trans_new_search();
  probe(key(20, 1), true);
  probe(key(24, 2), false);
  EXPECT_EQ(trans_entry_at(20).date, 1);
  EXPECT_EQ(trans_entry_at(24).date, 0);
  EXPECT_EQ(trans_hashfull(), 0.0);
}

TEST_F(TransTest, HashfullCountsEntriesStoredThisSearch) {
  trans_new_search();
  EXPECT_EQ(trans_hashfull(), 0.0);
  // A step of 4 gives every key a cluster of its own, so nothing is evicted and exactly 600
  // entries count.
  for (int i = 0; i < 600; i++) trans_save(key(i * 4, 1), 0x0101, 4, 0, 0, 0);
  trans_save(key(0, 1), 0x0101, 8, 0, 0, 0);  // same entry again: not counted twice
  trans_probe_result r{};
  trans_probe(key(4000, 1), true, r);  // probes count nothing
  double total = static_cast<double>(trans_entry_count());
  EXPECT_DOUBLE_EQ(trans_hashfull(), 600.0 / total * 1000.0);
  testing::internal::CaptureStdout();
  trans_send_hashfull();
  // 600 / 262147 * 1000 is about 2.29, sent as a whole number.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info hashfull 2\n");
  trans_new_search();
  EXPECT_EQ(trans_hashfull(), 0.0);
  trans_save(key(0, 1), 0x0101, 8, 0, 0, 0);  // an entry of the last search brought back
  EXPECT_DOUBLE_EQ(trans_hashfull(), 1.0 / total * 1000.0);
}

TEST_F(TransTest, LastClusterRunsPastTheMask) {
  uint64_t last = n() - 1;
  // The four keys share index 262143 and fill entries 262143..262146. The last of these exists
  // only because of the three extra entries.
  for (uint32_t i = 0; i < 4; i++) trans_save(key(last, 10 + i), 0x0101, 4, 0, 0, 0);
  EXPECT_EQ(trans_entry_at(n() + 2).key_check, 13u);
  for (uint32_t i = 0; i < 4; i++) probe(key(last, 10 + i));
}

TEST_F(TransTest, WipeEmptiesTableAndResetsDate) {
  // Moves the date off 0, so that the reset by the wipe can be seen.
  trans_new_search();
  trans_new_search();
  trans_save(key(3, 3), 0x0101, 4, 0, 0, 0);
  trans_wipe();
  EXPECT_EQ(trans_date(), 0);
  trans_probe_result r{};
  EXPECT_FALSE(trans_probe(key(3, 3), true, r));
  EXPECT_EQ(trans_entry_count(), (uint64_t{1} << 18) + 3);
}

TEST_F(TransTest, OutOfRangeDepthsAndValuesAreClamped) {
  // Both values clamp to the open window of -30000 to 30000, so neither depth is recorded, yet the
  // move and the evaluation are still stored.
  trans_save(key(90, 9), 0x0101, 300, -40000, 40000, 99999);
  trans_probe_result r = probe(key(90, 9));
  EXPECT_EQ(r.move, 0x0101);
  EXPECT_EQ(r.min_depth, NONE);  // a lower bound of -30000 or less is no bound
  EXPECT_EQ(r.max_depth, NONE);
  EXPECT_EQ(r.eval, 32767);
  // With real bounds the depth is kept, clamped from 300 to 127.
  trans_save(key(90, 9), 0x0202, 300, 10, 20, 0);
  r = probe(key(90, 9));
  EXPECT_EQ(r.min_depth, 127);
  EXPECT_EQ(r.move, 0x0202);
}

TEST_F(TransTest, ReleaseLeavesNoTable) {
  // TearDown releases again afterwards, so a second release must do no harm.
  trans_release();
  EXPECT_EQ(trans_entry_count(), 0u);
  trans_probe_result r{};
  EXPECT_FALSE(trans_probe(key(1, 1), true, r));
  trans_save(key(1, 1), 0x0101, 4, 0, 0, 0);  // harmless without a table
  EXPECT_EQ(trans_hashfull(), 0.0);
}

}  // namespace
