// Exchange evaluation from the attackers' bitboards against the former evaluation that
// tested every line's first man by the attack tables: equal values for every move
// (captures, quiet moves, promotions, en passant, castling) at every position of a walk,
// with and without a margin.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/exchange.h"
#include "board/move.h"
#include "board/movegen.h"
#include "board/position_walk.h"
#include "board/test_tables.h"
#include "board/values.h"

namespace {

// The former evaluation, as it stood.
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

// `sources`: attack_sources of the target. The attackers join in the order of the
// piece list (found through the list positions of those that attack), then the pawns.
void attackers_collect(attacker_list& list, const board& b, int target, int colour,
                       uint64_t sources) {
  uint32_t positions = 0;
  for (sources &= piece_men(b, colour); sources != 0; sources &= sources - 1) {
    const int s = sq64_to_square[__builtin_ctzll(sources)];
    if ((b.piece_at[s] & delta_attack_mask(target - s)) != 0) positions |= 1u << b.list_index[s];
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

int listed_exchange_value(int move, const board& b, int margin) {
  // Castling takes nothing; the legality test keeps the king off attacked squares.
  if (move_is_castle(move)) return 0;
  int from = move_from(move);
  int to = move_to(move);
  int me = (b.piece_at[from] & 3) - 1;
  int opp = me ^ 1;
  int kind = move_kind(move);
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
  const uint64_t sources = attack_sources(b.occupied, square_to_sq64[to]);
  attackers_collect(lists.side[opp], b, to, opp, sources);
  if (lists.side[opp].count == 0) return gain;
  if (gain > value + margin) return gain - value - margin;
  if (gain <= margin) return 0;
  lists.mover = me;
  lists.margin = margin;
  gain -= margin;
  attacker_list& own = lists.side[me];
  attackers_collect(own, b, to, me, sources);
  for (int i = 0; i < own.count; i++) {
    if (own.squares[i] == from) {
      attackers_erase(own, i);
      break;
    }
  }
  return gain - exchange_step(lists, b, opp, to, value);
}

TEST(ExchangeWalk, SameValuesAsTheFormerEvaluationEverywhere) {
  test_tables_init();
  long moves = 0;
  walk_test_positions([&](board& b) {
    move_list list;
    list_pseudo(list, b);
    for (int i = 0; i < list.count; i++) {
      const int move = list.moves[i];
      for (int margin : {0, 50}) {
        ASSERT_EQ(exchange_value(move, b, margin), listed_exchange_value(move, b, margin))
            << "move " << move << " margin " << margin;
      }
      moves++;
    }
  });
  EXPECT_GT(moves, 100000);
}

}  // namespace
