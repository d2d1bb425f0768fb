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
  egbb_path("");
  egbb_path("<Empty>");
  EXPECT_EQ(fake->load_calls, calls);
}

TEST_F(bitbase, LongestPathStillFitsItsSeparatorAndALongerOneIsRefused) {
  std::string path(253, 'p');
  egbb_path(path.c_str());
  EXPECT_EQ(std::string(fake->path), path + "/");
  // One character more is refused; the bitbases of the previous path stay.
  ::testing::internal::CaptureStdout();
  egbb_path((path + "p").c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "info string EgbbPath too long (254 characters, at most 253): the previous path is "
            "kept\n");
  EXPECT_EQ(fake->load_calls, 1);
  EXPECT_EQ(std::string(fake->path), path + "/");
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

}  // namespace
