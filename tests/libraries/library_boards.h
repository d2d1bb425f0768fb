// Positions for the endgame library tests: a FEN read by the engine, and its men as the
// libraries underneath take them.
#pragma once
#include <vector>

#include "board/board.h"
#include "knowledge/probe_men.h"
#include "shell/protocol.h"

struct library_man {
  int colour;
  int kind_class;  // pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5
  int square;      // a1 = 0 ... h8 = 63
};

struct library_position {
  int side;
  int ep_square;  // -1: none
  std::vector<library_man> men;
};

inline void library_tables_init() {
  static bool done = false;
  if (!done) engine_tables_init();
  done = true;
}

inline library_position library_position_of(const board& b) {
  library_position position = {b.side_to_move, b.ep_target != 0 ? men_square64(b.ep_target) : -1, {}};
  for (int square = 0; square < 64; square++) {
    int piece = b.piece_at[sq64_to_square[square]];
    if (piece == EMPTY) continue;
    position.men.push_back({(piece & BLACK_FLAG) != 0 ? BLACK : WHITE, men_class(piece), square});
  }
  return position;
}

inline library_position library_position_of(const char* fen) {
  library_tables_init();
  board b;
  board_from_fen(b, fen);
  return library_position_of(b);
}

// The tablebase library's counters and square lists of a board with at most one man of
// each kind a side.
inline void library_lists(const board& b, int counters[10], int lists[2][16]) {
  for (int square = 0; square < 64; square++) {
    int piece = b.piece_at[sq64_to_square[square]];
    if (piece == EMPTY) continue;
    int colour = (piece & BLACK_FLAG) != 0 ? BLACK : WHITE;
    int kind_class = men_class(piece);
    if (kind_class == MEN_CLASS_KING) {
      lists[colour][15] = square;
    } else {
      lists[colour][3 * kind_class] = square;
      counters[5 * colour + kind_class]++;
    }
  }
}
