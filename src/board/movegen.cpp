// Pseudo-legal move generation, in a fixed order.
#include "board/movegen.h"

#include "board/attacks.h"

namespace {

// Takes padded squares and packs them as sq64 numbers: origin 12 and destination 28 give 12 * 64 +
// 28 = 796, with the kind and promotion bits set above bit 11. The score slot is not written, so
// scores must be filled in before list_sort reads them. Nothing here checks count against
// MOVE_LIST_SIZE.
inline void push_move(move_list& list, int from, int to, int kind = MOVE_NORMAL) {
  list.moves[list.count++] = static_cast<uint16_t>(move_make(square_to_sq64[from], square_to_sq64[to]) | kind);
}

// Rank coordinates run from 4 to 11, so White's second rank is 5 (E2 = 88, 88 >> 4 = 5) and
// Black's is 10.
inline bool on_second_rank(int square, int colour) { return square_rank(square) == (colour == WHITE ? 5 : 10); }
inline bool on_seventh_rank(int square, int colour) { return square_rank(square) == (colour == WHITE ? 10 : 5); }

// Bishop, rook and queen codes share a bit with QUEEN_BITS (96); knight 17 and king 129 do not.
inline bool is_slider(int code) { return (code & QUEEN_BITS) != 0; }

// The moves of a knight or king onto the given sq64 squares. Its steps, in their order,
// reach the squares in rising order, so the moves come in the order of the steps.
inline void push_leaps(move_list& list, int from, int code, uint64_t targets) {
  const int q = square_to_sq64[from];
  // Any code without the knight bit is taken as a king, so sliders and pawns must not be passed
  // in.
  targets &= (code & KNIGHT_BIT) ? knight_reach_bits[q] : king_reach_bits[q];
  for (; targets != 0; targets &= targets - 1) {
    // The squares are already sq64 here, so the move is packed directly; push_move would convert
    // them a second time.
    list.moves[list.count++] = static_cast<uint16_t>(move_make(q, __builtin_ctzll(targets)));
  }
}

}  // namespace

// The destination alone decides: a pawn reaching a promotion rank yields four moves instead of
// one.
void push_pawn_move(move_list& list, int from, int to) {
  if (promotion_rank[to]) {
    push_promotions(list, from, to);
  } else {
    push_move(list, from, to);
  }
}

// The order is queen, knight, rook, bishop, which differs from the numeric order of the codes in
// bits 12-13.
void push_promotions(move_list& list, int from, int to) {
  push_move(list, from, to, MOVE_PROMOTION | 0x3000);
  push_move(list, from, to, MOVE_PROMOTION | 0x0000);
  push_move(list, from, to, MOVE_PROMOTION | 0x2000);
  push_move(list, from, to, MOVE_PROMOTION | 0x1000);
}

void push_all_moves(move_list& list, const board& b) {
  int me = b.side_to_move;
  int enemy = colour_flag(me ^ 1);
  // The square lists end at 0, which is no board square (A1 is 68). The king is in this list;
  // pawns have their own.
  for (const int* p = b.piece_squares[me]; *p != 0; p++) {
    int from = *p;
    int code = b.piece_at[from];
    const int* steps = piece_steps[code];
    if (!is_slider(code)) {
      push_leaps(list, from, code, ~b.colour_map[me]);
      continue;
    }
    for (; *steps != 0; steps++) {
      int to = from + *steps;
      // The walk stops on the first square that is not empty, so it relies on the padding around
      // the board to end a line.
      for (; b.piece_at[to] == EMPTY; to += *steps) push_move(list, from, to);
      // An EDGE square (16) carries neither colour bit, so running off the board adds no capture.
      if (b.piece_at[to] & enemy) push_move(list, from, to);
    }
  }
  int f = pawn_push[me];
  for (const int* p = b.pawn_squares[me]; *p != 0; p++) {
    int from = *p;
    int to = from + f;
    if (b.piece_at[to - 1] & enemy) push_pawn_move(list, from, to - 1);
    if (b.piece_at[to + 1] & enemy) push_pawn_move(list, from, to + 1);
    if (b.piece_at[to] == EMPTY) {
      push_pawn_move(list, from, to);
      // Nested in the test of the single step, as a pawn cannot jump over a man. A double step
      // never promotes, hence the plain push_move.
      if (on_second_rank(from, me) && b.piece_at[to + f] == EMPTY) push_move(list, from, to + f);
    }
  }
}

