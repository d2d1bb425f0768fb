// Making and unmaking moves: the castle masks and the out-of-line piece primitives.
#include "board/make_move.h"

int castle_keep_mask[256];

void castle_masks_init() {
  for (int& mask : castle_keep_mask) mask = 15;
  castle_keep_mask[E1] = 12;
  castle_keep_mask[H1] = 14;
  castle_keep_mask[A1] = 13;
  castle_keep_mask[E8] = 3;
  castle_keep_mask[H8] = 11;
  castle_keep_mask[A8] = 7;
}

void board_remove_piece(board& b, int square, int piece, bool update) {
  make_detail::remove_piece(b, square, piece, update);
}

void board_put_piece(board& b, int square, int piece, int index, bool update) {
  make_detail::put_piece(b, square, piece, index, update);
}

void board_shift_piece(board& b, int from, int to, int piece, bool update) {
  make_detail::shift_piece(b, from, to, piece, update);
}

