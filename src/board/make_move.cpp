// Making and unmaking moves: the out-of-line piece primitives.
#include "board/make_move.h"

// With update false the hash keys and piece-square sums stay as they are, for a caller that
// restores them itself as unmake_move does.
void board_remove_piece(board& b, int square, int piece, bool update) {
  make_detail::remove_piece(b, square, piece, update);
}

void board_put_piece(board& b, int square, int piece, int index, bool update) {
  make_detail::put_piece(b, square, piece, index, update);
}

void board_shift_piece(board& b, int from, int to, int piece, bool update) {
  make_detail::shift_piece(b, from, to, piece, update);
}

[[gnu::noinline]] void castle_make(board& b, int move, undo_state& undo) {
  const make_detail::castle_squares c = make_detail::castle_squares_of(b, move);
  undo.victim_square = move_to(move);
  undo.victim_piece = EMPTY;
  undo.victim_index = -1;
  make_detail::castle_shift(b, undo.saved_side, c.king_from, c.king_to, c.rook_from, c.rook_to, true);
}

// castle_squares_of needs only the move and the chess960 flag, so it gives the same squares after
// the move; the shift runs with from and to swapped.
[[gnu::noinline]] void castle_unmake(board& b, int move, int colour) {
  const make_detail::castle_squares c = make_detail::castle_squares_of(b, move);
  make_detail::castle_shift(b, colour, c.king_to, c.king_from, c.rook_to, c.rook_from, false);
}

[[gnu::noinline]] void promotion_make(board& b, int move, undo_state& undo) {
  const int from = move_from(move);
  const int to = move_to(move);
  const int me = undo.saved_side;
  // Read before remove_piece resets it to -1; unmake_move puts the pawn back at this index, which
  // restores the list order.
  undo.pawn_index = b.list_index[from];
  make_detail::remove_piece(b, from, pawn_of_colour[me], true);
  const int promoted = move_promotion_piece(move);
  const int* list = b.piece_squares[me];
  int i = b.piece_count[me];
  while (i > 0 && b.piece_at[list[i - 1]] < promoted) i--;
  make_detail::put_piece(b, to, promoted, i, true);
  // Set even without a capture, after make_move cleared it.
  b.capture_square = to;
}
