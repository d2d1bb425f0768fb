/*
 * Checks the option table through its public calls: the declaration text, lookup by name, the
 * reading of stored text as switches and numbers, and the two separate sets. Values go in as text
 * through option_assign and come back through readers that work on the set last chosen with
 * option_set_select. That state is shared by the whole process, so each test begins with the
 * fixture's reset and may leave values changed. Walks over a set's rows stop at the row whose name
 * is null.
 */
#include "ground/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Both sets fresh from the defaults, set 0 current, as after start-up.
class options : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this, a value assigned by one test, such as Hash 64, would still stand in the next
    // one run in the same process.
    options_init();
    option_set_select(0);
  }
};

// A line feed at the very end adds no empty last line, so the result can be compared directly with
// a list of expected lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST_F(options, DeclarationsAreTheDeclaredDefaultsWordForWord) {
  // The lists are compared whole, so order counts as much as wording. The two Aspiration spins
  // give their default after the bounds, unlike the other spins.
  const std::vector<std::string> expected = {
      "option name Hash type spin default 1024 min 4 max 1024",
      "option name NalimovPath type string default <empty>",
      "option name NalimovCache type spin default 8 min 1 max 1024",
      "option name EgbbPath type string default <empty>",
      "option name EgbbCache type spin default 4 min 1 max 1024",
      "option name Ponder type check default false",
      "option name MultiPV type spin default 1 min 1 max 256",
      "option name UCI_EngineAbout type string default Quorvel by the Quorvel developers",
      "option name OwnBook type check default true",
      "option name BookFile type string default dovaze.bin",
      "option name Threads type spin default 1 min 1 max 16",
      "option name Aspiration Search type check default true",
      "option name Aspiration Depth type spin min 3 max 10 default 4",
      "option name Aspiration Window type spin min 1 max 100 default 16",
      "option name EGTB type check default false",
      "option name EGTB Depth type spin default 8 min 0 max 20",
      "option name EGBB type check default false",
      "option name EGBB Depth type spin default 4 min 0 max 20",
      "option name Material type spin default 100 min 0 max 400",
      "option name Piece Activity type spin default 100 min 0 max 400",
      "option name King Safety type spin default 100 min 0 max 400",
      "option name Pawn Activity type spin default 100 min 0 max 400",
      "option name Pawn Structure type spin default 100 min 0 max 400",
      "option name Pawn type spin default 100 min 0 max 400",
      "option name Knight type spin default 100 min 0 max 400",
      "option name Bishop type spin default 100 min 0 max 400",
      "option name Rook type spin default 100 min 0 max 400",
      "option name Queen type spin default 100 min 0 max 400",
      "option name Bishop Pair type spin default 100 min 0 max 400",
      "option name Contempt Factor type spin default 0 min -1000 max 1000",
      "option name Log type check default false",
      "option name Move Overhead type spin default 1000 min 0 max 5000",
      "option name UCI_Chess960 type check default false",
      "option name SyzygyPath type string default <empty>",
      "option name Clear Hash type button",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 1500 min 1000 max 2250",
      "option name UCI_ShowWDL type check default false",
  };
  // The declared default is the static one, whatever the current value.
  option_assign("Hash", "64");
  option_assign("NalimovPath", "/tables");
  ::testing::internal::CaptureStdout();
  options_declare();
  std::vector<std::string> lines = lines_of(::testing::internal::GetCapturedStdout());
  EXPECT_EQ(lines, expected);
}

TEST_F(options, EveryDeclaredOptionStartsAtItsDefault) {
  const option_row* rows = option_set_rows(0);
  int count = 0;
  for (; rows[count].name != nullptr; count++) {
    // Comparing addresses shows that the lookup gives this very row of the current set. Two names
    // differing only in case would fail here, since one lookup cannot return both rows.
    EXPECT_EQ(option_find(rows[count].name), &rows[count]);
  }
  // A new option changes this count as well as the list of declarations above.
  EXPECT_EQ(count, 38);
  EXPECT_STREQ(option_get("Hash"), "1024");
  EXPECT_STREQ(option_get("NalimovPath"), "<empty>");
  EXPECT_STREQ(option_text("BookFile"), "dovaze.bin");
  EXPECT_EQ(option_int("Contempt Factor"), 0);
}

