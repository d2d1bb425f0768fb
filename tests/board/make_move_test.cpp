/*
 * Plays moves on a board and checks what they leave behind: piece lists, castling rights, en
 * passant target, clock, history and hash keys. Most cases go through one fixture helper that
 * makes a move, takes it back, compares the board with a saved copy and then leaves the played
 * position for the test to inspect. Other tests follow whole lines from a key file, pass the turn
 * with a null move, and walk trees to compare predicted keys with the keys that moves really
 * produce.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board_check.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/test_tables.h"
#include "board/tree_walk.h"

namespace {

class MakeMoveTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }

  // Plays the move, checks every derived field, takes it back and checks the whole board.
  void play_and_take_back(const char* fen, const char* text) {
    // The copy in before is taken ahead of the move, because make_move changes b in place and the
    // later comparisons need the old values.
    board_from_fen(b, fen);
    board_clone(before, b);
    move = move_parse(text, b);
    make_move(b, move, undo);
    EXPECT_TRUE(board_consistent(b)) << fen << " " << text;
    EXPECT_EQ(b.history_len, before.history_len + 1);
    // The key of the position being left is stored at the old history length, the slot that the
    // move has just added.
    EXPECT_EQ(b.key_history[before.history_len], before.hash_key);
    EXPECT_EQ(b.last_move, move);
    board_clone(after, b);
    unmake_move(b, move, undo);
    expect_same_board(b, before);
    // Callers look at b after this returns, so the played position is put back. The undo record
    // also keeps its contents for them.
    board_clone(b, after);
  }

  board b, before, after;
  undo_state undo;
  int move = NO_MOVE;
};

TEST_F(MakeMoveTest, PublishedKeysByPlayingFromTheStart) {
  FILE* file = fopen(QUORVEL_TEST_DATA "/book_key_vectors.txt", "r");
  ASSERT_NE(file, nullptr);
  char line[512];
  int vectors = 0;
  while (fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '#' || line[0] == '\n') continue;
    // A line holds three fields split by " | ": the moves, the FEN they lead to and the key in
    // hexadecimal. The offset of 3 steps over the separator.
    std::string text(line);
    size_t first = text.find(" | ");
    size_t second = text.find(" | ", first + 3);
    ASSERT_NE(second, std::string::npos);
    uint64_t key = strtoull(text.c_str() + second + 3, nullptr, 16);
    board_from_fen(b, START_FEN);
    std::istringstream moves(text.substr(0, first));
    std::string word;
    // One record per ply, so a line in the file may hold at most sixteen moves.
    undo_state undos[16];
    int played = 0;
    while (moves >> word) {
      // A dash stands for an empty move list, so the key is compared with that of the start
      // position itself.
      if (word == "-") break;
      int m = move_parse(word.c_str(), b);
      ASSERT_NE(m, NO_MOVE) << word;
      make_move(b, m, undos[played++]);
      ASSERT_TRUE(board_consistent(b)) << word;
    }
    EXPECT_EQ(b.hash_key, key) << text;
    board fen_board;
    board_from_fen(fen_board, text.substr(first + 3, second - first - 3).c_str());
    // Keys updated move by move must equal those of the same position set up from its FEN, for the
    // pawn and material keys too.
    EXPECT_EQ(b.hash_key, fen_board.hash_key);
    EXPECT_EQ(b.pawn_hash_key, fen_board.pawn_hash_key);
    EXPECT_EQ(b.material_hash_key, fen_board.material_hash_key);
    EXPECT_EQ(b.history_len, played);
    vectors++;
  }
  fclose(file);
  // Without this, a file with no usable lines would pass.
  EXPECT_GT(vectors, 0);
}

TEST_F(MakeMoveTest, DoublePawnStepSetsATargetOnlyBesideAnEnemyPawn) {
  play_and_take_back("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4");
  EXPECT_EQ(b.ep_target, 0);
  // The black pawn on f4 stands beside e4 and could capture, so the skipped square e3 becomes the
  // target. In the case before, no pawn could, and the target stays 0.
  play_and_take_back("4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4");
  EXPECT_EQ(b.ep_target, E3);
  EXPECT_EQ(b.hash_key, key_position(b));
  EXPECT_EQ(b.hash_key ^ ep_key(E3), key_position(b) ^ ep_key(E3));
  play_and_take_back("4k3/3p4/8/2P1P3/8/8/8/4K3 b - - 0 1", "d7d5");
  EXPECT_EQ(b.ep_target, D6);
  play_and_take_back("4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", "d7d5");
  EXPECT_EQ(b.ep_target, 0);
}

TEST_F(MakeMoveTest, EnPassantCaptureRemovesThePassedPawn) {
  play_and_take_back("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6");
  EXPECT_EQ(b.piece_at[D5], EMPTY);
  EXPECT_EQ(b.piece_at[D6], WHITE_PAWN);
  EXPECT_EQ(b.pawn_count[BLACK], 0);
  // The capture square is where the capturing pawn lands, d6, while the undo record names d5,
  // where the victim stood.
  EXPECT_EQ(b.capture_square, D6);
  EXPECT_TRUE(undo.captured);
  EXPECT_EQ(undo.victim_square, D5);
  EXPECT_EQ(b.fifty_clock, 0);
}

TEST_F(MakeMoveTest, CastlingMovesTheRookAndDropsRights) {
  const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9";
  // Rights start at 15. White castling clears bits 1 and 2, leaving 12. A rook capturing a rook
  // clears one bit on each side: a1a8 clears 2 and 8, leaving 5, and h1h8 clears 1 and 4, leaving
  // 10. The king and rook squares are read only for the castling moves.
  struct {
    const char* move;
    int king, rook_from, rook_to, rights;
  } cases[] = {
      {"e1g1", G1, H1, F1, 12}, {"e1c1", C1, A1, D1, 12}, {"a1a8", A1, A1, A8, 5}, {"h1h8", H1, H1, H8, 10},
  };
  for (const auto& c : cases) {
    play_and_take_back(fen, c.move);
    EXPECT_EQ(b.castle_rights, c.rights) << c.move;
    if (move_is_castle(move)) {
      EXPECT_EQ(b.piece_at[c.king], WHITE_KING);
      EXPECT_EQ(b.piece_at[c.rook_from], EMPTY);
      EXPECT_EQ(b.piece_at[c.rook_to], WHITE_ROOK);
      // Castling is neither a capture nor a pawn move, so the clock goes from the FEN's 5 to 6.
      EXPECT_EQ(b.fifty_clock, 6);
    } else {
      EXPECT_EQ(b.fifty_clock, 0);  // a capture
    }
  }
  play_and_take_back("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8");
  EXPECT_EQ(b.castle_rights, 3);
  EXPECT_EQ(b.piece_at[D8], BLACK_ROOK);
}

TEST_F(MakeMoveTest, PromotionsTakeTheirPlaceInThePieceList) {
  const char* fen = "1n2k3/P7/8/8/8/8/8/RN1QK2R w - - 0 1";
  // The new queen goes after the king and the queen, before the rooks.
  play_and_take_back(fen, "a7a8q");
  // The closing 0 marks the end of the list, so the loop also checks that no extra piece follows.
  const int queen_order[] = {E1, D1, A8, A1, H1, B1, 0};
  for (int i = 0; i < 7; i++) EXPECT_EQ(b.piece_squares[WHITE][i], queen_order[i]) << i;
  EXPECT_EQ(b.capture_square, A8);
  EXPECT_EQ(b.pawn_count[WHITE], 0);
  // An under-promotion to a knight goes to the end.
  play_and_take_back(fen, "a7a8n");
  const int knight_order[] = {E1, D1, A1, H1, B1, A8, 0};
  for (int i = 0; i < 7; i++) EXPECT_EQ(b.piece_squares[WHITE][i], knight_order[i]) << i;
  // A capture-promotion records both the victim and the pawn's place.
  play_and_take_back(fen, "a7b8r");
  EXPECT_TRUE(undo.captured);
  EXPECT_EQ(undo.victim_piece, BLACK_KNIGHT);
  // The a7 pawn is White's only one, hence index 0.
  EXPECT_EQ(undo.pawn_index, 0);
  EXPECT_EQ(b.piece_count[BLACK], 1);
  // The new rook joins behind the two rooks already there and ahead of the knight on b1.
  const int rook_order[] = {E1, D1, A1, H1, B8, B1, 0};
  for (int i = 0; i < 7; i++) EXPECT_EQ(b.piece_squares[WHITE][i], rook_order[i]) << i;
  EXPECT_EQ(b.material_hash_key, key_material(b));
}

TEST_F(MakeMoveTest, CapturesInTheMiddleOfTheListsKeepTheRestInOrder) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  play_and_take_back(fen, "c4f7");
  // With f7 captured, the g7 pawn must be found at index 5 of Black's pawn list.
  EXPECT_EQ(b.pawn_squares[BLACK][5], G7);
  play_and_take_back(fen, "f3e5");
  play_and_take_back(fen, "e1g1");
  play_and_take_back(fen, "d2d4");
  // Black's pawn on e5 is not beside d4, so the double step sets no target.
  EXPECT_EQ(b.ep_target, 0);
}

TEST_F(MakeMoveTest, NullMovePassesTheTurn) {
  // Starts with a target on d6 and a clock of 7, so that clearing both can be seen and
  // unmake_null_move has something to restore.
  board_from_fen(b, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 1");
  board_clone(before, b);
  undo_state null_undo;
  make_null_move(b, null_undo);
  EXPECT_EQ(b.side_to_move, BLACK);
  EXPECT_EQ(b.ep_target, 0);
  EXPECT_EQ(b.fifty_clock, 0);
  EXPECT_EQ(b.last_move, NULL_MOVE);
  EXPECT_EQ(b.hash_key, key_position(b));
  EXPECT_EQ(b.history_len, before.history_len + 1);
  unmake_null_move(b, null_undo);
  expect_same_board(b, before);
}

}  // namespace

// The key predicted before a move must be the key the move leaves, for every legal move
// of trees with castling, en passant, promotions and captures of castling rooks.
TEST(KeyAfterMove, PredictsTheKeyOfEveryChildAndOfTheNullMove) {
  // This test has no fixture, so it must fill the tables itself before any board is set up.
  test_tables_init();
  int checked = 0;
  std::vector<std::pair<std::string, bool>> roots;
  for (const std::string& fen : tree_roots()) roots.emplace_back(fen, false);
  for (const std::string& fen : chess960_tree_roots()) roots.emplace_back(fen, true);
  for (const auto& [fen, chess960] : roots) {
    board b;
    board_from_fen(b, fen.c_str(), chess960);
    walk_tree(b, 2, [&](board& node) {
      move_list list;
      list_legal(list, node);
      for (int i = 0; i < list.count; i++) {
        const int m = list.moves[i];
        // The prediction has to be taken while node still holds the position before the move.
        const uint64_t predicted = key_after_move(node, m);
        undo_state undo;
        make_move(node, m, undo);
        const uint64_t actual = node.hash_key;
        // The move is taken back before the assertion, since the loop and the tree walk go on
        // using the same node.
        unmake_move(node, m, undo);
        ASSERT_EQ(predicted, actual) << fen << " move " << m;
        checked++;
      }
      // The null move is tried once at each visited position, even when the side to move is in
      // check.
      const uint64_t predicted = key_after_null_move(node);
      undo_state undo;
      make_null_move(node, undo);
      const uint64_t actual = node.hash_key;
      unmake_null_move(node, undo);
      ASSERT_EQ(predicted, actual) << fen << " null move";
    });
  }
  // A lower bound on the moves compared, so a walk that visits too little cannot pass unnoticed.
  EXPECT_GT(checked, 100000);
}
