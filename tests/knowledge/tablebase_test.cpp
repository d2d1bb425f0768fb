/*
 * Tests the bridge to the endgame table library against a fake library that records its arguments
 * and answers with values the test has set. Both sides meet in one record: a test fills in the
 * table number, registration, index and score, calls the bridge, then reads back the piece counts,
 * square lists, side and en passant square that arrived. A probe needs a loaded library, a path
 * that yielded tables and the EGTB option on, which is why the fixture offers a single step for
 * the last two.
 */
#include "knowledge/tablebase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fakes/fake_libraries.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "knowledge/men_board.h"

namespace {

// The stand-in library beside this program is loaded as the engine's egtb.dll; the
// test holds a reference of its own to read what the bridge told it.
class tablebase : public ::testing::Test {
 protected:
  void SetUp() override {
    options_init();
    option_set_select(0);
    ::testing::internal::CaptureStdout();
    egtb_load_library();
    load_output = ::testing::internal::GetCapturedStdout();
    library = library_load("egtb.dll");
    ASSERT_NE(library, nullptr);
    auto record_of = reinterpret_cast<fake_egtb_state_function>(
        library_symbol(library, "fake_egtb_record"));
    ASSERT_NE(record_of, nullptr);
    fake = record_of();
    // Cleared after the load, so every test starts with call counts of zero. A zero table number
    // also means that a probe misses until the test sets one.
    memset(fake, 0, sizeof *fake);
  }
  void TearDown() override {
    // The bridge lets go first. The test's own reference keeps the record readable after an
    // unload, which one test relies on before it gets here.
    egtb_unload();
    library_free(library);
  }
  // Tables in a directory, probing on.
  void make_usable(int men = 5) {
    // Must be set before tb_path, since the bridge takes the number of men from the library when a
    // path initialises it.
    fake->men = men;
    tb_path("/tables");
    option_assign("EGTB", "true");
  }

