#include "tools/match.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "ground/options.h"
#include "search/records.h"
#include "shell/protocol.h"
#include "tools/tools_fixture.h"

namespace {

class match_command : public tools_test {
 protected:
  void SetUp() override {
    tools_test::SetUp();
    match_depth = match_nodes = match_time = match_increment = 0;
    match_wins = match_draws = match_games = 0;
  }
};

// The lines as a terminal shows them: the progress text before a carriage return is
// overwritten by what follows it.
std::vector<std::string> shown_lines(const std::string& output) {
  std::vector<std::string> lines = output_lines(output);
  for (std::string& line : lines) {
    size_t feed = line.rfind('\r');
    if (feed != std::string::npos) line.erase(0, feed + 1);
  }
  return lines;
}

TEST_F(match_command, OutcomeOfAPositionAfterAMoveOfOneSet) {
  struct outcome_case {
    const char* fen;
    double clocks[2];
    int set;  // the set that made the last move
    game_outcome expected;
  };
  const outcome_case cases[] = {
      // Black is mated: a win for whichever set moved last.
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {0, 0}, 0, GAME_WON},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {0, 0}, 1, GAME_WON},
      // A mate counts even when the mating move overran the clock.
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {5, -0.5}, 1, GAME_WON},
      {"7k/5Q2/8/8/8/8/8/6K1 b - - 0 1", {0, 0}, 0, GAME_DRAWN},          // stalemate
      {"r3k3/8/8/8/8/8/8/R3K3 w - - 100 90", {0, 0}, 1, GAME_DRAWN},      // fifty moves
      {"8/8/8/4k3/8/8/8/2B1K3 b - - 0 1", {0, 0}, 0, GAME_DRAWN},         // a lone bishop
      {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {0.5, -0.01}, 1, GAME_LOST},    // flag fell
      {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {-1, 0.5}, 1, GAME_GOES_ON},    // only the mover's clock
      {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {0, 0}, 0, GAME_GOES_ON},
  };
  for (const outcome_case& c : cases) {
    board b;
    board_from_fen(b, c.fen);
    game_info game{{c.clocks[0], c.clocks[1]}, 0.0};
    EXPECT_EQ(match_outcome(b, game, c.set), c.expected) << c.fen << " set " << c.set;
  }
}

TEST_F(match_command, RepetitionIsADraw) {
  board_from_fen(protocol_board, START_FEN);
  std::string line = "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
  handle_command(line.c_str());
  game_info game{{0, 0}, 0.0};
  EXPECT_EQ(match_outcome(protocol_board, game, 1), GAME_DRAWN);
}

TEST_F(match_command, ResultsCountForTheTestSetAgainstTheDefaultSet) {
  struct count_case {
    game_outcome outcome;
    int set;
    int wins;
    int draws;
  };
  const count_case cases[] = {
      {GAME_WON, 1, 1, 0},  {GAME_WON, 0, -1, 0},  {GAME_LOST, 1, -1, 0},
      {GAME_LOST, 0, 1, 0}, {GAME_DRAWN, 0, 0, 1}, {GAME_DRAWN, 1, 0, 1},
  };
  for (const count_case& c : cases) {
    match_wins = match_draws = 0;
    match_count(c.outcome, c.set);
    EXPECT_EQ(match_wins, c.wins) << c.outcome << " set " << c.set;
    EXPECT_EQ(match_draws, c.draws) << c.outcome << " set " << c.set;
  }
}

TEST_F(match_command, LossOnTimeIsAnnounced) {
  board_from_fen(protocol_board, START_FEN);
  game_info game{{1.0, -0.2}, 0.0};
  game_outcome outcome = GAME_GOES_ON;
  std::string output = captured_output([&] { EXPECT_TRUE(match_game_over(game, 1, outcome)); });
  EXPECT_EQ(outcome, GAME_LOST);
  EXPECT_EQ(output, "game lost on time\n");
  output = captured_output([&] { EXPECT_FALSE(match_game_over(game, 0, outcome)); });
  EXPECT_EQ(outcome, GAME_GOES_ON);
  EXPECT_EQ(output, "");
}

TEST_F(match_command, ForcedMateCountsForTheSetThatMatesInEitherGameOfAPair) {
  // Black's king has one move; White mates with Rh8 on the next.
  const char* command = "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1\n";
  board start;
  board_from_fen(start, START_FEN);
  match_depth = 2;
  search_set_output(false);
  // Game 0: the test set plays Black's forced move, the default set mates.
  captured_output([&] { match_play_game(command, start, 0); });
  EXPECT_EQ(match_games, 1);
  EXPECT_EQ(match_wins, -1);
  EXPECT_EQ(match_draws, 0);
  EXPECT_EQ(protocol_board.history_len, 2);
  // Game 1: the default set plays Black, the test set mates.
  captured_output([&] { match_play_game(command, start, 1); });
  EXPECT_EQ(match_games, 2);
  EXPECT_EQ(match_wins, 0);
  EXPECT_EQ(match_draws, 0);
}

