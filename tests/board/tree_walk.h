// Test helpers: the positions of the perft test file and a walk over a legal move tree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "board/make_move.h"

struct perft_case {
  std::string fen;
  std::vector<int64_t> leaves;  // leaves[d - 1]: positions exactly d plies deep
};

inline std::vector<perft_case> perft_cases() {
  std::vector<perft_case> cases;
  FILE* file = fopen(QUORVEL_TEST_DATA "/perft.txt", "r");
  if (file == nullptr) return cases;
  char line[512];
  while (fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '#' || line[0] == '\n') continue;
    std::string text(line);
    size_t bar = text.find(" | ");
    perft_case c{text.substr(0, bar), {}};
    while (bar != std::string::npos) {
      c.leaves.push_back(strtoll(text.c_str() + bar + 3, nullptr, 10));
      bar = text.find(" | ", bar + 3);
    }
    cases.push_back(c);
  }
  fclose(file);
  return cases;
}

// The Chess960 positions of their test file: a FEN with rook-file castling letters,
// then ";D1 n ;D2 n ..." leaf counts by depth.
inline std::vector<perft_case> chess960_perft_cases() {
  std::vector<perft_case> cases;
  FILE* file = fopen(QUORVEL_TEST_DATA "/chess960_perft.txt", "r");
  if (file == nullptr) return cases;
  char line[512];
  while (fgets(line, sizeof line, file) != nullptr) {
    std::string text(line);
    size_t mark = text.find(" ;D");
    if (mark == std::string::npos) continue;
    perft_case c{text.substr(0, mark), {}};
    for (; mark != std::string::npos; mark = text.find(" ;D", mark + 3)) {
      const char* count = strchr(text.c_str() + mark + 3, ' ');
      c.leaves.push_back(strtoll(count, nullptr, 10));
    }
    cases.push_back(c);
  }
  fclose(file);
  return cases;
}

// Calls visit(b) on every position of the legal move tree down to depth, root included.
template <typename Visit>
void walk_tree(board& b, int depth, Visit&& visit) {
  visit(b);
  if (depth == 0) return;
  move_list list;
  list_legal(list, b);
  for (int i = 0; i < list.count; i++) {
    undo_state undo;
    make_move(b, list.moves[i], undo);
    walk_tree(b, depth - 1, visit);
    unmake_move(b, list.moves[i], undo);
  }
}

// The test positions plus a few with checks, pins, promotions and en passant.
inline std::vector<std::string> tree_roots() {
  std::vector<std::string> roots;
  for (const perft_case& c : perft_cases()) roots.push_back(c.fen);
  roots.push_back("r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1");
  roots.push_back("8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1");
  roots.push_back("3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1");
  roots.push_back("8/P1k5/K7/8/8/8/8/8 w - - 0 1");
  roots.push_back("4k3/1P6/8/8/8/8/K7/8 w - - 0 1");
  roots.push_back("8/k1P5/8/1K6/8/8/8/8 w - - 0 1");
  roots.push_back("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1");
  roots.push_back("2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1");
  roots.push_back("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3");
  return roots;
}

// Chess960 roots whose castling moves king and rook over, onto and past each other's
// squares, plus a middlegame with castling on both wings for both colours.
inline std::vector<std::string> chess960_tree_roots() {
  return {
      "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1",  // a rook beside the king's destination
      "rk5r/8/8/8/8/8/8/RK5R w AHah - 0 1",        // the king next to its queen-side rook
      "r5kr/8/8/8/8/8/8/R5KR w AHah - 0 1",        // the king already on its destination
      "2r1kr2/8/8/8/8/8/8/2R1KR2 w CFcf - 0 1",    // both rooks already on theirs
      "r1k3r1/pp2pp1p/8/8/8/8/PP2PP1P/R1K3R1 b GAga - 0 1",
  };
}
