// Making and unmaking moves and null moves, with every incremental field.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/keys.h"
#include "board/move.h"
#include "board/piece_square.h"

struct undo_state {
  bool captured;
  int victim_square;
  int victim_piece;
  int victim_index;
  int pawn_index;
  int saved_side;
  int saved_castle_rights;
  int saved_ep_target;
  int saved_fifty_clock;
  int saved_capture_square;
  int saved_last_move;
  int saved_stored_eval;
  int saved_pst_opening;
  int saved_pst_endgame;
  uint64_t saved_hash_key;
  uint64_t saved_pawn_hash_key;
  uint64_t saved_material_hash_key;
};

void board_remove_piece(board& b, int square, int piece, bool update);
void board_put_piece(board& b, int square, int piece, int index, bool update);
void board_shift_piece(board& b, int from, int to, int piece, bool update);
// The king's and the rook's part of a castling move (its victim fields written as
// empty), and taking them back: rare, so kept out of the inlined make and unmake.
void castle_make(board& b, int move, undo_state& undo);
void castle_unmake(board& b, int move, int colour);
// The pawn's part of a promotion: the new piece goes into the list after every piece of
// the mover whose code is equal or higher. Rare too.
void promotion_make(board& b, int move, undo_state& undo);

// Making and unmaking run at every node of every search, so they live here to be
// inlined into their callers.
namespace make_detail {


inline int colour_of(int code) { return (code & 3) - 1; }

// Rank coordinate r counted from the colour's side: r - 4 for White, (r ^ 15) - 4 = 11 - r for Black.
inline int pawn_rank_bit(int colour, int square) { return 1 << ((square_rank(square) ^ (colour * 15)) - 4); }

inline void pawn_toggle(board& b, int colour, int square, int q) {
  b.pawn_rank_bits[colour][square_file(square)] ^= pawn_rank_bit(colour, square);
  b.pawn_map[colour] ^= 1ULL << q;
}

inline void remove_piece(board& b, int s, int code, bool update) {
  int c = colour_of(code);
  int i = b.list_index[s];
  b.piece_at[s] = EMPTY;
  b.list_index[s] = -1;
  bool pawn = (code & PAWN_BITS) != 0;
  int* list = pawn ? b.pawn_squares[c] : b.piece_squares[c];
  int& count = pawn ? b.pawn_count[c] : b.piece_count[c];
  for (int j = i + 1; j < count; j++) {
    list[j - 1] = list[j];
    b.list_index[list[j]] = j - 1;
  }
  list[--count] = 0;
  int q = square_to_sq64[s];
  b.occupied ^= 1ULL << q;
  b.colour_map[c] ^= 1ULL << q;
  if (pawn) pawn_toggle(b, c, s, q);
  int k = piece_to_kind[code];
  b.kind_map[k] ^= 1ULL << q;
  b.total_men--;
  int left = --b.kind_count[k];
  if (update) {
    b.pst_opening -= piece_square[k][q][0];
    b.pst_endgame -= piece_square[k][q][1];
    uint64_t key = piece_key(code, s);
    b.hash_key ^= key;
    if (pawn) b.pawn_hash_key ^= key;
    b.material_hash_key ^= material_step_key(k, left);
  }
}

inline void put_piece(board& b, int s, int code, int i, bool update) {
  int c = colour_of(code);
  b.piece_at[s] = code;
  bool pawn = (code & PAWN_BITS) != 0;
  int* list = pawn ? b.pawn_squares[c] : b.piece_squares[c];
  int& count = pawn ? b.pawn_count[c] : b.piece_count[c];
  list[count + 1] = 0;
  for (int j = count; j > i; j--) {
    list[j] = list[j - 1];
    b.list_index[list[j]] = j;
  }
  count++;
  list[i] = s;
  b.list_index[s] = i;
  int q = square_to_sq64[s];
  b.occupied ^= 1ULL << q;
  b.colour_map[c] ^= 1ULL << q;
  if (pawn) pawn_toggle(b, c, s, q);
  int k = piece_to_kind[code];
  b.kind_map[k] ^= 1ULL << q;
  b.total_men++;
  int before = b.kind_count[k]++;
  if (update) {
    b.pst_opening += piece_square[k][q][0];
    b.pst_endgame += piece_square[k][q][1];
    uint64_t key = piece_key(code, s);
    b.hash_key ^= key;
    if (pawn) b.pawn_hash_key ^= key;
    b.material_hash_key ^= material_step_key(k, before);
  }
}

inline void shift_piece(board& b, int from, int to, int code, bool update) {
  int i = b.list_index[from];
  b.piece_at[from] = EMPTY;
  b.list_index[from] = -1;
  b.piece_at[to] = code;
  b.list_index[to] = i;
  int c = colour_of(code);
  bool pawn = (code & PAWN_BITS) != 0;
  int qf = square_to_sq64[from];
  int qt = square_to_sq64[to];
  b.occupied ^= (1ULL << qf) | (1ULL << qt);
  b.colour_map[c] ^= (1ULL << qf) | (1ULL << qt);
  int k = piece_to_kind[code];
  b.kind_map[k] ^= (1ULL << qf) | (1ULL << qt);
  if (pawn) {
    b.pawn_squares[c][i] = to;
    b.pawn_rank_bits[c][square_file(from)] ^= pawn_rank_bit(c, from);
    b.pawn_rank_bits[c][square_file(to)] ^= pawn_rank_bit(c, to);
    b.pawn_map[c] ^= (1ULL << qf) | (1ULL << qt);
  } else {
    b.piece_squares[c][i] = to;
  }
  if (update) {
    b.pst_opening += piece_square[k][qt][0] - piece_square[k][qf][0];
    b.pst_endgame += piece_square[k][qt][1] - piece_square[k][qf][1];
    uint64_t key = piece_key(code, from) ^ piece_key(code, to);
    b.hash_key ^= key;
    if (pawn) b.pawn_hash_key ^= key;
  }
}

// The castling rights left after `move`: a move from or to the square of a king or a
// castling rook clears the rights that depend on it.
inline int rights_after(const board& b, int move) {
  return b.castle_rights & b.castle_keep[move_from64(move)] & b.castle_keep[move_to64(move)];
}

// The en-passant target a move of `piece` leaves: the square a pawn's double step
// passes over when an enemy pawn stands beside its destination, else 0.
inline int ep_target_after(const board& b, int piece, int from, int to) {
  if ((piece & PAWN_BITS) == 0 || (to - from != 32 && to - from != -32)) return 0;
  const int enemy_pawn = pawn_of_colour[colour_of(piece) ^ 1];
  if (b.piece_at[to - 1] != enemy_pawn && b.piece_at[to + 1] != enemy_pawn) return 0;
  return (from + to) / 2;
}

// The squares of a castling move. Both codings name the king's start as the origin; the
// destination is the king's (g- or c-file) on standard boards and the rook's on
// Chess960 boards, and lies towards the rook either way.
struct castle_squares {
  int king_from;
  int king_to;
  int rook_from;
  int rook_to;
};

inline castle_squares castle_squares_of(const board& b, int move) {
  const int from = move_from(move);
  const int to = move_to(move);
  const int rank = square_rank(from);
  const bool king_side = to > from;
  return {from, square_make(king_side ? 10 : 6, rank),
          b.chess960 ? to : square_make(king_side ? 11 : 4, rank), square_make(king_side ? 9 : 7, rank)};
}

// Moves the castling king and rook from their `from` squares to their `to` squares;
// any of the four may coincide, so both men leave before either arrives.
inline void castle_shift(board& b, int colour, int king_from, int king_to, int rook_from, int rook_to,
                         bool update) {
  const int king = KING_BIT | colour_flag(colour);
  const int rook = ROOK_BIT | colour_flag(colour);
  const int rook_index = b.list_index[rook_from];
  b.piece_at[king_from] = EMPTY;
  b.list_index[king_from] = -1;
  b.piece_at[rook_from] = EMPTY;
  b.list_index[rook_from] = -1;
  b.piece_at[king_to] = king;
  b.list_index[king_to] = 0;
  b.piece_at[rook_to] = rook;
  b.list_index[rook_to] = rook_index;
  b.piece_squares[colour][0] = king_to;
  b.piece_squares[colour][rook_index] = rook_to;
  const uint64_t left = (1ULL << square_to_sq64[king_from]) | (1ULL << square_to_sq64[rook_from]);
  const uint64_t taken = (1ULL << square_to_sq64[king_to]) | (1ULL << square_to_sq64[rook_to]);
  b.occupied = (b.occupied & ~left) | taken;
  b.colour_map[colour] = (b.colour_map[colour] & ~left) | taken;
  const int kk = piece_to_kind[king];
  const int rk = piece_to_kind[rook];
  const int kf = square_to_sq64[king_from], kt = square_to_sq64[king_to];
  const int rf = square_to_sq64[rook_from], rt = square_to_sq64[rook_to];
  b.kind_map[kk] = (b.kind_map[kk] & ~(1ULL << kf)) | (1ULL << kt);
  b.kind_map[rk] = (b.kind_map[rk] & ~(1ULL << rf)) | (1ULL << rt);
  if (update) {
    b.pst_opening += piece_square[kk][kt][0] - piece_square[kk][kf][0] + piece_square[rk][rt][0] -
                     piece_square[rk][rf][0];
    b.pst_endgame += piece_square[kk][kt][1] - piece_square[kk][kf][1] + piece_square[rk][rt][1] -
                     piece_square[rk][rf][1];
    b.hash_key ^= piece_key(king, king_from) ^ piece_key(king, king_to) ^ piece_key(rook, rook_from) ^
                  piece_key(rook, rook_to);
  }
}

}  // namespace make_detail