// Besides captures this takes in promotions by a plain push, the very moves push_quiets leaves
// out. Together the two give the moves of push_all_moves once each, in another order.
void push_captures(move_list& list, const board& b) {
  int me = b.side_to_move;
  int enemy = colour_flag(me ^ 1);
  for (const int* p = b.piece_squares[me]; *p != 0; p++) {
    int from = *p;
    int code = b.piece_at[from];
    if (!is_slider(code)) {
      push_leaps(list, from, code, b.colour_map[me ^ 1]);
      continue;
    }
    // The enemy men among the first men of its lines: at most one a line, taken in the
    // order of the steps; a slider that reaches none costs no line of its own.
    const int q = square_to_sq64[from];
    switch (code & QUEEN_BITS) {
      case BISHOP_BIT: {
        // The reach includes the first man of either colour; masking with the enemy's map drops
        // empty squares and own blockers.
        const uint64_t targets = diagonal_reach(b.occupied, q) & b.colour_map[me ^ 1];
        if (targets != 0) push_line_targets<-17, -15, 15, 17>(list, q, targets);
        break;
      }
      case ROOK_BIT: {
        const uint64_t targets = straight_reach(b.occupied, q) & b.colour_map[me ^ 1];
        if (targets != 0) push_line_targets<-16, -1, 1, 16>(list, q, targets);
        break;
      }
      default: {
        const uint64_t targets = queen_reach(b.occupied, q) & b.colour_map[me ^ 1];
        if (targets != 0) push_line_targets<-17, -16, -15, -1, 1, 15, 16, 17>(list, q, targets);
        break;
      }
    }
  }
  int f = pawn_push[me];
  for (const int* p = b.pawn_squares[me]; *p != 0; p++) {
    int from = *p;
    int to = from + f;
    if (b.piece_at[to - 1] & enemy) push_pawn_move(list, from, to - 1);
    if (b.piece_at[to + 1] & enemy) push_pawn_move(list, from, to + 1);
    if (on_seventh_rank(from, me) && b.piece_at[to] == EMPTY) push_promotions(list, from, to);
  }
}

void push_quiets(move_list& list, const board& b) {
  int me = b.side_to_move;
  for (const int* p = b.piece_squares[me]; *p != 0; p++) {
    int from = *p;
    int code = b.piece_at[from];
    if (!is_slider(code)) {
      push_leaps(list, from, code, ~b.occupied);
      continue;
    }
    const int q = square_to_sq64[from];
    switch (code & QUEEN_BITS) {
      case BISHOP_BIT:
        // Here the mask removes the blocker at the end of each line and keeps the empty squares
        // before it.
        push_line_targets<-17, -15, 15, 17>(list, q, diagonal_reach(b.occupied, q) & ~b.occupied);
        break;
      case ROOK_BIT:
        push_line_targets<-16, -1, 1, 16>(list, q, straight_reach(b.occupied, q) & ~b.occupied);
        break;
      default:
        push_line_targets<-17, -16, -15, -1, 1, 15, 16, 17>(list, q, queen_reach(b.occupied, q) & ~b.occupied);
        break;
    }
  }
  int f = pawn_push[me];
  for (const int* p = b.pawn_squares[me]; *p != 0; p++) {
    int from = *p;
    int to = from + f;
    // A pawn on the seventh rank is skipped because push_captures lists its promotions; a blocked
    // pawn has neither a single nor a double step.
    if (on_seventh_rank(from, me) || b.piece_at[to] != EMPTY) continue;
    push_move(list, from, to);
    if (on_second_rank(from, me) && b.piece_at[to + f] == EMPTY) push_move(list, from, to + f);
  }
}

void push_en_passant(move_list& list, const board& b) {
  int target = b.ep_target;
  // Zero means no en-passant square; going on would index the board around a square that does not
  // exist.
  if (target == 0) return;
  int me = b.side_to_move;
  int pawn = pawn_of_colour[me];
  int f = pawn_push[me];
  // The capturing pawn stands beside the square one step behind the target. For White with target
  // E6 (152) and a push of 16, that is F5 (137), then D5 (135). Comparing with the exact pawn code
  // also rules out edges and enemy men.
  if (b.piece_at[target - f + 1] == pawn) push_move(list, target - f + 1, target, MOVE_EN_PASSANT);
  if (b.piece_at[target - f - 1] == pawn) push_move(list, target - f - 1, target, MOVE_EN_PASSANT);
}

