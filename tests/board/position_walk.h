// Test helper for the differential tests: every position of the legal move tree two
// plies deep from each benchmark position and each tree root, middle games and
// endings with checks, pins, promotions and en passant among them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/tree_walk.h"
#include "tools/bench_positions.h"

// Calls visit(b) on each position of the walk; the board is changed only between calls.
template <typename Visit>
void walk_test_positions(Visit&& visit, int depth = 2) {
  std::vector<std::string> fens(bench_positions, bench_positions + BENCH_POSITION_COUNT);
  for (const std::string& fen : tree_roots()) fens.push_back(fen);
  auto b = std::make_unique<board>();
  for (const std::string& fen : fens) {
    board_from_fen(*b, fen.c_str());
    walk_tree(*b, depth, visit);
  }
}
