// Static exchange evaluation.
#include "board/exchange.h"

#include "board/attacks.h"
#include "board/move.h"
#include "board/values.h"

namespace {

// Squares of one side's attackers, most valuable first, least valuable last.
struct attacker_list {
  int count;
  int squares[32];
  int values[32];
};

struct exchange_lists {
  attacker_list side[2];
  int mover;
  int margin;
};

void attackers_insert(attacker_list& list, int square, const board& b) {
  const int value = piece_value[b.piece_at[square]];
  int i = list.count;
  for (; i > 0 && list.values[i - 1] < value; i--) {
    list.squares[i] = list.squares[i - 1];
    list.values[i] = list.values[i - 1];
  }
  list.squares[i] = square;
  list.values[i] = value;
  list.count++;
}

int attackers_pop(attacker_list& list) { return list.count > 0 ? list.squares[--list.count] : 0; }

void attackers_erase(attacker_list& list, int position) {
  for (int i = position + 1; i < list.count; i++) {
    list.squares[i - 1] = list.squares[i];
    list.values[i - 1] = list.values[i];
  }
  list.count--;
}

// The men of the colour other than pawns that attack sq64 square q, from the squares its
// diagonal and straight lines reach over the occupancy (each line's first man included).
inline uint64_t piece_attackers(const board& b, int colour, int q, uint64_t diagonal, uint64_t straight) {
  const uint64_t* men = b.kind_map;
  const uint64_t queens = men[QUEEN_KIND + colour];
  return (diagonal & (men[BISHOP_KIND + colour] | queens)) | (straight & (men[ROOK_KIND + colour] | queens)) |
         (knight_reach_bits[q] & men[KNIGHT_KIND + colour]) | (king_reach_bits[q] & men[KING_KIND + colour]);
}

// Whether a pawn of the colour attacks the target.
inline bool pawn_attacks(const board& b, int target, int colour) {
  const int pawn = pawn_of_colour[colour];
  const int f = pawn_push[colour];
  return b.piece_at[target - f + 1] == pawn || b.piece_at[target - f - 1] == pawn;
}

// `attackers`: piece_attackers of the colour. They join in the order of the piece list
// (found through their list positions), then the pawns.
void attackers_collect(attacker_list& list, const board& b, int target, int colour, uint64_t attackers) {
  uint32_t positions = 0;
  for (; attackers != 0; attackers &= attackers - 1) {
    positions |= 1u << b.list_index[sq64_to_square[__builtin_ctzll(attackers)]];
  }
  for (; positions != 0; positions &= positions - 1) {
    attackers_insert(list, b.piece_squares[colour][__builtin_ctz(positions)], b);
  }
  int pawn = pawn_of_colour[colour];
  int f = pawn_push[colour];
  if (b.piece_at[target - f + 1] == pawn) attackers_insert(list, target - f + 1, b);
  if (b.piece_at[target - f - 1] == pawn) attackers_insert(list, target - f - 1, b);
}

// The slider that attacks the target through the square just vacated joins its side.
void attackers_add_xray(exchange_lists& lists, const board& b, int vacated, int target) {
  int u = delta_ray_step(target - vacated);
  if (u == 0) return;
  int s = vacated - u;
  while (b.piece_at[s] == EMPTY) s -= u;
  int code = b.piece_at[s];
  if (code & step_sliders[u + 17]) attackers_insert(lists.side[(code & 3) - 1], s, b);
}

int exchange_step(exchange_lists& lists, const board& b, int colour, int target, int value) {
  int attacker = attackers_pop(lists.side[colour]);
  if (attacker == 0) return 0;
  attackers_add_xray(lists, b, attacker, target);
  if (value == KING_VALUE) return KING_VALUE;
  int gain = piece_value[b.piece_at[attacker]];
  if (gain == PAWN_VALUE && promotion_rank[target]) {
    value += QUEEN_VALUE - PAWN_VALUE;
    gain = QUEEN_VALUE;
  }
  if (colour == lists.mover) value -= lists.margin;
  value -= exchange_step(lists, b, colour ^ 1, target, gain);
  return value > 0 ? value : 0;
}

}  // namespace

int exchange_value(int move, const board& b, int margin) {
  // Castling takes nothing; the legality test keeps the king off attacked squares.
  if (move_is_castle(move)) return 0;
  int from = move_from(move);
  int to = move_to(move);
  int me = (b.piece_at[from] & 3) - 1;
  int opp = me ^ 1;
  int kind = move_kind(move);
  // A move that takes nothing is worth nothing at a margin of 0 or more: undefended, its
  // gain (0) stands; defended, it gains no more than the margin (see below). Quiet moves
  // (pawn pushes of passed pawns, quiet checks) are so valued without any list.
  if (margin >= 0 && kind == MOVE_NORMAL && b.piece_at[to] == EMPTY) return 0;
  int value = kind == MOVE_PROMOTION ? piece_value[move_promotion_piece(move)] : piece_value[b.piece_at[from]];
  exchange_lists lists;
  lists.side[0].count = lists.side[1].count = 0;
  attackers_add_xray(lists, b, from, to);
  int gain = piece_value[b.piece_at[to]];
  if (kind == MOVE_PROMOTION) gain += piece_value[move_promotion_piece(move)] - PAWN_VALUE;
  if (kind == MOVE_EN_PASSANT) {
    gain += PAWN_VALUE;
    attackers_add_xray(lists, b, to ^ 16, to);
  }
  const int q = square_to_sq64[to];
  const uint64_t diagonal = diagonal_reach(b.occupied, q);
  const uint64_t straight = straight_reach(b.occupied, q);
  const uint64_t defenders = piece_attackers(b, opp, q, diagonal, straight);
  // No defender: the gain stands, without building the lists.
  if (lists.side[opp].count == 0 && defenders == 0 && !pawn_attacks(b, to, opp)) return gain;
  attackers_collect(lists.side[opp], b, to, opp, defenders);
  if (gain > value + margin) return gain - value - margin;
  if (gain <= margin) return 0;
  lists.mover = me;
  lists.margin = margin;
  gain -= margin;
  attacker_list& own = lists.side[me];
  attackers_collect(own, b, to, me, piece_attackers(b, me, q, diagonal, straight));
  for (int i = 0; i < own.count; i++) {
    if (own.squares[i] == from) {
      attackers_erase(own, i);
      break;
    }
  }
  return gain - exchange_step(lists, b, opp, to, value);
}