TEST_F(options, NamesAreFoundIgnoringCase) {
  EXPECT_TRUE(option_assign("threads", "4"));
  EXPECT_STREQ(option_get("Threads"), "4");
  EXPECT_EQ(option_find("THREADS"), option_find("Threads"));
  // Only case is ignored: a shortened name or a trailing blank finds nothing.
  EXPECT_EQ(option_find("Thread"), nullptr);
  EXPECT_EQ(option_find("Threads "), nullptr);
}

// Assigning reports failure by its result, whereas reading an unknown name ends the program.
TEST_F(options, AssigningAnUnknownOptionChangesNothing) {
  EXPECT_FALSE(option_assign("No Such Option", "1"));
  EXPECT_EQ(option_find("No Such Option"), nullptr);
}

// Blanks are not trimmed, and the whole value must match: "11" is off although it begins with 1.
TEST_F(options, CheckValuesReadAsOnOnlyForTrueYesAndOne) {
  struct check_case {
    const char* value;
    bool on;
  };
  const check_case cases[] = {
      {"true", true}, {"TRUE", true}, {"YES", true},  {"yes", true}, {"1", true},
      {"false", false}, {"no", false}, {"0", false}, {"on", false}, {"", false},
      {"true ", false}, {"11", false},
  };
  for (const check_case& c : cases) {
    option_assign("Ponder", c.value);
    EXPECT_EQ(option_is_on("Ponder"), c.on) << '"' << c.value << '"';
  }
}

// Leading blanks are skipped and reading stops at the first character that is no digit, so "12abc"
// gives 12 and "abc" gives 0. A number too large for an int becomes the largest int.
TEST_F(options, IntegersUseTheDecimalConversion) {
  struct int_case {
    const char* value;
    int number;
  };
  const int_case cases[] = {
      {"64", 64},  {"  32", 32}, {"-1000", -1000}, {"12abc", 12},
      {"abc", 0},  {"", 0},      {"99999999999", 2147483647},
  };
  for (const int_case& c : cases) {
    option_assign("Hash", c.value);
    EXPECT_EQ(option_int("Hash"), c.number) << '"' << c.value << '"';
  }
}

TEST_F(options, ValuesAreStoredAsGivenUpTo255Characters) {
  // No range check at assignment: readers clamp where a range matters.
  option_assign("Threads", "99");
  EXPECT_EQ(option_int("Threads"), 99);
  option_assign("UCI_EngineAbout", "two  blanks and  more ");
  EXPECT_STREQ(option_text("UCI_EngineAbout"), "two  blanks and  more ");
  std::string longer(300, 'p');
  option_assign("BookFile", longer.c_str());
  // Of the 300 characters the first 255 are kept and the last 45 dropped.
  EXPECT_EQ(std::string(option_text("BookFile")), std::string(255, 'p'));
  // A shorter value leaves nothing of the longer one behind.
  option_assign("BookFile", "a.bin");
  const option_row* row = option_find("BookFile");
  // "a.bin" fills places 0 to 4. The rest is checked byte by byte because a string comparison
  // would stop at the first zero.
  for (int i = 5; i < OPTION_VALUE_SIZE; i++) ASSERT_EQ(row->value[i], '\0') << i;
}

TEST_F(options, TheTwoSetsAreIndependent) {
  option_set_select(1);
  option_assign("Material", "150");
  option_assign("Log", "true");
  EXPECT_EQ(option_int("Material"), 150);
  option_set_select(0);
  EXPECT_EQ(option_int("Material"), 100);
  EXPECT_FALSE(option_is_on("Log"));
  EXPECT_STREQ(option_find("Material")->value, "100");
  const option_row* set0 = option_set_rows(0);
  const option_row* set1 = option_set_rows(1);
  int differing = 0;
  for (int i = 0; set0[i].name != nullptr; i++) {
    // Values are compared by position, which means something only while both sets list the same
    // names in the same order.
    ASSERT_STREQ(set0[i].name, set1[i].name);
    if (std::string(set0[i].value) != set1[i].value) differing++;
  }
  // Just Material and Log, the two assigned in set 1, may differ.
  EXPECT_EQ(differing, 2);
}

TEST_F(options, ReadingAnUnknownOptionIsFatal) {
  // The call runs in a child process, so its exit does not end the test program. The pattern is
  // matched against standard error.
  EXPECT_EXIT(option_get("Hashes"), ::testing::ExitedWithCode(1),
              "^option_get\\(\\): unknown option \"Hashes\"\n$");
  EXPECT_EXIT(option_int("Nope"), ::testing::ExitedWithCode(1), "unknown option \"Nope\"");
}

}  // namespace
