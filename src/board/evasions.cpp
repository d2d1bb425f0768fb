// Generating check evasions and quiet checking moves.
#include "board/evasions.h"

#include "board/make_move.h"
#include "board/movegen.h"

namespace {

// Adds one evasion, or in stop-at-first mode reports that one exists.
struct evasion_sink {
  move_list& list;
  bool stop_at_first;
  bool found;
  // Answers true to make the callers stop. In stop-at-first mode nothing is written to the list;
  // in list mode the answer is always false, so generation runs to its end.
  bool add(int from, int to, int kind = MOVE_NORMAL) {
    if (stop_at_first) return found = true;
    list.moves[list.count++] = static_cast<uint16_t>(move_make(square_to_sq64[from], square_to_sq64[to]) | kind);
    return false;
  }
  bool add_pawn(int from, int to) {
    if (stop_at_first) return found = true;
    push_pawn_move(list, from, to);
    return false;
  }
};

// A pinned man is left out whatever its direction: the pin line meets the checker's line only at
// the king, so no move along the pin can capture the checker or block it.
inline bool pinned(const board& b, int square, int colour, bool legal_only) {
  return legal_only && square_shields_king(b, square, colour);
}

// The capture clears two squares at once, which the test for a single shielding man cannot see:
// with king, both pawns and an enemy rook on one rank, neither pawn shields alone. So the move is
// played, tested and taken back.
bool en_passant_keeps_king_safe(board& b, int move) {
  undo_state undo;
  int me = b.side_to_move;
  make_move(b, move, undo);
  bool safe = !square_attacked(b, b.piece_squares[me][0], me ^ 1);
  unmake_move(b, move, undo);
  return safe;
}

bool push_pawn_captures_on(evasion_sink& out, board& b, int target, bool legal_only) {
  int me = b.side_to_move;
  int pawn = pawn_of_colour[me];
  int f = pawn_push[me];
  for (int side = 1; side >= -1; side -= 2) {
    int from = target - f + side;
    if (b.piece_at[from] == pawn && !pinned(b, from, me, legal_only) && out.add_pawn(from, target)) return true;
  }
  int ep = b.ep_target;
  // XOR 16 flips the lowest rank bit, turning the en passant square into that of the pawn that
  // passed it: rank 9 becomes 8, and 6 becomes 7. The capture is tried only when that pawn is the
  // checker.
  if (ep == 0 || target != (ep ^ 16)) return false;
  for (int side = 1; side >= -1; side -= 2) {
    int from = ep - f + side;
    if (b.piece_at[from] != pawn) continue;
    int move = move_make(square_to_sq64[from], square_to_sq64[ep]) | MOVE_EN_PASSANT;
    if (legal_only && !en_passant_keeps_king_safe(b, move)) continue;
    if (out.add(from, ep, MOVE_EN_PASSANT)) return true;
  }
  return false;
}

bool push_pawn_blocks_on(evasion_sink& out, const board& b, int target, bool legal_only) {
  int me = b.side_to_move;
  int pawn = pawn_of_colour[me];
  int f = pawn_push[me];
  int behind = target - f;
  if (b.piece_at[behind] == pawn) {
    if (pinned(b, behind, me, legal_only)) return false;
    return out.add_pawn(behind, target);
  }
  // Two steps back from this rank is the pawn's second rank (7 - 2 = 5 for White, 8 + 2 = 10 for
  // Black), so its start square needs no test of its own.
  int fourth_rank = me == WHITE ? 7 : 8;
  if (b.piece_at[behind] == EMPTY && square_rank(target) == fourth_rank && b.piece_at[behind - f] == pawn &&
      !pinned(b, behind - f, me, legal_only)) {
    return out.add(behind - f, target);
  }
  return false;
}

bool push_piece_moves_on(evasion_sink& out, const board& b, int target, bool legal_only) {
  int me = b.side_to_move;
  for (const int* p = b.piece_squares[me] + 1; *p != 0; p++) {
    int from = *p;
    if ((b.piece_at[from] & delta_attack_mask(target - from)) == 0) continue;
    if (!ray_is_clear(b, from, target) || pinned(b, from, me, legal_only)) continue;
    if (out.add(from, target)) return true;
  }
  return false;
}

}  // namespace

