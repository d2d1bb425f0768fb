// The engine with stand-in bitbase libraries beside a copy of it: one with only the two
// entry points every bitbase library has, one with the whole-position entry point too.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_test.h"

namespace {

// Seven men: beyond the 5-men entry point.
const char* const SEVEN_MEN = "position fen 4k3/3pp3/8/8/8/8/PPP5/4K3 w - - 0 1";
// Four men, no castling right: a root the tables would cover.
const char* const FOUR_MEN = "position fen 8/8/8/3k4/K7/5p2/8/2R5 w - - 0 1";

class bitbase_e2e : public engine_test {
 protected:
  // Starts a copy of the engine with the given bitbase library beside it, the library
  // pointed at a directory and switched on.
  void start_with(const std::string& library) {
    std::filesystem::path binary = std::filesystem::path(directory) / "quorvel";
    std::filesystem::copy_file(QUORVEL_BINARY, binary);
    std::filesystem::copy_file(library, std::filesystem::path(directory) / "libegbb.so");
    ASSERT_TRUE(engine_start(engine, directory, binary.string()));
    for (const char* line : {"setoption name OwnBook value false", "setoption name EGBB value true",
                             "setoption name EgbbPath value /tables", "isready"}) {
      ASSERT_TRUE(engine_send(engine, line));
    }
    ASSERT_TRUE(engine_wait_for(engine, "readyok"));
  }
  // The lines of one search.
  std::vector<std::string> search(const std::string& position, const std::string& go) {
    size_t first = engine.next_line;
    EXPECT_TRUE(engine_send(engine, position));
    EXPECT_TRUE(engine_send(engine, go));
    EXPECT_TRUE(engine_wait_for(engine, "bestmove"));
    return engine_lines_since(engine, first);
  }
  static long long most_tbhits(const std::vector<std::string>& lines) {
    long long most = 0;
    for (const std::string& line : lines) {
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        long long hits = 0;
        if (word == "tbhits" && words >> hits && hits > most) most = hits;
      }
    }
    return most;
  }
  static bool has_line(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(bitbase_e2e, LibraryWithoutTheWholePositionEntryPointHasNoRootProbeAndFiveMen) {
  start_with(std::string(QUORVEL_FAKE_LIBRARIES) + "/libegbb.so");
  std::vector<std::string> lines = search(FOUR_MEN, "go depth 3");
  EXPECT_FALSE(has_line(lines, "info string egbb root"));
  EXPECT_TRUE(has_line(lines, "bestmove "));
  EXPECT_EQ(most_tbhits(search(SEVEN_MEN, "go depth 5")), 0);
}

TEST_F(bitbase_e2e, LibraryWithTheWholePositionEntryPointIsProbedBeyondFiveMen) {
  start_with(std::string(QUORVEL_FAKE_LIBRARIES) + "/position/libegbb.so");
  std::vector<std::string> lines = search(SEVEN_MEN, "go depth 5");
  EXPECT_GT(most_tbhits(lines), 0);
  // A root the library has no answer for is searched as usual.
  lines = search(FOUR_MEN, "go depth 3");
  EXPECT_FALSE(has_line(lines, "info string egbb root"));
  EXPECT_TRUE(has_line(lines, "bestmove "));
}

}  // namespace
