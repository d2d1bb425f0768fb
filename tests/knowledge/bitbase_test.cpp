#include "knowledge/bitbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/fake_libraries.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "knowledge/men_board.h"

namespace {

// The stand-in library beside this program is loaded as the engine's egbb.dll; the
// test holds a reference of its own to read what the bridge told it.
class bitbase : public ::testing::Test {
 protected:
  void SetUp() override {
    options_init();
    option_set_select(0);
    ::testing::internal::CaptureStdout();
    egbb_load_library();
    load_output = ::testing::internal::GetCapturedStdout();
    library = library_load("egbb.dll");
    ASSERT_NE(library, nullptr);
    auto record_of = reinterpret_cast<fake_egbb_state_function>(
        library_symbol(library, "fake_egbb_record"));
    ASSERT_NE(record_of, nullptr);
    fake = record_of();
    memset(fake, 0, sizeof *fake);
  }
  void TearDown() override {
    egbb_unload();
    library_free(library);
  }
  std::vector<int> probe_arguments() const {
    return std::vector<int>(fake->probe_arguments, fake->probe_arguments + 9);
  }

  std::string load_output;
  void* library = nullptr;
  fake_egbb_state* fake = nullptr;
};

TEST_F(bitbase, LoadsTheLibraryBesideTheProgram) {
  EXPECT_EQ(load_output, "info string egbb library loaded\n");
  EXPECT_EQ(egbb_men(), 0);
}

TEST_F(bitbase, PathGetsASeparatorAndLoadsTheBitbases) {
  struct path_case {
    const char* given;
    const char* loaded;
  };
  const path_case cases[] = {
      {"C:/eg", "C:/eg/"},
      {"C:\\eg", "C:\\eg\\"},
      {"C:\\eg\\", "C:\\eg\\"},
      {"/bitbases/", "/bitbases/"},
      {"bitbases", "bitbases/"},
      {"d:\\x/y", "d:\\x/y\\"},  // any backslash asks for a backslash
  };
  int calls = 0;
  for (const path_case& c : cases) {
    egbb_path(c.given);
    ASSERT_EQ(fake->load_calls, ++calls) << c.given;
    EXPECT_STREQ(fake->path, c.loaded);
    EXPECT_EQ(fake->cache_size, 4 << 20);
    EXPECT_EQ(fake->load_mode, 2);
  }
  EXPECT_EQ(egbb_men(), 5);
}

// A value that names no directory unloads the tables: the library is given an empty
// path, and nothing is probed any more, whatever "EGBB" says.
TEST_F(bitbase, EmptyPathUnloadsTheTables) {
  const board& b = men_board({{WHITE_KING, E1}, {WHITE_ROOK, H1}, {BLACK_KING, E8}}, WHITE);
  option_assign("EGBB", "true");
  fake->score = 1;
  int value = 0;
  int loads = 0;
  for (const char* empty : {"<empty>", "<EMPTY>", "", "   ", " <Empty> "}) {
    SCOPED_TRACE(std::string("\"") + empty + "\"");
    egbb_path("/eg");
    ASSERT_TRUE(egbb_probe(b, value));
    int probes = fake->probe_calls;
    egbb_path(empty);
    loads += 2;
    EXPECT_EQ(fake->load_calls, loads);
    EXPECT_STREQ(fake->path, "");
    EXPECT_EQ(egbb_men(), 0);
    EXPECT_EQ(egbb_table_men(), 0);
    EXPECT_FALSE(egbb_probe(b, value));
    EXPECT_EQ(fake->probe_calls, probes);
    // Nothing loaded: nothing more to unload.
    egbb_path(empty);
    EXPECT_EQ(fake->load_calls, loads);
  }
  // A directory again: probed again.
  egbb_path("/eg");
  EXPECT_TRUE(egbb_probe(b, value));
}

TEST_F(bitbase, LongestPathStillFitsItsSeparatorAndALongerOneIsRefused) {
  struct path_option {
    const char* name;
    void (*set)(const char*);
  };
  const path_option options[] = {{"EgbbPath", egbb_path}, {"SyzygyPath", egbb_syzygy_path}};
  int loads = 0;
  for (const path_option& option : options) {
    SCOPED_TRACE(option.name);
    std::string path(253, option.name[0]);
    option.set(path.c_str());
    EXPECT_EQ(fake->load_calls, ++loads);
    EXPECT_EQ(std::string(fake->path), path + "/");
    // One character more is refused; the tables of the previous path stay.
    ::testing::internal::CaptureStdout();
    option.set((path + "p").c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              std::string("info string ") + option.name +
                  " too long (254 characters, at most 253): the previous path is kept\n");
    EXPECT_EQ(fake->load_calls, loads);
    EXPECT_EQ(std::string(fake->path), path + "/");
  }
}

// SyzygyPath loads its directory in EgbbPath's stead and switches the probes on without
// "EGBB"; empty, it leaves EgbbPath and "EGBB" in charge as before.
TEST_F(bitbase, SyzygyPathLoadsItsTablesAndSwitchesTheProbesOn) {
  const board& b = men_board({{WHITE_KING, E1}, {WHITE_ROOK, H1}, {BLACK_KING, E8}}, WHITE);
  fake->score = 1;
  int value = 0;
  EXPECT_FALSE(egbb_enabled());
  egbb_path("/eg");
  EXPECT_FALSE(egbb_probe(b, value));  // EgbbPath alone, "EGBB" off
  EXPECT_EQ(fake->probe_calls, 0);

  egbb_syzygy_path("/syzygy");
  EXPECT_TRUE(egbb_enabled());
  EXPECT_STREQ(fake->path, "/syzygy/");
  EXPECT_TRUE(egbb_probe(b, value));
  EXPECT_EQ(fake->probe_calls, 1);
  // Another EgbbPath meanwhile changes nothing: SyzygyPath names the directory in use.
  egbb_path("/other");
  EXPECT_STREQ(fake->path, "/syzygy/");

  // Emptied: EgbbPath's directory again, probed only with "EGBB" on.
  for (const char* empty : {"<empty>", "  "}) {
    SCOPED_TRACE(std::string("\"") + empty + "\"");
    egbb_syzygy_path("/syzygy");
    egbb_syzygy_path(empty);
    EXPECT_STREQ(fake->path, "/other/");
    EXPECT_EQ(egbb_men(), 5);
    EXPECT_FALSE(egbb_enabled());
    EXPECT_FALSE(egbb_probe(b, value));
    EXPECT_EQ(fake->probe_calls, 1);
  }
  option_assign("EGBB", "true");
  EXPECT_TRUE(egbb_probe(b, value));
  EXPECT_EQ(fake->probe_calls, 2);

  // Neither names a directory: unloaded.
  egbb_path("<empty>");
  EXPECT_STREQ(fake->path, "");
  EXPECT_FALSE(egbb_probe(b, value));
  EXPECT_EQ(fake->probe_calls, 2);
  // SyzygyPath alone loads and probes.
  option_assign("EGBB", "false");
  egbb_syzygy_path("/syzygy");
  EXPECT_STREQ(fake->path, "/syzygy/");
  EXPECT_TRUE(egbb_probe(b, value));
  EXPECT_EQ(fake->probe_calls, 3);
}

TEST_F(bitbase, CacheSizeReloadsBitbasesOnceLoaded) {
  egbb_set_cache(16);
  EXPECT_EQ(fake->load_calls, 0);  // nothing loaded yet: only remembered
  egbb_path("/eg");
  EXPECT_EQ(fake->cache_size, 16 << 20);
  egbb_set_cache(32);
  EXPECT_EQ(fake->load_calls, 2);
  EXPECT_STREQ(fake->path, "/eg/");
  EXPECT_EQ(fake->cache_size, 32 << 20);
  // Outside its range the option is kept to it where it is used.
  egbb_set_cache(100000);
  EXPECT_EQ(fake->cache_size, 1024 << 20);
  egbb_set_cache(0);
  EXPECT_EQ(fake->cache_size, 1 << 20);
}

TEST_F(bitbase, ProbesOnlyWhenOnLoadedAndReady) {
  const board& b = men_board({{WHITE_KING, E1}, {WHITE_ROOK, H1}, {BLACK_KING, E8}}, WHITE);
  int value = 0;
  option_assign("EGBB", "true");
  EXPECT_FALSE(egbb_probe(b, value));  // no bitbases loaded yet
  egbb_path("/eg");
  option_assign("EGBB", "false");
  EXPECT_FALSE(egbb_probe(b, value));
  EXPECT_EQ(fake->probe_calls, 0);
  EXPECT_EQ(egbb_probe_count(), 0);
  option_assign("EGBB", "true");
  egbb_unload();
  EXPECT_FALSE(egbb_probe(b, value));
  EXPECT_EQ(fake->probe_calls, 0);
  // A path given while no library is loaded does nothing.
  egbb_path("/elsewhere");
  EXPECT_EQ(fake->load_calls, 1);
  EXPECT_EQ(egbb_men(), 0);
}

TEST_F(bitbase, KingAndRookAgainstKing) {
  egbb_path("/eg");
  option_assign("EGBB", "true");
  fake->score = 250;
  const board& b = men_board({{WHITE_KING, E1}, {WHITE_ROOK, H1}, {BLACK_KING, E8}}, BLACK);
  int value = 0;
  ASSERT_TRUE(egbb_probe(b, value));
  EXPECT_EQ(value, 250);
  EXPECT_EQ(probe_arguments(), (std::vector<int>{BLACK, 4, 60, 3, 7, 0, 0, 0, 0}));
  EXPECT_EQ(egbb_probe_count(), 1);
  EXPECT_EQ(egbb_hit_count(), 1);
}

TEST_F(bitbase, MenInListOrderWithLibraryCodes) {
  egbb_path("/eg");
  option_assign("EGBB", "true");
  fake->score = -3;
  const board& b = men_board({{WHITE_KING, A1}, {WHITE_PAWN, B2}, {WHITE_KNIGHT, C3},
                              {BLACK_KING, H8}, {BLACK_QUEEN, D8}},
                             WHITE);
  int value = 0;
  ASSERT_TRUE(egbb_probe(b, value));
  EXPECT_EQ(value, -3);
  // White's pieces, White's pawns, then Black's: knight 5, pawn 6, black queen 8.
  EXPECT_EQ(probe_arguments(), (std::vector<int>{WHITE, 0, 63, 5, 18, 6, 9, 8, 59}));
}

TEST_F(bitbase, NoValueAndTooManyMen) {
  egbb_path("/eg");
  option_assign("EGBB", "true");
  fake->score = EGBB_NO_VALUE;
  const board& kbk = men_board({{WHITE_KING, E1}, {WHITE_BISHOP, C1}, {BLACK_KING, E8}}, WHITE);
  int value = 0;
  EXPECT_FALSE(egbb_probe(kbk, value));
  EXPECT_EQ(value, EGBB_NO_VALUE);
  EXPECT_EQ(probe_arguments()[3], 4);  // the bishop's code
  EXPECT_EQ(egbb_hit_count(), 0);
  // Four men besides the kings: the bitbases cannot hold the position.
  fake->score = 1;
  const board& six = men_board({{WHITE_KING, E1}, {WHITE_PAWN, A2}, {WHITE_PAWN, B2},
                                {BLACK_KING, E8}, {BLACK_PAWN, A7}, {BLACK_PAWN, B7}},
                               WHITE);
  EXPECT_FALSE(egbb_probe(six, value));
  EXPECT_EQ(fake->probe_calls, 1);
  EXPECT_EQ(egbb_probe_count(), 2);
  egbb_reset_counters();
  EXPECT_EQ(egbb_probe_count(), 0);
}

// The 5-men entry point knows no en-passant square: a position with one is left to the
// whole-position entry point, and a library without it gives no answer (not the answer
// for the position without the square).
TEST_F(bitbase, PositionWithAnEnPassantSquareIsNotGivenToTheFiveMenEntryPoint) {
  egbb_path("/eg");
  option_assign("EGBB", "true");
  fake->score = -1;
  // White's pawn has just passed a3, beside Black's pawn on b4.
  const std::initializer_list<placed_man> men = {
      {WHITE_KING, A1}, {WHITE_PAWN, A4}, {BLACK_KING, E1}, {BLACK_PAWN, B4}};
  int value = 0;
  EXPECT_FALSE(egbb_probe(men_board(men, BLACK, A3), value));
  EXPECT_EQ(fake->probe_calls, 0);
  EXPECT_TRUE(egbb_probe(men_board(men, BLACK), value));
  EXPECT_EQ(fake->probe_calls, 1);
  EXPECT_EQ(value, -1);
}

}  // namespace