// Expects the side to move to be in check, with attack describing the checkers. King moves come
// first, then captures of a lone checker, then blocks on the squares between. Answers true only in
// stop-at-first mode, when a move exists.
bool push_evasions(move_list& list, board& b, const attack_state& attack, bool legal_only, bool stop_at_first) {
  list.count = 0;
  evasion_sink out{list, stop_at_first, false};
  int me = b.side_to_move;
  int opp = me ^ 1;
  int king = b.piece_squares[me][0];
  int enemy = colour_flag(opp);
  for (const int* step = king_steps; *step != 0; step++) {
    int s = *step;
    // Stepping straight back from a line checker stays in its line, but square_attacked would miss
    // that, as the king still stands on its old square and blocks the line. With the king on e4
    // and a rook on e8 the checker's step is 16, so -16 to e3 is skipped.
    if (s == -attack.checker_step[0] || s == -attack.checker_step[1]) continue;
    int to = king + s;
    int target = b.piece_at[to];
    if (target != EMPTY && (target & enemy) == 0) continue;
    if (legal_only && square_attacked(b, to, opp)) continue;
    if (out.add(king, to)) return true;
  }
  // One move cannot capture or block two checkers, so only the king can answer.
  if (attack.checker_count >= 2) return false;
  int checker = attack.checker_square[0];
  if (push_pawn_captures_on(out, b, checker, legal_only)) return true;
  if (push_piece_moves_on(out, b, checker, legal_only)) return true;
  int u = attack.checker_step[0];
  if (u == 0) return false;
  for (int square = king + u; square != checker; square += u) {
    if (push_pawn_blocks_on(out, b, square, legal_only)) return true;
    if (push_piece_moves_on(out, b, square, legal_only)) return true;
  }
  return false;
}

void list_legal_evasions(move_list& list, board& b, const attack_state& attack) {
  push_evasions(list, b, attack, true, false);
}

void list_evasions(move_list& list, board& b, const attack_state& attack) {
  push_evasions(list, b, attack, false, false);
}

bool has_legal_evasion(board& b, const attack_state& attack) {
  move_list list;
  return push_evasions(list, b, attack, true, true);
}

namespace {

// One per line through the enemy king: only the man nearest to it on a line can be found, so no
// square is recorded twice.
constexpr int MAX_DISCOVERERS = 8;

inline void push_quiet(move_list& list, int from, int to) {
  list.moves[list.count++] = static_cast<uint16_t>(move_make(square_to_sq64[from], square_to_sq64[to]));
}

inline bool on_second_rank(int square, int colour) { return square_rank(square) == (colour == WHITE ? 5 : 10); }
inline bool on_seventh_rank(int square, int colour) { return square_rank(square) == (colour == WHITE ? 10 : 5); }

// Own men that alone stand between an own slider and the enemy king; zero-terminated.
void find_discoverers(const board& b, int enemy_king, int* found) {
  int me = b.side_to_move;
  int own = colour_flag(me);
  int n = 0;
  for (const int* p = b.piece_squares[me] + 1; *p != 0 && n < MAX_DISCOVERERS; p++) {
    int s = *p;
    int code = b.piece_at[s];
    if ((code & QUEEN_BITS) == 0 || (code & delta_attack_mask(enemy_king - s)) == 0) continue;
    int u = delta_ray_step(enemy_king - s);
    int blocker = s + u;
    while (b.piece_at[blocker] == EMPTY) blocker += u;
    if ((b.piece_at[blocker] & own) == 0) continue;
    int next = blocker + u;
    while (b.piece_at[next] == EMPTY) next += u;
    if (next == enemy_king) found[n++] = blocker;
  }
  found[n] = 0;
}

void push_discovered_checks(move_list& list, const board& b, int enemy_king, int from) {
  int me = b.side_to_move;
  int code = b.piece_at[from];
  int line = delta_ray_step(enemy_king - from);
  if (code & PAWN_BITS) {
    int f = pawn_push[me];
    if (on_seventh_rank(from, me) || b.piece_at[from + f] != EMPTY) return;
    // On the king's file a push keeps the line covered. On any other line both the single and the
    // double step leave it, so one test serves both.
    if (delta_ray_step(enemy_king - (from + f)) == line) return;
    push_quiet(list, from, from + f);
    if (on_second_rank(from, me) && b.piece_at[from + 2 * f] == EMPTY) push_quiet(list, from, from + 2 * f);
    return;
  }
  const int* steps = piece_steps[code];
  // No line test is needed: a slider able to move along this line would already be attacking the
  // king.
  if (code & QUEEN_BITS) {
    for (; *steps != 0; steps++) {
      for (int to = from + *steps; b.piece_at[to] == EMPTY; to += *steps) push_quiet(list, from, to);
    }
    return;
  }
  for (; *steps != 0; steps++) {
    int to = from + *steps;
    // The line test matters for the own king, which can be the covering man and step along the
    // line; a knight's move always leaves it.
    if (b.piece_at[to] == EMPTY && delta_ray_step(enemy_king - to) != line) push_quiet(list, from, to);
  }
}

// The squares from which a man reaches the enemy king over today's board, by its lines.
struct king_lines {
  uint64_t diagonal;
  uint64_t straight;
};

// A piece's quiet moves onto squares from which it attacks the enemy king.
void push_direct_checks(move_list& list, const board& b, const king_lines& lines, int enemy_king, int from) {
  const int code = b.piece_at[from];
  const int q = square_to_sq64[from];
  const uint64_t empty = ~b.occupied;
  switch (code & (KNIGHT_BIT | QUEEN_BITS)) {
    case KNIGHT_BIT: {
      // The knight's steps reach their squares in rising order.
      uint64_t targets = knight_reach_bits[q] & empty & knight_reach_bits[square_to_sq64[enemy_king]];
      for (; targets != 0; targets &= targets - 1) push_quiet(list, from, sq64_to_square[__builtin_ctzll(targets)]);
      return;
    }
    case BISHOP_BIT: {
      // The king's lines are taken with the mover still on its old square. That hides no target,
      // since a bishop blocking one of these diagonals would already be giving check.
      const uint64_t targets = diagonal_reach(b.occupied, q) & empty & lines.diagonal;
      if (targets != 0) push_line_targets<-17, -15, 15, 17>(list, q, targets);
      return;
    }
    case ROOK_BIT: {
      const uint64_t targets = straight_reach(b.occupied, q) & empty & lines.straight;
      if (targets != 0) push_line_targets<-16, -1, 1, 16>(list, q, targets);
      return;
    }
    case QUEEN_BITS: {
      const uint64_t targets = queen_reach(b.occupied, q) & empty & (lines.diagonal | lines.straight);
      if (targets != 0) push_line_targets<-17, -16, -15, -1, 1, 15, 16, 17>(list, q, targets);
      return;
    }
    default:
      return;
  }
}

void push_pawn_checks(move_list& list, const board& b, int enemy_king) {
  int me = b.side_to_move;
  int pawn = pawn_of_colour[me];
  int f = pawn_push[me];
  for (int side = 1; side >= -1; side -= 2) {
    // For White with the enemy king on e5 these are f4 and d4, reached from f3 and d3 or by a
    // double step from f2 and d2. The king is one rank further on, so the push never promotes.
    int to = enemy_king - f + side;
    if (b.piece_at[to - f] == pawn && b.piece_at[to] == EMPTY) {
      push_quiet(list, to - f, to);
    } else if (b.piece_at[to - 2 * f] == pawn && on_second_rank(to - 2 * f, me) && b.piece_at[to - f] == EMPTY &&
               b.piece_at[to] == EMPTY) {
      push_quiet(list, to - 2 * f, to);
    }
  }
}

void push_castle_checks(move_list& list, board& b, int enemy_king) {
  move_list castles;
  castles.count = 0;
  push_castles(castles, b);
  int me = b.side_to_move;
  for (int i = 0; i < castles.count; i++) {
    int move = castles.moves[i];
    undo_state undo;
    make_move(b, move, undo);
    bool check = square_attacked(b, enemy_king, me);
    unmake_move(b, move, undo);
    if (check) list.moves[list.count++] = static_cast<uint16_t>(move);
  }
}

}  // namespace

