// Making and unmaking moves: the out-of-line piece primitives.
#include "board/make_move.h"

void board_remove_piece(board& b, int square, int piece, bool update) {
  make_detail::remove_piece(b, square, piece, update);
}

void board_put_piece(board& b, int square, int piece, int index, bool update) {
  make_detail::put_piece(b, square, piece, index, update);
}

void board_shift_piece(board& b, int from, int to, int piece, bool update) {
  make_detail::shift_piece(b, from, to, piece, update);
}
