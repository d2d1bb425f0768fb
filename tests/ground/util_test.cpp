/*
 * Tests the small helpers for text, random numbers, number parsing, line reading, command tidying,
 * memory and fatal errors. Helpers that rewrite text work in the caller's buffer, so the tests
 * hand them writable arrays or string data. Line reading gets its input from temporary files
 * filled with exact bytes. Fatal paths end the process with code 1, so they run in a child process
 * under EXPECT_EXIT, which checks the code and the message on standard error.
 */
#include "ground/util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Under the sanitizers a failed allocation must come back as null, as it does without
// them, so that the engine's own failure path is what runs.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// Each sanitizer's runtime looks up its hook by this exact name, hence the C linkage. In a build
// without sanitizers nothing calls it.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Each pair is compared both ways round, so the shorter text comes first once and second once:
// "Pawn" must differ from "Pawn Structure" whichever side ends early.
TEST(util, TextEqualNocaseComparesWholeTextsIgnoringCase) {
  struct text_case {
    const char* a;
    const char* b;
    bool equal;
  };
  const text_case cases[] = {
      {"Hash", "hash", true},      {"Hash", "HASH", true},     {"Hash", "hash ", false},
      {"Hash", "Has", false},      {"", "", true},             {"", "x", false},
      {"Pawn", "Pawn Structure", false}, {"EGTB Depth", "egtb depth", true},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(text_equal_nocase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(text_equal_nocase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

// A null pointer counts as empty, a single blank does not. The character search returns a pointer
// into the text itself, or null when there is no match.
TEST(util, TextIsEmptyAndFindChar) {
  EXPECT_TRUE(text_is_empty(nullptr));
  EXPECT_TRUE(text_is_empty(""));
  EXPECT_FALSE(text_is_empty(" "));
  const char* text = "name value";
  EXPECT_EQ(text_find_char(text, ' '), text + 4);
  EXPECT_EQ(text_find_char(text, 'z'), nullptr);
}

// The words are cut out of the line itself, so it must be writable. Blanks at the start, in runs
// and at the end yield no empty words.
TEST(util, NextWordSplitsAtBlanksInPlace) {
  char line[] = "  debug  perft 3 ";
  char* cursor = line;
  std::vector<std::string> words;
  while (char* word = text_next_word(&cursor)) words.push_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"debug", "perft", "3"}));
  EXPECT_EQ(text_next_word(&cursor), nullptr);  // stays at the end
  char empty[] = "";
  cursor = empty;
  EXPECT_EQ(text_next_word(&cursor), nullptr);
}

TEST(util, RandomBelowStaysInRange) {
  random_seed();
  // Zero is the only number below 1.
  for (int i = 0; i < 1000; i++) EXPECT_EQ(random_below(1), 0);
  std::vector<int> seen(7, 0);
  // Each of the seven values is expected about 1000 times, so one that never comes up means the
  // range is not covered, not bad luck. The assertions on `r` also guard the index into `seen`.
  for (int i = 0; i < 7000; i++) {
    int r = random_below(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
    seen[r]++;
  }
  for (int count : seen) EXPECT_GT(count, 0);
}

// Blanks before the number and text after it are ignored. Text without a number gives 0, which the
// caller cannot tell from a real "0". INT64_MIN is listed because its magnitude is one more than
// INT64_MAX, so reading the digits first and negating afterwards would overflow.
TEST(util, ParseInt64ReadsSignedDecimals) {
  struct number_case {
    const char* text;
    int64_t value;
  };
  const number_case cases[] = {
      {"0", 0},
      {"1000", 1000},
      {"-42", -42},
      {"  17 nodes", 17},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"abc", 0},
  };
  for (const number_case& c : cases) EXPECT_EQ(parse_int64(c.text), c.value) << c.text;
}

// A stream holding the given bytes, read from the start.
FILE* stream_of(const std::string& bytes) {
  FILE* file = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), file);
  // A stream must be repositioned between writing and reading. The caller closes the file, which
  // also removes it.
  rewind(file);
  return file;
}

