// Chess960 as an interface plays it: the UCI_Chess960 option, start positions with
// rook-file castling letters, castling written as the king taking its own rook, and
// whole games between two engine processes, every move checked in this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "e2e/engine_process.h"
#include "shell/protocol.h"
#include "tools/match.h"

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Plays a move text on a board by its rules; false when it is no legal move there.
bool play_legal(board& b, const std::string& text, bool* castled = nullptr) {
  const int move = move_parse(text.c_str(), b);
  move_list legal;
  list_legal(legal, b);
  if (move == NO_MOVE || !list_contains(legal, move)) return false;
  if (castled != nullptr && move_is_castle(move)) *castled = true;
  undo_state undo;
  make_move(b, move, undo);
  return true;
}

class chess960_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool tables = false;
    if (!tables) engine_tables_init();
    tables = true;
    directory = temp_directory_make();
    ASSERT_FALSE(directory.empty());
  }
  void TearDown() override {
    engine_kill(first);
    engine_kill(second);
    temp_directory_remove(directory);
  }
  void start(engine_process& e, bool chess960) {
    ASSERT_TRUE(engine_start(e, directory));
    send(e, "uci");
    ASSERT_TRUE(engine_wait_for(e, "uciok"));
    send(e, "setoption name Hash value 16");
    send(e, std::string("setoption name UCI_Chess960 value ") + (chess960 ? "true" : "false"));
    send(e, "isready");
    ASSERT_TRUE(engine_wait_for(e, "readyok"));
  }
  void send(engine_process& e, const std::string& line) { ASSERT_TRUE(engine_send(e, line)); }
  // The lines from "go" to "bestmove".
  std::vector<std::string> search(engine_process& e, const std::string& position, const std::string& go) {
    send(e, position);
    const size_t from = e.next_line;
    send(e, go);
    std::string answer;
    EXPECT_TRUE(engine_wait_for(e, "bestmove", &answer)) << position;
    return engine_lines_since(e, from);
  }

  std::string directory;
  engine_process first;
  engine_process second;
};

// Castling long is the only mate: each mode answers it in its own notation, and every
// move of the reported line is legal by the mode's rules.
TEST_F(chess960_e2e, SearchAnswersInTheNotationOfTheMode) {
  const char* fen = "8/8/8/8/8/1P1k1P2/1P3P2/R3K1N1 w Q - 0 1";
  struct {
    bool chess960;
    const char* castle;
  } cases[] = {{false, "e1c1"}, {true, "e1a1"}};
  for (const auto& c : cases) {
    engine_process engine;
    start(engine, c.chess960);
    std::vector<std::string> lines = search(engine, std::string("position fen ") + fen, "go depth 4");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string("bestmove ") + c.castle) << c.chess960;
    std::string pv_line;
    for (const std::string& line : lines) {
      if (line.find(" pv ") != std::string::npos) pv_line = line;
    }
    ASSERT_FALSE(pv_line.empty());
    EXPECT_NE(pv_line.find("score mate 1 "), std::string::npos) << pv_line;
    board b;
    board_from_fen(b, fen, c.chess960);
    for (const std::string& move : words_of(pv_line.substr(pv_line.find(" pv ") + 4))) {
      EXPECT_TRUE(play_legal(b, move)) << pv_line;
    }
    send(engine, "quit");
    EXPECT_EQ(engine_wait_exit(engine), 0);
  }
}

// Castling out of the king's way: the king already stands on g1 and the only legal move
// is its castle with the h1 rook, which the engine must name and then take back in a
// "position" line.
TEST_F(chess960_e2e, OnlyMoveIsACastleWithTheKingOnItsDestination) {
  const std::string position = "position fen k4r2/8/8/8/8/7p/7P/6KR w H - 0 1";
  start(first, true);
  std::vector<std::string> lines = search(first, position, "go depth 3");
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> answer = words_of(lines.back());
  ASSERT_GE(answer.size(), 2u);
  EXPECT_EQ(answer[1], "g1h1");
  send(first, position + " moves g1h1");
  send(first, "isready");
  ASSERT_TRUE(engine_wait_for(first, "readyok"));
  for (const std::string& line : engine_lines_since(first, 0)) {
    EXPECT_EQ(line.find("illegal move"), std::string::npos) << line;
  }
  send(first, "quit");
  EXPECT_EQ(engine_wait_exit(first), 0);
}