  std::string load_output;
  void* library = nullptr;
  fake_egtb_state* fake = nullptr;
};

TEST_F(tablebase, LoadsTheLibraryBesideTheProgram) {
  EXPECT_EQ(load_output, "info string egtb library loaded\n");
  EXPECT_EQ(egtb_men(), 0);
  EXPECT_EQ(egtb_hit_count(), 0);
}

TEST_F(tablebase, PathInitialisesTheLibrary) {
  fake->men = 5;
  // Neither an empty path nor the "<EMPTY>" marker may reach the library.
  tb_path("");
  tb_path("<EMPTY>");
  EXPECT_EQ(fake->initialize_calls, 0);
  EXPECT_EQ(egtb_men(), 0);
  tb_path("/tables/nalimov");
  EXPECT_EQ(fake->initialize_calls, 1);
  EXPECT_STREQ(fake->path, "/tables/nalimov");  // no separator added
  EXPECT_EQ(egtb_men(), 5);
  // The longest path accepted; the next test goes one character further.
  std::string longest(255, 'd');
  tb_path(longest.c_str());
  EXPECT_EQ(std::string(fake->path), longest);
}

TEST_F(tablebase, OverlongPathIsRefusedAndThePreviousOneKept) {
  fake->men = 5;
  tb_path("/tables/nalimov");
  std::string path(256, 'd');
  ::testing::internal::CaptureStdout();
  tb_path(path.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "info string NalimovPath too long (256 characters, at most 255): the previous path "
            "is kept\n");
  // Still the one call from the first path: the refused one never got to the library.
  EXPECT_EQ(fake->initialize_calls, 1);
  EXPECT_STREQ(fake->path, "/tables/nalimov");
  EXPECT_EQ(egtb_men(), 5);
}

TEST_F(tablebase, CacheIsAllocatedAndHandedOver) {
  egtb_set_cache(2);
  EXPECT_EQ(fake->cache_calls, 1);
  EXPECT_NE(fake->cache_block, nullptr);
  // The option counts in units of 1 << 20 bytes, so 2 becomes 2097152.
  EXPECT_EQ(fake->cache_size, int64_t{2} << 20);
  // Outside its range the option is kept to it where it is used.
  egtb_set_cache(0);
  // The value 0 is raised to 1 and still handed over, giving 1048576 bytes; -5 ends up the same.
  EXPECT_EQ(fake->cache_calls, 2);
  EXPECT_EQ(fake->cache_size, int64_t{1} << 20);
  egtb_set_cache(-5);
  EXPECT_EQ(fake->cache_size, int64_t{1} << 20);
}

TEST_F(tablebase, ProbesOnlyWhenOnLoadedAndInitialised) {
  // men_board returns a reference to one static board, so b holds only until the next call
  // rebuilds it.
  const board& b = men_board({{WHITE_KING, E1}, {WHITE_QUEEN, D1}, {BLACK_KING, E8}}, WHITE);
  fake->table = 3;
  fake->registered = 1;
  fake->score = 32766;
  // An arbitrary mark: it must survive, since a refused probe leaves the output alone.
  int value = 12345;
  EXPECT_FALSE(egtb_probe(b, value));  // EGTB off
  option_assign("EGTB", "true");
  EXPECT_FALSE(egtb_probe(b, value));  // no tables found yet
  EXPECT_EQ(fake->find_calls, 0);
  // Calls turned away before the library is asked do not count as probes.
  EXPECT_EQ(egtb_probe_count(), 0);
  EXPECT_EQ(value, 12345);
  // Everything is made ready first, so that the unload alone explains the refusal that follows.
  make_usable();
  egtb_unload();
  EXPECT_FALSE(egtb_probe(b, value));  // unloaded
  EXPECT_EQ(fake->find_calls, 0);
  EXPECT_EQ(egtb_men(), 0);
}

TEST_F(tablebase, KingAndQueenAgainstKing) {
  make_usable();
  fake->table = 3;
  fake->registered = 1;
  // Any number would do; it only has to travel unchanged from the index call to the probe.
  fake->index = 77;
  fake->score = 32766;
  const board& b = men_board({{WHITE_KING, E1}, {WHITE_QUEEN, D1}, {BLACK_KING, E8}}, WHITE);
  int value = 0;
  ASSERT_TRUE(egtb_probe(b, value));
  EXPECT_EQ(value, 29999);  // mate in one
  // Five counts for White, then five for Black, with pawns first, rooks at 3 and queens at 4.
  // Kings are not counted.
  const int counters[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(fake->counters[i], counters[i]) << i;
  // Each kind has three slots starting at three times its count index: pawns at 0, rooks at 9,
  // queens at 12. The king sits at 15.
  int white[16] = {};
  white[12] = 3;  // d1
  white[15] = 4;  // e1
  int black[16] = {};
  black[15] = 60;  // e8
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(fake->first_squares[i], white[i]) << i;
    EXPECT_EQ(fake->second_squares[i], black[i]) << i;
  }
  // The value passed when there is no en passant square.
  EXPECT_EQ(fake->ep_square, 127);
  EXPECT_EQ(fake->exchanged, 0);
  EXPECT_EQ(fake->registered_table, 3);
  EXPECT_EQ(fake->index_table, 3);
  EXPECT_EQ(fake->index_side, WHITE);
  EXPECT_EQ(fake->probe_table, 3);
  EXPECT_EQ(fake->probe_side, WHITE);
  EXPECT_EQ(fake->probe_index, 77u);
  EXPECT_EQ(egtb_probe_count(), 1);
  EXPECT_EQ(egtb_hit_count(), 1);
}

TEST_F(tablebase, ExchangedColoursSwapListsAndSide) {
  make_usable();
  // A negative number means the material is stored with colours exchanged, so table 5 is probed
  // with both square lists and the side to move swapped.
  fake->table = -5;
  fake->registered = 1;
  fake->score = -32760;
  // Black has the rook and is to move; the table stores it with White as the rook side.
  const board& b = men_board({{WHITE_KING, A1}, {BLACK_KING, H8}, {BLACK_ROOK, B7}}, BLACK);
  int value = 0;
  ASSERT_TRUE(egtb_probe(b, value));
  // The score lies 6 above the lowest, -32766, and each step is worth two plies: 12 - 30000 =
  // -29988.
  EXPECT_EQ(value, 2 * 6 - 30000);
  // The counts stay in the board's real colours; only the lists and the side are exchanged.
  EXPECT_EQ(fake->counters[5 + 3], 1);  // one black rook
  EXPECT_EQ(fake->registered_table, 5);
  EXPECT_EQ(fake->registered_side, WHITE);  // the side not to move
  EXPECT_EQ(fake->probe_table, 5);
  EXPECT_EQ(fake->probe_side, WHITE);
  EXPECT_EQ(fake->exchanged, 1);
  EXPECT_EQ(fake->first_squares[9], 49);   // Black's list first: rook on b7
  EXPECT_EQ(fake->first_squares[15], 63);  // h8
  EXPECT_EQ(fake->second_squares[15], 0);  // a1
}

TEST_F(tablebase, PawnsFollowPiecesAndEnPassantIsPassed) {
  make_usable(6);
  fake->table = 9;
  fake->registered = 1;
  // A draw is a hit like any other: the probe returns true and overwrites the 99 below with 0.
  fake->score = 0;
  const board& b = men_board({{WHITE_KING, G1}, {WHITE_ROOK, A1}, {WHITE_ROOK, H2},
                              {WHITE_PAWN, E5}, {BLACK_KING, G8}, {BLACK_PAWN, D5}},
                             WHITE, D6);
  int value = 99;
  ASSERT_TRUE(egtb_probe(b, value));
  EXPECT_EQ(value, 0);  // a draw
  EXPECT_EQ(fake->counters[0], 1);
  EXPECT_EQ(fake->counters[3], 2);
  EXPECT_EQ(fake->counters[5], 1);
  EXPECT_EQ(fake->first_squares[0], 36);   // e5
  EXPECT_EQ(fake->first_squares[9], 0);    // a1
  // The second rook takes the next slot of its kind, in the order of the board's piece list.
  EXPECT_EQ(fake->first_squares[10], 15);  // h2
  EXPECT_EQ(fake->second_squares[0], 35);  // d5
  EXPECT_EQ(fake->ep_square, 43);          // d6
}

TEST_F(tablebase, ProbesWithoutAValue) {
  make_usable();
  const board& b = men_board({{WHITE_KING, E1}, {WHITE_QUEEN, D1}, {BLACK_KING, E8}}, WHITE);
  struct miss_case {
    int table;
    int registered;
    int score;
  };
  // In turn: no table for the material, a table that is not registered, and a library answer of no
  // value. All three reach the library, so they count as probes but not as hits.
  const miss_case cases[] = {{0, 1, 100}, {3, 0, 100}, {3, 1, EGTB_NO_VALUE}};
  int value = 0;
  for (const miss_case& c : cases) {
    fake->table = c.table;
    fake->registered = c.registered;
    fake->score = c.score;
    EXPECT_FALSE(egtb_probe(b, value)) << c.table << " " << c.registered << " " << c.score;
  }
  EXPECT_EQ(egtb_probe_count(), 3);
  EXPECT_EQ(egtb_hit_count(), 0);
  egtb_reset_counters();
  EXPECT_EQ(egtb_probe_count(), 0);
}

TEST_F(tablebase, MoreMenOfAKindThanSlotsIsNoValue) {
  // Seven men are allowed so that the six on the board are not turned away for their number. Four
  // queens need slots 12 to 15, and 15 is the king's.
  make_usable(7);
  fake->table = 1;
  fake->registered = 1;
  const board& b = men_board({{WHITE_KING, A1}, {WHITE_QUEEN, B1}, {WHITE_QUEEN, C1},
                              {WHITE_QUEEN, D1}, {WHITE_QUEEN, E1}, {BLACK_KING, H8}},
                             WHITE);
  int value = 0;
  EXPECT_FALSE(egtb_probe(b, value));
  // The bridge gives up before it asks the library for a table.
  EXPECT_EQ(fake->find_calls, 0);
}

TEST(tablebase_score, LibraryScoresBecomeMateScores) {
  struct score_case {
    int score;
    int value;
  };
  // Wins count down from 29999 and losses up from -30000, two plies a step: 32700 is 66 below
  // 32766, hence 29999 - 132 = 29867.
  const score_case cases[] = {
      {32766, 29999}, {32765, 29997}, {32700, 29999 - 132},
      {-32766, -30000}, {-32765, -29998}, {0, 0},
  };
  for (const score_case& c : cases) EXPECT_EQ(egtb_score_to_value(c.score), c.value) << c.score;
}

}  // namespace
