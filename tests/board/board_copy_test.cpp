// board_copy_position: the copy a search starts from holds the same position and the
// same game history as its source, whatever the destination held before.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/test_tables.h"

namespace {

struct copy_case {
  const char* name;
  const char* fen;
  const char* moves;  // played from the FEN, in coordinate notation
  int rounds;         // times the moves are played over (a long game's history)
  bool chess960;
};

void play_line(board& b, const copy_case& c) {
  for (int round = 0; round < c.rounds; round++) {
    std::istringstream words(c.moves);
    std::string text;
    while (words >> text) {
      const int move = move_parse(text.c_str(), b);
      ASSERT_NE(move, NO_MOVE) << c.name << ": " << text;
      undo_state undo;
      make_move(b, move, undo);
      board_trim_history(b);
    }
  }
}

TEST(BoardCopyTest, CopiesThePositionAndTheHistoryInUseOverAnyOldContents) {
  test_tables_init();
  const copy_case cases[] = {
      {"start position", START_FEN, "", 1, false},
      {"a repetition in the past", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", 1, false},
      {"half-move clock from the FEN", "4k3/8/8/8/8/8/4P3/4K2R w K - 37 80", "e1f1 e8d8", 1, false},
      {"en passant and castling rights", "r3k2r/pppp1ppp/8/4pP2/8/8/PPPPP1PP/R3K2R w KQkq e6 0 5", "f5e6",
       1, false},
      {"a long game, history trimmed", START_FEN, "b1c3 b8c6 c3b1 c6b8", 900, false},
      {"Chess960", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "f4f5 e6e5", 1,
       true},
  };
  for (const copy_case& c : cases) {
    board source;
    board_from_fen(source, c.fen, c.chess960);
    play_line(source, c);
    board_mark_root(source);
    board copy;
    memset(static_cast<void*>(&copy), 0xA5, sizeof copy);
    board_copy_position(copy, source);
    EXPECT_EQ(memcmp(&copy, &source, offsetof(board, key_history)), 0) << c.name;
    ASSERT_EQ(copy.history_len, source.history_len) << c.name;
    EXPECT_EQ(memcmp(copy.key_history, source.key_history, sizeof(uint64_t) * copy.history_len), 0) << c.name;
    EXPECT_EQ(board_is_draw_by_rule(copy), board_is_draw_by_rule(source)) << c.name;
    // The copy plays on as the source does: the next key goes after the history in use.
    move_list legal;
    list_legal(legal, copy);
    ASSERT_GT(legal.count, 0) << c.name;
    undo_state undo_copy, undo_source;
    make_move(copy, legal.moves[0], undo_copy);
    make_move(source, legal.moves[0], undo_source);
    EXPECT_EQ(copy.hash_key, source.hash_key) << c.name;
    EXPECT_EQ(copy.key_history[copy.history_len - 1], source.key_history[source.history_len - 1]) << c.name;
    EXPECT_EQ(board_is_draw_by_rule(copy), board_is_draw_by_rule(source)) << c.name;
  }
}

TEST(BoardCopyTest, AGameThatRepeatsIsADrawOnTheCopyAsOnTheSource) {
  test_tables_init();
  // After the knights went out and back twice, going out again repeats a position for
  // the third time.
  const copy_case line = {"knights", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3", 1, false};
  board source;
  board_from_fen(source, line.fen);
  play_line(source, line);
  board copy;
  memset(static_cast<void*>(&copy), 0x5A, sizeof copy);
  board_copy_position(copy, source);
  EXPECT_TRUE(board_is_draw_by_rule(source));
  EXPECT_TRUE(board_is_draw_by_rule(copy));
}

}  // namespace
