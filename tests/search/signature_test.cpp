// The node signature: the nodes one thread searches over the benchmark positions to
// a fixed depth, each position from empty caches. Any change to move generation,
// ordering, pruning or evaluation that alters the search shows up here; a change
// that is meant to alter the search updates the figure in the same commit, saying why.
#include <cstdint>

#include "board/legality.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/root.h"
#include "search/trans.h"
#include "search_fixture.h"
#include "ground/platform.h"
#include "tools/bench_positions.h"

namespace {

class signature : public search_test {};

// As the search benchmark searches each position: iterations 1 to depth.
int64_t position_nodes(const char* fen, int depth) {
  pawn_table_clear();
  search_reset();
  material_table_clear();
  trans_wipe();
  table_memory_wait();
  board b;
  board_from_fen(b, fen);
  picker_tables_init();
  list_legal(root_list, b);
  board_clone(search_board, b);
  root_prepare(root_list, search_board);
  trans_new_search();
  for (int d = 1; d <= depth; d++) {
    board_clone(search_board, b);
    search_iteration(root_list, search_board, d, d == 1 ? ROOT_FIRST_ITERATION : ROOT_NORMAL);
  }
  return search_total_nodes();
}

TEST_F(signature, BenchPositionsAtDepthFive) {
  int64_t nodes = 0;
  for (const char* fen : bench_positions) nodes += position_nodes(fen, 5);
  // Measured on the engine as it searches today (the same search gives 7,197,880
  // nodes at depth 10 in the search benchmark).
  EXPECT_EQ(nodes, 340263);
}

// The count does not depend on what was searched before.
TEST_F(signature, RepeatedSearchGivesTheSameCount) {
  const int64_t first = position_nodes(bench_positions[3], 4);
  position_nodes(bench_positions[7], 4);
  EXPECT_EQ(position_nodes(bench_positions[3], 4), first);
}

}  // namespace