// Always inlined: where the compiler leaves it a call (as it did in the move counter of a
// profile-guided build), each move pays the call and the undo record through memory.
[[gnu::always_inline]] inline void make_move(board& b, int move, undo_state& undo) {
  undo.captured = false;
  undo.pawn_index = 0;
  undo.saved_side = b.side_to_move;
  undo.saved_castle_rights = b.castle_rights;
  undo.saved_ep_target = b.ep_target;
  undo.saved_fifty_clock = b.fifty_clock;
  undo.saved_capture_square = b.capture_square;
  undo.saved_last_move = b.last_move;
  undo.saved_stored_eval = b.stored_eval;
  undo.saved_pst_opening = b.pst_opening;
  undo.saved_pst_endgame = b.pst_endgame;
  undo.saved_hash_key = b.hash_key;
  undo.saved_pawn_hash_key = b.pawn_hash_key;
  undo.saved_material_hash_key = b.material_hash_key;

  int me = b.side_to_move;
  int from = move_from(move);
  int to = move_to(move);
  int piece = b.piece_at[from];
  bool pawn = (piece & PAWN_BITS) != 0;

  b.key_history[b.history_len++] = b.hash_key;
  b.side_to_move = me ^ 1;
  b.hash_key ^= random_keys[KEY_TURN_OFFSET];
  if (b.castle_rights != 0) {
    int rights = make_detail::rights_after(b, move);
    b.hash_key ^= castle_key_table[b.castle_rights ^ rights];
    b.castle_rights = rights;
  }
  if (b.ep_target != 0) {
    b.hash_key ^= ep_key(b.ep_target);
    b.ep_target = 0;
  }
  if (int ep = make_detail::ep_target_after(b, piece, from, to); ep != 0) {
    b.ep_target = ep;
    b.hash_key ^= ep_key(ep);
  }
  b.fifty_clock = pawn ? 0 : b.fifty_clock + 1;
  b.capture_square = 0;
  b.last_move = move;

  int kind = move_kind(move);
  // Castling takes nothing, though on a Chess960 board its destination is its rook's square.
  if (kind == MOVE_CASTLE) {
    castle_make(b, move, undo);
    return;
  }
  int victim_square = kind == MOVE_EN_PASSANT ? to ^ 16 : to;
  int victim = b.piece_at[victim_square];
  // Written for every move, so that no reader of the record meets an unset field.
  undo.victim_square = victim_square;
  undo.victim_piece = victim;
  undo.victim_index = b.list_index[victim_square];
  if (victim != EMPTY) {
    undo.captured = true;
    make_detail::remove_piece(b, victim_square, victim, true);
    b.fifty_clock = 0;
    b.capture_square = to;
  }
  if (kind == MOVE_PROMOTION) {
    promotion_make(b, move, undo);
  } else {
    make_detail::shift_piece(b, from, to, piece, true);
  }
}

