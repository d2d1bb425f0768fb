#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board_check.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/test_tables.h"
#include "ground/options.h"
#include "shell/position_command.h"

namespace {

class PositionCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  // Applies the line; the rejected word, or "" when every move was played.
  std::string apply(const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    char rejected[REJECTED_WORD_SIZE] = "unset";
    fen_problem problem;
    position_outcome outcome = position_apply(b, text.data(), rejected, sizeof rejected, problem);
    if (outcome == POSITION_FEN_REFUSED) return "refused";
    if (outcome == POSITION_LINE_REFUSED) return std::string("out of place: ") + rejected;
    return outcome == POSITION_SET ? "" : rejected;
  }
  void expect_fen(const char* fen) {
    board expected;
    board_from_fen(expected, fen);
    EXPECT_EQ(memcmp(b.piece_at, expected.piece_at, sizeof b.piece_at), 0) << fen;
    EXPECT_EQ(b.side_to_move, expected.side_to_move) << fen;
    EXPECT_EQ(b.hash_key, expected.hash_key) << fen;
    EXPECT_TRUE(board_consistent(b));
  }
  board b;
};

TEST_F(PositionCommandTest, StartposFenAndMoves) {
  struct {
    const char* line;
    const char* fen;
  } cases[] = {
      {"position startpos", START_FEN},
      {"position startpos moves e2e4 e7e5 g1f3",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"position startpos moves  e2e4   e7e5 ", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
      {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n e8e7", "1N6/4k3/8/8/8/8/8/4K3 w - - 1 2"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply(c.line), "") << c.line;
    expect_fen(c.fen);
  }
  apply("position startpos moves e2e4 d7d5 e4e5 f7f5");
  EXPECT_EQ(b.hash_key, 0x22a48b5a8e47ff78ULL);
  EXPECT_EQ(b.history_len, 4);
}

// Castling words are read in the form of the rules the option picks: the king's
// two-square move in standard chess, the king onto its own rook in Chess960.
TEST_F(PositionCommandTest, CastlingWordsFollowTheChess960Option) {
  const char* wings = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  struct {
    const char* chess960;
    std::string line;
    const char* rejected;
    const char* fen;
  } cases[] = {
      {"false", std::string("position fen ") + wings + " moves e1g1 e8c8", "", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      {"true", std::string("position fen ") + wings + " moves e1h1 e8a8", "", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      {"false", std::string("position fen ") + wings + " moves e1h1", "e1h1", wings},
      {"true", std::string("position fen ") + wings + " moves e1g1", "e1g1", wings},
      {"true", "position startpos moves g1f3 g8f6 g2g3 g7g6 f1g2 f8g7 e1h1 e8h8", "",
       "rnbq1rk1/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQ1RK1 w - - 4 5"},
      {"true", "position fen 1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w BGbg - 0 1 moves e1g1 e8b8", "",
       "2kr2r1/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w - - 2 2"},
  };
  for (const auto& c : cases) {
    option_assign("UCI_Chess960", c.chess960);
    EXPECT_EQ(apply(c.line), c.rejected) << c.line;
    expect_fen(c.fen);
    EXPECT_EQ(b.chess960, option_is_on("UCI_Chess960")) << c.line;
  }
  option_assign("UCI_Chess960", "false");
}

TEST_F(PositionCommandTest, BadMoveWordsEndTheList) {
  const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  struct {
    const char* line;
    const char* rejected;
  } cases[] = {
      {"position startpos moves e2e4 e7e9 d7d5", "e7e9"},     // no such square
      {"position startpos moves e2e4 e2e4 d7d5", "e2e4"},     // nothing on e2 any more
      {"position startpos moves e2e4 d8d6", "d8d6"},          // blocked queen
      {"position startpos moves e2e4 e7e5x", "e7e5x"},        // bad promotion letter
      {"position startpos moves e2e4 e7e5qq", "e7e5qq"},      // too long
      {"position startpos moves e2e4 e7", "e7"},              // too short
      {"position startpos moves e2e4 e7e5q", "e7e5q"},        // a promotion letter on a push
      {"position startpos moves e2e4 0000", "0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply(c.line), c.rejected) << c.line;
    expect_fen(after_e4);
    EXPECT_EQ(b.history_len, 1);
  }
  // Moves that leave or put the own king in check, a pawn reaching the last rank
  // without a promotion letter, and castling through check are refused.
  struct {
    const char* line;
    const char* rejected;
  } illegal[] = {
      {"position fen 4k3/8/8/8/8/8/8/r2RK3 w - - 0 1 moves d1d5", "d1d5"},
      {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8", "b7b8"},
      {"position fen 4k3/8/8/8/8/8/5r2/4K2R w K - 0 1 moves e1g1", "e1g1"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1f1 e8e7 f1e1 e7e8 e1g1", "e1g1"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2 e8e7 e2e3 e7e6 e3e4 e6e5", "e6e5"},
  };
  for (const auto& c : illegal) {
    board_from_fen(b, START_FEN);
    EXPECT_EQ(apply(c.line), c.rejected) << c.line;
    EXPECT_TRUE(board_consistent(b));
    EXPECT_TRUE(board_opponent_safe(b));
  }
  // A long rejected word is cut to fit.
  std::string word(500, 'x');
  std::string rejected = apply("position startpos moves " + word);
  EXPECT_EQ(rejected, word.substr(0, REJECTED_WORD_SIZE - 1));
  expect_fen(START_FEN);
}

// A FEN that does not read or cannot arise changes nothing, its moves included.
TEST_F(PositionCommandTest, RefusedFenKeepsTheBoardAsItWas) {
  const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const char* lines[] = {
      "position fen 8/8/8/8/8/8/8/K7 w - - 0 1 moves a1a2",
      "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
      "position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1",
      "position fen 4k3/8/8/8/8/8/8/4K3 w KQ e3",
      "position fen 4k3/8/8/8/8/8/8/4K3",
      "position fen",
      "position fen moves e2e4",
      // Fields that do not read are refused, not guessed.
      "position fen 4k3/8/8/8/8/8/8/4K3 w - -x 0 1",
      "position fen 4k3/8/8/8/8/8/8/4K3 w - - -5 1",
      "position fen 4k3/8/8/8/8/8/8/4K3 w - - 5 x",
      "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 e2e4",
      "position fen 4k3/8/8/8/8/8/8/4K3 b - e3x 0 1",
  };
  for (const char* line : lines) {
    ASSERT_EQ(apply("position startpos moves e2e4"), "");
    EXPECT_EQ(apply(line), "refused") << line;
    expect_fen(after_e4);
    EXPECT_EQ(b.history_len, 1) << line;
  }
  // Castling and en-passant fields that do not fit the board are read as before: the
  // right or the square is dropped.
  EXPECT_EQ(apply("position fen 4k3/8/8/8/8/8/8/4K3 w KQkq e6 0 1"), "");
  expect_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
}

// Only "startpos" or "fen <FEN>", each followed by nothing or "moves", set a position;
// "fen" and "moves" are keywords only there.
TEST_F(PositionCommandTest, WordsOutOfPlaceKeepTheBoardAsItWas) {
  const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  struct line_case {
    const char* line;
    const char* answer;
  };
  const line_case cases[] = {
      {"position foo", "out of place: foo"},
      {"position fenx 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "out of place: fenx"},
      {"position startpos e2e4", "out of place: e2e4"},
      {"position startpos fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "out of place: fen"},
      {"position moves e2e4", "out of place: moves"},
      {"position", "out of place: "},
  };
  for (const line_case& c : cases) {
    ASSERT_EQ(apply("position startpos moves e2e4"), "");
    EXPECT_EQ(apply(c.line), c.answer) << c.line;
    expect_fen(after_e4);
  }
  // Among the moves, "fen" and "moves" are words that are not moves.
  EXPECT_EQ(apply("position startpos moves e2e4 fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1"), "fen");
  expect_fen(after_e4);
  EXPECT_EQ(apply("position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2 moves e8e7"), "moves");
  expect_fen("4k3/8/8/8/8/8/4K3/8 b - - 1 1");
  // The counters are optional, and blanks may end the line.
  EXPECT_EQ(apply("position fen 4k3/8/8/8/8/8/8/4K3 w - - 7"), "");
  EXPECT_EQ(b.fifty_clock, 7);
  EXPECT_EQ(apply("position fen 4k3/8/8/8/8/8/8/4K3 w - -  "), "");
}

TEST_F(PositionCommandTest, TenThousandKnightMovesKeepTheBoardWorking) {
  std::string line = "position startpos moves";
  const char* shuffle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
  for (int i = 0; i < 10000; i++) line += shuffle[i % 4];
  EXPECT_EQ(apply(line), "");
  expect_fen(START_FEN);
  EXPECT_EQ(b.fifty_clock, FIFTY_CLOCK_CAP);
  EXPECT_GE(b.history_len, b.fifty_clock);
  EXPECT_LE(b.history_len, KEY_HISTORY_SIZE - SEARCH_HISTORY_RESERVE);
  EXPECT_TRUE(board_is_draw_by_rule(b));
  // The kept keys are those of the last plies: the start position four plies back.
  EXPECT_EQ(b.key_history[b.history_len - 4], b.hash_key);
  // The deepest search line still fits.
  undo_state undo[SEARCH_HISTORY_RESERVE];
  for (int i = 0; i < SEARCH_HISTORY_RESERVE; i++) make_null_move(b, undo[i]);
  EXPECT_LE(b.history_len, KEY_HISTORY_SIZE);
}

TEST_F(PositionCommandTest, TrimmingKeepsEveryKeyTheDrawRuleReads) {
  // A long game whose clock is reset now and then; after every move the keys that the
  // repetition test can read are the real keys of those plies.
  board_from_fen(b, "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
  std::vector<uint64_t> keys;
  const char* king_walk[] = {"e1d1", "e8d8", "d1e1", "d8e8"};
  undo_state undo;
  int pawn_moves = 0;
  for (int ply = 0; ply < 6000; ply++) {
    int move = move_parse(king_walk[ply % 4], b);
    if (ply % 180 == 179 && pawn_moves < 12) {
      const char* pushes[] = {"a2a3", "a7a6", "b2b3", "b7b6", "c2c3", "c7c6",
                              "f2f3", "f7f6", "g2g3", "g7g6", "h2h3", "h7h6"};
      move = move_parse(pushes[pawn_moves], b);
      // Keep the king walk in step: a push replaces one king move of its side.
    }
    move_list legal;
    list_legal(legal, b);
    if (!list_contains(legal, move)) move = legal.moves[0];
    if (move_from(move) != E1 && move_from(move) != D1 && move_from(move) != E8 && move_from(move) != D8) {
      pawn_moves++;
    }
    keys.push_back(b.hash_key);
    make_move(b, move, undo);
    board_trim_history(b);
    ASSERT_GE(b.history_len, b.fifty_clock);
    ASSERT_LE(b.history_len, KEY_HISTORY_SIZE - SEARCH_HISTORY_RESERVE);
    for (int k = 1; k <= b.fifty_clock; k++) {
      ASSERT_EQ(b.key_history[b.history_len - k], keys[keys.size() - k]) << "ply " << ply << " k " << k;
    }
  }
  EXPECT_GT(pawn_moves, 0);
}

}  // namespace
