// A whole run with its games and its progress bar on one terminal: what the terminal
// shows keeps the bar off the games' lines; and what a game's reading noted is said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analyse_run.h"
#include "tools/tools_fixture.h"

namespace {

// The lines a terminal shows for a text: a carriage return goes back to the line's
// start, ESC [ K clears the line from there, other characters overwrite.
std::vector<std::string> screen_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  size_t column = 0;
  for (size_t at = 0; at < text.size(); at++) {
    const char c = text[at];
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      column = 0;
    } else if (c == '\r') {
      column = 0;
    } else if (text.compare(at, 3, "\033[K") == 0) {
      line.resize(column);
      at += 2;
    } else {
      if (column < line.size()) {
        line[column] = c;
      } else {
        line += c;
      }
      column++;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class analyse_run_test : public tools_test {};

TEST_F(analyse_run_test, BarNeverSharesALineWithTheGamesOnOneTerminal) {
  const std::string directory = ::testing::TempDir();
  const std::string input = directory + "/analyse_run_two_games.pgn";
  std::ofstream(input) << "[Event \"One\"]\n[White \"Ann\"]\n[Black \"Ben\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n"
                          "[Event \"Two\"]\n[White \"\"Cid\"\"]\n[Black \"Dan\"]\n\n1. d4 d5 2. c4 *\n";
  // Standard output and standard error as one terminal: two streams appending to one
  // file, each flushed as the run flushes them.
  const std::string screen = directory + "/analyse_run_screen.txt";
  const int descriptor = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  ASSERT_GE(descriptor, 0);
  analyse_request request;
  request.input = input;
  request.output = fdopen(dup(descriptor), "w");
  request.messages = fdopen(descriptor, "w");
  request.progress_bar = true;
  request.annotator = "Quorvel test";
  request.settings.effort = analyse_effort{0, 1, 0};
  EXPECT_EQ(analyse_run(request), 0);  // a tag read as well as it could be is no fault
  fclose(request.messages);
  const std::vector<std::string> lines = screen_lines(file_text(screen));
  int tags = 0;
  bool noted = false;
  for (const std::string& line : lines) {
    if (line.find("[Event") != std::string::npos || line.find("[Annotator") != std::string::npos) {
      EXPECT_EQ(line[0], '[') << line;
      EXPECT_EQ(line.find("left"), std::string::npos) << line;
      tags++;
    }
    noted |= line == "quorvel analyse: game 2 (Cid - Dan): the tag on line 8 is not written as PGN writes it; "
                     "read as White \"Cid\"";
  }
  EXPECT_EQ(tags, 4);
  EXPECT_TRUE(noted);
  // The bar was there, and is last, once the run is over.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("[##############################] games 2/2, positions 9/9, ", 0), 0u)
      << lines.back();
}

}  // namespace