// "debug perft" counts the tree of a Chess960 position: the counts of the data file.
TEST_F(chess960_e2e, DebugPerftCountsAChess960Tree) {
  start(first, true);
  send(first, "position fen 2r1kr2/8/8/8/8/8/8/2R1KR2 w CFcf - 0 1");
  const size_t from = first.next_line;
  send(first, "debug perft 3");
  send(first, "isready");
  ASSERT_TRUE(engine_wait_for(first, "readyok"));
  // Each depth reports the nodes of all trees so far, roots included: the leaves at
  // depth d are what the tree of depth d adds to the tree of depth d - 1.
  std::vector<long long> totals = {0};
  for (const std::string& line : engine_lines_since(first, from)) {
    std::vector<std::string> words = words_of(line);
    if (words.size() >= 7 && words[0] == "info" && words[1] == "depth" && words[5] == "nodes") {
      totals.push_back(std::stoll(words[6]));
    }
  }
  ASSERT_EQ(totals.size(), 4u);
  long long previous_tree = 1;
  const long long leaves[3] = {22, 403, 8802};
  for (int d = 1; d <= 3; d++) {
    const long long tree = totals[d] - totals[d - 1];
    EXPECT_EQ(tree - previous_tree, leaves[d - 1]) << "depth " << d;
    previous_tree = tree;
  }
}

// The book holds standard chess: with the option on it is not asked, even in the
// standard start position, whose key it knows.
TEST_F(chess960_e2e, BookIsLeftAloneUnderChess960) {
  // h2h3 for the start position (h2 = 15, h3 = 23), weight 1.
  const std::string entry = std::string("\x46\x3b\x96\x18\x16\x91\xfc\x9c", 8) +
                            static_cast<char>((15 << 6 | 23) >> 8) + static_cast<char>((15 << 6 | 23) & 0xFF) +
                            std::string("\0\1\0\0\0\0", 6);
  FILE* file = fopen((directory + "/dovaze.bin").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(entry.data(), 1, entry.size(), file);
  fclose(file);
  struct {
    bool chess960;
    bool book_hit;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    engine_process engine;
    start(engine, c.chess960);
    std::vector<std::string> lines = search(engine, "position startpos", "go depth 2");
    bool hit = false;
    for (const std::string& line : lines) hit |= line == "info string book hit h2h3";
    EXPECT_EQ(hit, c.book_hit) << c.chess960;
    EXPECT_EQ(lines.back() == "bestmove h2h3", c.book_hit) << lines.back();
    send(engine, "quit");
    EXPECT_EQ(engine_wait_exit(engine), 0);
  }
}

// Whole games between two engines from Chess960 starts; every answer must be legal by
// Chess960 rules, and some of them castle.
TEST_F(chess960_e2e, WholeGamesFromChess960Starts) {
  start(first, true);
  start(second, true);
  engine_process* engines[2] = {&first, &second};
  int castles = 0;
  for (int number : {0, 123, 959}) {
    char fen[128];
    ASSERT_TRUE(chess960_start_fen(number, fen, sizeof fen));
    board b;
    board_from_fen(b, fen, true);
    for (engine_process* e : engines) {
      send(*e, "ucinewgame");
      send(*e, "isready");
      ASSERT_TRUE(engine_wait_for(*e, "readyok"));
    }
    std::string moves;
    for (int ply = 0; ply < 120; ply++) {
      move_list legal;
      list_legal(legal, b);
      if (legal.count == 0 || board_is_draw_by_rule(b)) break;
      engine_process& e = *engines[ply % 2];
      send(e, std::string("position fen ") + fen + (moves.empty() ? "" : " moves" + moves));
      send(e, "go depth 3");
      std::string answer;
      ASSERT_TRUE(engine_wait_for(e, "bestmove", &answer)) << fen << " ply " << ply;
      std::vector<std::string> words = words_of(answer);
      ASSERT_GE(words.size(), 2u);
      bool castled = false;
      ASSERT_TRUE(play_legal(b, words[1], &castled)) << fen << ": illegal " << answer << " at ply " << ply;
      castles += castled ? 1 : 0;
      moves += " " + words[1];
    }
  }
  EXPECT_GT(castles, 0);
  for (engine_process* e : engines) {
    for (const std::string& line : engine_lines_since(*e, 0)) {
      EXPECT_EQ(line.find("illegal move"), std::string::npos) << line;
    }
    send(*e, "quit");
    EXPECT_EQ(engine_wait_exit(*e), 0);
  }
}

}  // namespace
