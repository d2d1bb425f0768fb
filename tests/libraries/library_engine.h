// The built engine driven over pipes for the endgame library tests: it finds its real
// libraries beside it and is pointed at tables through its options.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "e2e/engine_process.h"

// The word after `key` in an info line, or "" when there is none.
inline std::string library_info_field(const std::string& line, const std::string& key) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  for (size_t i = 0; i + 1 < words.size(); i++) {
    if (words[i] == key) return words[i + 1];
  }
  return "";
}

// What one "go" gave: the last score, the most tablebase hits reported, the move.
struct library_search {
  std::string score;  // e.g. "mate 14" or "cp 25"
  long long tbhits = 0;
  std::string best_move;
};

// Starts the engine in `directory` with the given options and waits for "readyok".
inline void library_engine_start(engine_process& engine, const std::string& directory,
                                 const std::vector<std::string>& options) {
  ASSERT_TRUE(engine_start(engine, directory));
  std::vector<std::string> setup = {"setoption name OwnBook value false",
                                    "setoption name Hash value 16"};
  for (const std::string& option : options) setup.push_back("setoption name " + option);
  for (const std::string& line : setup) ASSERT_TRUE(engine_send(engine, line));
  ASSERT_TRUE(engine_send(engine, "isready"));
  ASSERT_TRUE(engine_wait_for(engine, "readyok"));
}

inline library_search library_engine_go(engine_process& engine, const std::string& position,
                                        const std::string& go = "go depth 8") {
  library_search result;
  size_t first = engine.next_line;
  EXPECT_TRUE(engine_send(engine, position));
  EXPECT_TRUE(engine_send(engine, go));
  std::string line;
  if (!engine_wait_for(engine, "bestmove", &line)) {
    ADD_FAILURE() << "no bestmove";
    return result;
  }
  result.best_move = library_info_field("x " + line, "bestmove");
  for (const std::string& info : engine_lines_since(engine, first)) {
    std::string kind = library_info_field(info, "score");
    if (!kind.empty()) result.score = kind + " " + library_info_field(info, kind);
    std::string hits = library_info_field(info, "tbhits");
    if (!hits.empty() && std::stoll(hits) > result.tbhits) result.tbhits = std::stoll(hits);
  }
  return result;
}

// Plays a coordinate move on a board; false when it is not legal there.
inline bool library_play(board& b, const std::string& text) {
  int move = move_parse(text.c_str(), b);
  move_list legal;
  list_legal(legal, b);
  if (move == NO_MOVE || !list_contains(legal, move)) return false;
  undo_state undo;
  make_move(b, move, undo);
  return true;
}
