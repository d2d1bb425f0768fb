#include <gtest/gtest.h>

#include <cstdlib>

#include "board/board_check.h"
#include "board/movegen.h"
#include "board/test_tables.h"
#include "board/tree_walk.h"

namespace {

// Depths up to this run in every build; the deeper ones of the file run in optimised
// builds (seconds) and, with QUORVEL_PERFT_DEEP=1, in debug and sanitizer builds too.
constexpr int DEFAULT_PERFT_DEPTH = 4;
#ifdef NDEBUG
constexpr bool OPTIMISED_BUILD = true;
#else
constexpr bool OPTIMISED_BUILD = false;
#endif

int64_t count_leaves(board& b, int depth) {
  if (depth == 0) return 1;
  move_list list;
  list_legal(list, b);
  if (depth == 1) return list.count;
  int64_t leaves = 0;
  for (int i = 0; i < list.count; i++) {
    undo_state undo;
    make_move(b, list.moves[i], undo);
    leaves += count_leaves(b, depth - 1);
    unmake_move(b, list.moves[i], undo);
  }
  return leaves;
}

class PerftTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  void run(int first_depth, int last_depth) {
    run_cases(perft_cases(), false, first_depth, last_depth);
    run_cases(chess960_perft_cases(), true, first_depth, last_depth);
  }
  void run_cases(const std::vector<perft_case>& cases, bool chess960, int first_depth, int last_depth) {
    ASSERT_FALSE(cases.empty());
    for (const perft_case& c : cases) {
      board_from_fen(b, c.fen.c_str(), chess960);
      board_clone(root, b);
      for (int d = first_depth; d <= last_depth && d <= static_cast<int>(c.leaves.size()); d++) {
        EXPECT_EQ(count_leaves(b, d), c.leaves[d - 1]) << c.fen << " depth " << d;
      }
      expect_same_board(b, root);
    }
  }
  board b, root;
};

// Standard positions, then Chess960 starts with their rook-file castling letters.
TEST_F(PerftTreeTest, LeafCountsOfEveryPosition) { run(1, DEFAULT_PERFT_DEPTH); }

TEST_F(PerftTreeTest, DeepLeafCounts) {
  const char* deep = getenv("QUORVEL_PERFT_DEEP");
  if (!OPTIMISED_BUILD && (deep == nullptr || atoi(deep) == 0)) {
    GTEST_SKIP() << "set QUORVEL_PERFT_DEEP=1 to run depths 5 and 6";
  }
  run(DEFAULT_PERFT_DEPTH + 1, 6);
}

// Every make is checked against the derived fields computed from scratch, and every
// unmake against a copy of the whole board taken before the make.
bool check_make_unmake(board& b, int depth) {
  if (depth == 0) return true;
  move_list list;
  list_pseudo(list, b);
  move_list legal;
  list_legal(legal, b);
  for (int i = 0; i < list.count; i++) {
    static board before[8];
    board& saved = before[depth];
    board_clone(saved, b);
    undo_state undo;
    int move = list.moves[i];
    make_move(b, move, undo);
    if (!board_consistent(b)) {
      ADD_FAILURE() << "derived fields differ after move " << move;
      return false;
    }
    bool ok = !list_contains(legal, move) || check_make_unmake(b, depth - 1);
    unmake_move(b, move, undo);
    if (memcmp(&b, &saved, sizeof(board) - sizeof b.key_history) != 0 ||
        memcmp(b.key_history, saved.key_history, sizeof(uint64_t) * b.history_len) != 0) {
      expect_same_board(b, saved);
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

TEST_F(PerftTreeTest, MakeUnmakeRestoresEveryField) {
  for (const std::string& fen : tree_roots()) {
    board_from_fen(b, fen.c_str());
    EXPECT_TRUE(check_make_unmake(b, 3)) << fen;
  }
}

TEST_F(PerftTreeTest, Chess960MakeUnmakeRestoresEveryField) {
  for (const std::string& fen : chess960_tree_roots()) {
    board_from_fen(b, fen.c_str(), true);
    EXPECT_TRUE(check_make_unmake(b, 3)) << fen;
  }
}

}  // namespace