// The position key make_move(b, move) leaves, computed without making the move: the
// search uses it to fetch the child's table cluster before it gets there.
inline uint64_t key_after_move(const board& b, int move) {
  const int from = move_from(move);
  const int to = move_to(move);
  const int piece = b.piece_at[from];
  const int kind = move_kind(move);
  uint64_t key = b.hash_key ^ random_keys[KEY_TURN_OFFSET];
  if (b.castle_rights != 0) key ^= castle_key_table[b.castle_rights ^ make_detail::rights_after(b, move)];
  if (b.ep_target != 0) key ^= ep_key(b.ep_target);
  if (kind == MOVE_CASTLE) {
    const make_detail::castle_squares c = make_detail::castle_squares_of(b, move);
    const int rook = ROOK_BIT | colour_flag(b.side_to_move);
    return key ^ piece_key(piece, c.king_from) ^ piece_key(piece, c.king_to) ^ piece_key(rook, c.rook_from) ^
           piece_key(rook, c.rook_to);
  }
  if (const int ep = make_detail::ep_target_after(b, piece, from, to); ep != 0) key ^= ep_key(ep);
  const int victim_square = kind == MOVE_EN_PASSANT ? to ^ 16 : to;
  const int victim = b.piece_at[victim_square];
  if (victim != EMPTY) key ^= piece_key(victim, victim_square);
  if (kind == MOVE_PROMOTION) return key ^ piece_key(piece, from) ^ piece_key(move_promotion_piece(move), to);
  return key ^ piece_key(piece, from) ^ piece_key(piece, to);
}