TEST(util, ReadLineDropsLineFeedAndCarriageReturnBeforeIt) {
  FILE* file = stream_of("uci\r\nisready\n\nmid\rdle\r\r\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (my_file_read_line(file, line)) lines.push_back(line);
  fclose(file);
  // Only the one carriage return right before the line feed goes.
  EXPECT_EQ(lines, (std::vector<std::string>{"uci", "isready", "", "mid\rdle\r", "last"}));
}

// An empty file gives false at once, whereas a blank line gives true with an empty text; callers
// end their loops on this difference.
TEST(util, ReadLineAtEndOfFileReturnsFalse) {
  FILE* file = stream_of("");
  std::string line = "unset";
  EXPECT_FALSE(my_file_read_line(file, line));
  fclose(file);
}

TEST(util, LongLinesAndBinaryBytesComeWhole) {
  // The tail of a long line must never come as a line of its own: it could be a command.
  std::string setoption = "setoption name UCI_EngineAbout value " + std::string(65498, 'x');
  // The length is given because the constructor would otherwise stop at the zero byte and keep
  // only "a".
  std::string binary("a\0b\x96\xff", 5);
  std::string huge(1 << 20, 'y');
  // The option's prefix has 37 characters, so after 65498 x's "go depth 1" begins at offset 65535.
  // A reader limited to a buffer of 65536 bytes, terminator included, would return it as a
  // separate command.
  FILE* file = stream_of(setoption + "go depth 1\n" + binary + "\n" + huge + "\r\nnext\n");
  std::vector<std::string> lines;
  for (std::string line; my_file_read_line(file, line);) lines.push_back(line);
  fclose(file);
  EXPECT_EQ(lines, (std::vector<std::string>{setoption + "go depth 1", binary, huge, "next"}));
}

// Runs of blanks and tabs become one blank and the ends are trimmed. In a setoption line this
// stops after "value": the gap behind that word still shrinks to one blank, but "my
// books/\tx.bin" keeps its double blank and its tab.
TEST(util, CommandLinesAreTokenisedAtBlanksAndTabs) {
  struct tokenise_case {
    const char* line;
    const char* tokenised;
  };
  const tokenise_case cases[] = {
      {"isready ", "isready"},
      {"  \t isready\t\t", "isready"},
      {"go\tdepth   5 ", "go depth 5"},
      {"position fen  8/8/8/8/8/8/8/K6k w - - 0 1\tmoves  a1a2 ", "position fen 8/8/8/8/8/8/8/K6k w - - 0 1 moves a1a2"},
      {" \t ", ""},
      {"", ""},
      // The value keeps its inner blanks and tabs; only the ends of the line go.
      {"setoption  name\tBookFile  value   my  books/\tx.bin \t", "setoption name BookFile value my  books/\tx.bin"},
      {"setoption name Log value", "setoption name Log value"},
      {"setoption name Log value  \t", "setoption name Log value"},
      // Only "setoption" has a value kept as typed.
      {"debug value  a  b", "debug value a b"},
      {"setoptionx name A value  a  b", "setoptionx name A value a b"},
  };
  for (const tokenise_case& c : cases) {
    std::string line = c.line;
    // The text is shortened inside the string's buffer while the string keeps its old size, so the
    // result is compared as a C string up to the new terminator.
    text_tokenise_command(line.data());
    EXPECT_STREQ(line.c_str(), c.tokenised) << "[" << c.line << "]";
  }
}

TEST(util, FatalErrorWritesItsMessageAndExitsWithOne) {
  EXPECT_EXIT(fatal_error("board_from_fen(): bad FEN (pos=%d)\n", 7),
              ::testing::ExitedWithCode(1), "^board_from_fen\\(\\): bad FEN \\(pos=7\\)\n$");
}

// The stream is open for writing only, so the read fails with an error and not at the end of the
// file. The two must stay apart, or a broken input would look like a finished one.
TEST(util, ReadErrorIsFatal) {
  FILE* file = fopen("/dev/null", "w");  // cannot be read from
  ASSERT_NE(file, nullptr);
  std::string line;
  EXPECT_EXIT(my_file_read_line(file, line), ::testing::ExitedWithCode(1),
              "^my_file_read_line\\(\\): fgets\\(\\): .+\n$");
  fclose(file);
}

// No allocator can supply half the address range. The pattern has no ^ at its start, so other
// output before the message is accepted.
TEST(util, AllocationFailureIsFatal) {
  EXPECT_EXIT(my_malloc(SIZE_MAX / 2), ::testing::ExitedWithCode(1),
              "my_malloc\\(\\): malloc\\(\\): .+\n$");
}

// Size 0 must give a block too, although malloc itself may return null for it. Writing the last
// byte, index 1048575 for the largest size, touches the far end of the block.
TEST(util, AllocationGivesUsableMemory) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{1} << 20}) {
    char* block = static_cast<char*>(my_malloc(size));
    ASSERT_NE(block, nullptr);
    if (size > 0) {
      block[0] = 1;
      block[size - 1] = 2;
    }
    mem_free(block);
  }
  // Freeing null must be accepted and do nothing.
  mem_free(nullptr);
}

}  // namespace