namespace {

// Castling on a Chess960 board, king side first, coded as the king taking its rook.
// The king's start is not examined (the generator serves positions without check), nor
// its destination: the legality test plays the move, which also sees a rook that shielded it.
void push_castles_960(move_list& list, const board& b) {
  const int me = b.side_to_move;
  const int king = b.piece_squares[me][0];
  // Rights bits 0 and 1 are White's, 2 and 3 Black's, king side first in each pair: for Black,
  // right runs over 2 and 3, testing masks 4 and 8.
  for (int right = 2 * me; right < 2 * me + 2; right++) {
    if ((b.castle_rights & (1 << right)) == 0 || (b.occupied & b.castle_empty[right]) != 0) continue;
    bool safe = true;
    // Visits the squares of the cross mask one by one and stops at the first that the opponent
    // attacks.
    for (uint64_t cross = b.castle_cross[right]; cross != 0 && safe; cross &= cross - 1) {
      safe = !square_attacked(b, sq64_to_square[__builtin_ctzll(cross)], me ^ 1);
    }
    if (safe) push_move(list, king, b.castle_rook[right], MOVE_CASTLE);
  }
}

}  // namespace

// On a standard board the rights bits alone vouch for king and rook being at home. Of the king's
// path only the crossed square, F or D, is tested for attack here.
void push_castles(move_list& list, const board& b) {
  if (b.chess960) {
    push_castles_960(list, b);
    return;
  }
  int me = b.side_to_move;
  int opp = me ^ 1;
  int rights = b.castle_rights;
  if (me == WHITE) {
    if ((rights & 1) && b.piece_at[F1] == EMPTY && b.piece_at[G1] == EMPTY && !square_attacked(b, F1, opp)) {
      push_move(list, E1, G1, MOVE_CASTLE);
    }
    // B1 has to be empty for the rook to pass, but an attack on it does not matter, since the king
    // never crosses it.
    if ((rights & 2) && b.piece_at[D1] == EMPTY && b.piece_at[C1] == EMPTY && b.piece_at[B1] == EMPTY &&
        !square_attacked(b, D1, opp)) {
      push_move(list, E1, C1, MOVE_CASTLE);
    }
  } else {
    if ((rights & 4) && b.piece_at[F8] == EMPTY && b.piece_at[G8] == EMPTY && !square_attacked(b, F8, opp)) {
      push_move(list, E8, G8, MOVE_CASTLE);
    }
    if ((rights & 8) && b.piece_at[D8] == EMPTY && b.piece_at[C8] == EMPTY && b.piece_at[B8] == EMPTY &&
        !square_attacked(b, D8, opp)) {
      push_move(list, E8, C8, MOVE_CASTLE);
    }
  }
}

// Starts the list afresh, whereas the push functions append. The moves may still leave the own
// king attacked.
void list_pseudo(move_list& list, const board& b) {
  list.count = 0;
  push_all_moves(list, b);
  push_en_passant(list, b);
  push_castles(list, b);
}

// With list_quiet this splits the moves of list_pseudo into two sets without overlap: en passant
// belongs here, castling there.
void list_tactical(move_list& list, const board& b) {
  list.count = 0;
  push_captures(list, b);
  push_en_passant(list, b);
}

void list_quiet(move_list& list, const board& b) {
  list.count = 0;
  push_quiets(list, b);
  push_castles(list, b);
}

// The colour comes from the caller and need not be the side to move. Promotions by capture are not
// included.
void list_promotion_pushes(move_list& list, const board& b, int colour) {
  list.count = 0;
  int f = pawn_push[colour];
  for (const int* p = b.pawn_squares[colour]; *p != 0; p++) {
    int from = *p;
    if (!on_seventh_rank(from, colour) || b.piece_at[from + f] != EMPTY) continue;
    if (square_shields_king(b, from, colour)) continue;
    push_promotions(list, from, from + f);
  }
}
