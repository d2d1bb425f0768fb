// Boards for the endgame bridge tests, holding just what the bridges read: the
// squares' pieces, the piece and pawn lists, the side to move and en passant.
#pragma once
#include <cstring>
#include <initializer_list>

#include "board/board.h"
#include "board/squares.h"

struct placed_man {
  int piece;
  int square;
};

// Men go into the lists in the order given (the king always first in its list).
inline const board& men_board(std::initializer_list<placed_man> men, int side, int ep_target = 0) {
  static board b;
  memset(&b, 0, sizeof b);
  int pieces[2] = {1, 1};
  int pawns[2] = {0, 0};
  for (const placed_man& man : men) {
    int colour = (man.piece & BLACK_FLAG) != 0 ? BLACK : WHITE;
    b.piece_at[man.square] = man.piece;
    if ((man.piece & KING_BIT) != 0) {
      b.piece_squares[colour][0] = man.square;
    } else if ((man.piece & PAWN_BITS) != 0) {
      b.pawn_squares[colour][pawns[colour]++] = man.square;
    } else {
      b.piece_squares[colour][pieces[colour]++] = man.square;
    }
  }
  for (int colour = WHITE; colour <= BLACK; colour++) {
    b.piece_count[colour] = pieces[colour];
    b.pawn_count[colour] = pawns[colour];
    b.total_men += pieces[colour] + pawns[colour];
  }
  b.side_to_move = side;
  b.ep_target = ep_target;
  return b;
}