TEST_F(match_command, Chess960StartsByNumber) {
  struct {
    int number;
    const char* fen;
  } cases[] = {
      {518, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
      {0, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"},
      {959, "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1"},
  };
  char fen[128];
  for (const auto& c : cases) {
    ASSERT_TRUE(chess960_start_fen(c.number, fen, sizeof fen)) << c.number;
    EXPECT_STREQ(fen, c.fen);
  }
  EXPECT_FALSE(chess960_start_fen(-1, fen, sizeof fen));
  EXPECT_FALSE(chess960_start_fen(960, fen, sizeof fen));
  EXPECT_FALSE(chess960_start_fen(518, fen, 20));
  // Every number gives its own position, which grants all four rights, with the
  // bishops on squares of both colours and the king between the rooks.
  std::set<std::string> seen;
  board b;
  for (int number = 0; number < CHESS960_START_COUNT; number++) {
    ASSERT_TRUE(chess960_start_fen(number, fen, sizeof fen));
    seen.insert(fen);
    board_from_fen(b, fen, true);
    EXPECT_EQ(b.castle_rights, 15) << fen;
    int bishop_colours = 0;
    for (int file = 4; file < 12; file++) {
      if (b.piece_at[square_make(file, 4)] == WHITE_BISHOP) bishop_colours |= 1 << square_colour(square_make(file, 4));
    }
    EXPECT_EQ(bishop_colours, 3) << fen;
    const int king = b.piece_squares[WHITE][0];
    EXPECT_LT(b.castle_rook[1], king) << fen;
    EXPECT_GT(b.castle_rook[0], king) << fen;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(CHESS960_START_COUNT));
  // The match's starts are 47 different numbers, the standard start first.
  std::set<int> numbers;
  for (int i = 0; i < MATCH_OPENING_COUNT; i++) numbers.insert(match_chess960_number(i));
  EXPECT_EQ(numbers.size(), static_cast<size_t>(MATCH_OPENING_COUNT));
  EXPECT_EQ(match_chess960_number(0), CHESS960_STANDARD_START);
}

// A game from a Chess960 start, with castling on both wings still possible, is played
// out by the rules the option picks, to its end.
TEST_F(match_command, PlaysAChess960GameToItsEnd) {
  char fen[128];
  ASSERT_TRUE(chess960_start_fen(match_chess960_number(5), fen, sizeof fen));
  const std::string command = std::string("position fen ") + fen + "\n";
  for (int set = 0; set < 2; set++) {
    option_set_select(set);
    option_assign("UCI_Chess960", "true");
  }
  board start;
  board_from_fen(start, START_FEN);
  match_depth = 1;
  search_set_output(false);
  captured_output([&] { match_play_game(command.c_str(), start, 0); });
  EXPECT_EQ(match_games, 1);
  EXPECT_TRUE(protocol_board.chess960);
  EXPECT_GT(protocol_board.history_len, 0);
  // It ended as the match ends games: mate, stalemate or a draw by rule or recognition.
  EXPECT_TRUE(board_is_checkmate(protocol_board) || board_is_stalemated(protocol_board) ||
              match_is_draw(protocol_board));
  for (int set = 1; set >= 0; set--) {
    option_set_select(set);
    option_assign("UCI_Chess960", "false");
  }
}

TEST_F(match_command, OnlyOptionsThatDifferAreShownAsPairs) {
  EXPECT_EQ(captured_output(match_send_differences), "");
  option_set_select(0);
  option_assign("OwnBook", "FALSE");  // the same value, written otherwise
  EXPECT_EQ(captured_output(match_send_differences), "");
  option_assign("Contempt Factor", "25");
  EXPECT_EQ(captured_output(match_send_differences),
            "EngineDefault [var = Contempt Factor val = 25]\n"
            "EngineTest    [var = Contempt Factor val = 0]\n");
  option_assign("Contempt Factor", "0");
  option_assign("OwnBook", "false");
}

TEST_F(match_command, PlaysEveryOpeningTwiceAndReportsTheScore) {
  // Both sets alike: each pair is the same game with the sets swapped, so the test
  // set wins exactly as often as it loses.
  std::string output = captured_output([] { match_run(2, 0, 0, 0); });
  std::vector<std::string> lines = shown_lines(output);
  EXPECT_EQ(match_games, MATCH_GAME_COUNT);
  EXPECT_EQ(match_wins, 0);
  EXPECT_EQ(match_draws % 2, 0);

  std::vector<std::string> running;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("EngineDefault"), std::string::npos) << line;
    EXPECT_EQ(line.find("EngineTest "), std::string::npos) << line;
    if (line.rfind("Running game ", 0) == 0) running.push_back(line);
  }
  ASSERT_EQ(running.size(), static_cast<size_t>(MATCH_OPENING_COUNT));
  EXPECT_EQ(running[0], "Running game 0 of 94 (win = 0 draw = 0)");
  EXPECT_EQ(running[46].rfind("Running game 92 of 94 (win = 0 draw = ", 0), 0u) << running[46];
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "TestEngine: win = 0 draw = " + std::to_string(match_draws) + " ");
  EXPECT_EQ(lines.back(), "");
  EXPECT_NE(output.find("Game 1 of 94 move "), std::string::npos);
  EXPECT_NE(output.find("Game 94 of 94 move "), std::string::npos);
  EXPECT_TRUE(show_output);
}

}  // namespace