// The position key make_null_move(b) leaves.
inline uint64_t key_after_null_move(const board& b) {
  const uint64_t key = b.hash_key ^ random_keys[KEY_TURN_OFFSET];
  return b.ep_target != 0 ? key ^ ep_key(b.ep_target) : key;
}

inline void unmake_move(board& b, int move, const undo_state& undo) {
  int me = undo.saved_side;
  int from = move_from(move);
  int to = move_to(move);
  int kind = move_kind(move);
  if (kind == MOVE_PROMOTION) {
    make_detail::remove_piece(b, to, b.piece_at[to], false);
    make_detail::put_piece(b, from, pawn_of_colour[me], undo.pawn_index, false);
  } else if (kind == MOVE_CASTLE) {
    castle_unmake(b, move, me);
  } else {
    make_detail::shift_piece(b, to, from, b.piece_at[to], false);
  }
  if (undo.captured) make_detail::put_piece(b, undo.victim_square, undo.victim_piece, undo.victim_index, false);
  b.side_to_move = me;
  b.castle_rights = undo.saved_castle_rights;
  b.ep_target = undo.saved_ep_target;
  b.fifty_clock = undo.saved_fifty_clock;
  b.capture_square = undo.saved_capture_square;
  b.last_move = undo.saved_last_move;
  b.stored_eval = undo.saved_stored_eval;
  b.pst_opening = undo.saved_pst_opening;
  b.pst_endgame = undo.saved_pst_endgame;
  b.hash_key = undo.saved_hash_key;
  b.pawn_hash_key = undo.saved_pawn_hash_key;
  b.material_hash_key = undo.saved_material_hash_key;
  b.history_len--;
}

inline void make_null_move(board& b, undo_state& undo) {
  undo.saved_side = b.side_to_move;
  undo.saved_ep_target = b.ep_target;
  undo.saved_fifty_clock = b.fifty_clock;
  undo.saved_capture_square = b.capture_square;
  undo.saved_last_move = b.last_move;
  undo.saved_stored_eval = b.stored_eval;
  undo.saved_hash_key = b.hash_key;
  b.key_history[b.history_len++] = b.hash_key;
  b.side_to_move ^= 1;
  b.hash_key ^= random_keys[KEY_TURN_OFFSET];
  if (b.ep_target != 0) {
    b.hash_key ^= ep_key(b.ep_target);
    b.ep_target = 0;
  }
  b.fifty_clock = 0;
  b.capture_square = 0;
  b.last_move = NULL_MOVE;
}

inline void unmake_null_move(board& b, const undo_state& undo) {
  b.side_to_move = undo.saved_side;
  b.ep_target = undo.saved_ep_target;
  b.fifty_clock = undo.saved_fifty_clock;
  b.capture_square = undo.saved_capture_square;
  b.last_move = undo.saved_last_move;
  b.stored_eval = undo.saved_stored_eval;
  b.hash_key = undo.saved_hash_key;
  b.history_len--;
}
