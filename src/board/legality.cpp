// Whether a move is legal, the legal move list, and mate, stalemate and the draw rules.
#include "board/legality.h"

#include "board/attacks.h"
#include "board/check_info.h"
#include "board/evasions.h"
#include "board/make_move.h"
#include "board/movegen.h"

namespace {

inline bool on_second_rank(int square, int colour) { return square_rank(square) == (colour == WHITE ? 5 : 10); }

// A pawn's non-promoting move onto an empty or enemy-held square.
bool pawn_move_ok(const board& b, int from, int to, int target, int me) {
  if (promotion_rank[to]) return false;
  int f = pawn_push[me];
  int delta = to - from;
  if (target == EMPTY) {
    if (delta == f) return true;
    return delta == 2 * f && on_second_rank(from, me) && b.piece_at[from + f] == EMPTY;
  }
  return delta == f - 1 || delta == f + 1;
}

bool piece_move_ok(const board& b, int from, int to, int piece) {
  return (piece & delta_attack_mask(to - from)) != 0 && ray_is_clear(b, from, to);
}

}  // namespace

bool move_in_pseudo_list(int move, board& b) {
  move_list list;
  list_pseudo(list, b);
  return list_contains(list, move);
}

bool move_pseudo_ok(int move, board& b) {
  if (move_kind(move) != MOVE_NORMAL) return move_in_pseudo_list(move, b);
  int me = b.side_to_move;
  int from = move_from(move);
  int to = move_to(move);
  int piece = b.piece_at[from];
  int target = b.piece_at[to];
  if ((piece & colour_flag(me)) == 0) return false;
  if (target & colour_flag(me)) return false;
  if (piece & PAWN_BITS) return pawn_move_ok(b, from, to, target, me);
  return piece_move_ok(b, from, to, piece);
}

bool quiet_pseudo_ok(int move, board& b) {
  int kind = move_kind(move);
  if (kind == MOVE_CASTLE) return move_in_pseudo_list(move, b);
  if (kind != MOVE_NORMAL) return false;
  int me = b.side_to_move;
  int from = move_from(move);
  int to = move_to(move);
  int piece = b.piece_at[from];
  if ((piece & colour_flag(me)) == 0 || b.piece_at[to] != EMPTY) return false;
  if (piece & PAWN_BITS) return pawn_move_ok(b, from, to, EMPTY, me);
  return piece_move_ok(b, from, to, piece);
}

namespace {

// Chess960 castling can take its rook off the line of an attack on the king's
// destination: it is tried on the board. Rare, so kept out of the callers' loops.
[[gnu::noinline]] bool castle_960_legal(int move, board& b) {
  const int me = b.side_to_move;
  undo_state undo;
  make_move(b, move, undo);
  const bool safe = !square_attacked(b, b.piece_squares[me][0], me ^ 1);
  unmake_move(b, move, undo);
  return safe;
}

inline bool king_move_legal(int move, board& b, int me) {
  if (move_is_castle(move) && b.chess960) return castle_960_legal(move, b);
  return !square_attacked(b, move_to(move), me ^ 1);
}

// Most pieces are on no line with their king at all: that ends the test at once.
inline bool legal_ok(int move, board& b) {
  int me = b.side_to_move;
  int from = move_from(move);
  int to = move_to(move);
  int king = b.piece_squares[me][0];
  if (move_is_en_passant(move)) {
    undo_state undo;
    make_move(b, move, undo);
    bool safe = !square_attacked(b, b.piece_squares[me][0], me ^ 1);
    unmake_move(b, move, undo);
    return safe;
  }
  if (from == king) return king_move_legal(move, b, me);
  int line = delta_ray_step(king - from);
  if (line == 0 || !square_shields_king(b, from, me)) return true;
  return line == delta_ray_step(king - to);
}

}  // namespace

bool move_legal_ok(int move, board& b) { return legal_ok(move, b); }

bool move_legal_pinned(int move, board& b, uint64_t pinned) {
  const int me = b.side_to_move;
  const int from = move_from(move);
  const int king = b.piece_squares[me][0];
  if (move_is_en_passant(move)) return legal_ok(move, b);
  if (from == king) return king_move_legal(move, b, me);
  return ((pinned >> move_from64(move)) & 1) == 0 ||
         delta_ray_step(king - from) == delta_ray_step(king - move_to(move));
}

namespace {

// As list_keep_if with move_legal_ok, with the pinned men found once for all moves.
void keep_legal(move_list& list, board& b) {
  const uint64_t pinned = pinned_men(b);
  int kept = 0;
  for (int i = 0; i < list.count; i++) {
    if (!move_legal_pinned(list.moves[i], b, pinned)) continue;
    list.moves[kept] = list.moves[i];
    list.scores[kept] = list.scores[i];
    kept++;
  }
  list.count = kept;
}

}  // namespace

void list_legal(move_list& list, board& b) {
  attack_state attack;
  if (attack_state_fill(attack, b) > 0) {
    list_legal_evasions(list, b, attack);
    return;
  }
  list_pseudo(list, b);
  keep_legal(list, b);
}

bool board_is_checkmate(board& b) {
  attack_state attack;
  return attack_state_fill(attack, b) > 0 && !has_legal_evasion(b, attack);
}

bool board_is_stalemated(board& b) {
  attack_state attack;
  if (attack_state_fill(attack, b) > 0) return false;
  move_list list;
  list_pseudo(list, b);
  for (int i = 0; i < list.count; i++) {
    if (move_legal_ok(list.moves[i], b)) return false;
  }
  return true;
}

bool board_is_draw_by_rule(board& b) {
  // The clock draws only a position with a move left: a mate stands.
  if (b.fifty_clock >= 100) return !board_is_checkmate(b);
  int in_the_past = 0;
  for (int k = 4; k <= b.fifty_clock && k <= b.history_len; k += 2) {
    const int index = b.history_len - k;
    if (b.key_history[index] != b.hash_key) continue;
    // Back to a position of the searched line: the side that could avoid it did not.
    if (index >= b.history_root) return true;
    // The game's past: drawn at the third occurrence, when the position stood twice.
    if (++in_the_past == 2) return true;
  }
  return false;
}