// Expects the enemy king not to be in check already. Piece and pawn moves are not tested for
// leaving the own king attacked.
void list_quiet_checks(move_list& list, board& b) {
  list.count = 0;
  int me = b.side_to_move;
  int enemy_king = b.piece_squares[me ^ 1][0];
  int discoverers[MAX_DISCOVERERS + 1];
  find_discoverers(b, enemy_king, discoverers);
  for (int* d = discoverers; *d != 0; d++) push_discovered_checks(list, b, enemy_king, *d);
  const int king = square_to_sq64[enemy_king];
  const king_lines lines{diagonal_reach(b.occupied, king), straight_reach(b.occupied, king)};
  for (const int* p = b.piece_squares[me] + 1; *p != 0; p++) {
    bool recorded = false;
    for (int* d = discoverers; *d != 0; d++) recorded = recorded || *d == *p;
    // A discoverer's checking moves, direct ones included, are already listed; going through it
    // again would list some twice.
    if (!recorded) push_direct_checks(list, b, lines, enemy_king, *p);
  }
  // Pawns need no such filter: one that can push to a checking square stands two or three ranks
  // and one file from the king, on no line with it, so it is no discoverer.
  push_pawn_checks(list, b, enemy_king);
  push_castle_checks(list, b, enemy_king);
}

bool move_gives_check(int move, board& b) {
  int me = b.side_to_move;
  int enemy_king = b.piece_squares[me ^ 1][0];
  if (move_kind(move) != MOVE_NORMAL) {
    undo_state undo;
    make_move(b, move, undo);
    bool check = square_attacked(b, enemy_king, me);
    unmake_move(b, move, undo);
    return check;
  }
  int from = move_from(move);
  int to = move_to(move);
  int piece = b.piece_at[from];
  if ((piece & delta_attack_mask(enemy_king - to)) && ray_is_clear(b, to, enemy_king)) return true;
  // Otherwise the move checks only by uncovering an own slider: the man must be the sole shield
  // and its step to the king must change.
  return square_shields_king(b, from, me ^ 1) && delta_ray_step(enemy_king - from) != delta_ray_step(enemy_king - to);
}
