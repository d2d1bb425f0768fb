// Piece activity: mobility, attacks on unguarded enemy men, rooks on open
// files and major pieces on the seventh rank.
#include "board/attacks.h"
#include "board/sliders.h"
#include "board/squares.h"
#include "eval/evaluate.h"
#include "eval/terms.h"

int mobility_target[2][256];

namespace {

struct side_sums {
  int opening;
  int endgame;
};

// Squares reached and value of enemy men hit on squares no enemy pawn guards.
struct reach {
  int mob;
  int att;
};

// The occupancy seen from one side: its own men, the enemy's, and its bishops and
// queens (diagonal) and rooks and queens (straight), which its sliders see through.
struct side_view {
  const int* target;
  uint64_t own;
  uint64_t enemy;
  uint64_t empty;
  uint64_t safe;
  uint64_t diagonal;
  uint64_t straight;
};

// The value of the enemy men on the squares, each by its mobility target.
inline int men_value(const board& b, const int* target, uint64_t squares) {
  int sum = 0;
  for (; squares != 0; squares &= squares - 1) {
    sum += target[b.piece_at[sq64_to_square[__builtin_ctzll(squares)]]];
  }
  return sum;
}

// A knight counts each safe square that is empty or holds an enemy man, and the
// value of the enemy men among them.
inline void knight_reach(const board& b, const side_view& v, int q, reach& r) {
  const uint64_t squares = knight_reach_bits[q] & ~v.own & v.safe;
  r.mob += __builtin_popcountll(squares);
  r.att += men_value(b, v.target, squares & v.enemy);
}

// A slider counts, line by line, the safe empty squares up to the first man, and an
// enemy first man (safe or not), attacked when safe. With `through`, own men of that
// set are looked through, and the empty squares beyond them count as well (an enemy
// man behind them does not).
template <uint64_t (*REACH)(uint64_t, int)>
inline void slider_reach(const board& b, const side_view& v, int q, uint64_t through, reach& r) {
  const uint64_t direct = REACH(~v.empty, q);
  uint64_t seen = direct;
  if ((direct & through) != 0) seen = REACH(~v.empty & ~through, q);
  const uint64_t hit = direct & v.enemy;
  r.mob += __builtin_popcountll(seen & v.empty & v.safe) + __builtin_popcountll(hit);
  r.att += men_value(b, v.target, hit & v.safe);
}

void rook_files(const board& b, const material_entry& mat_info, int me, int square,
                side_sums& s) {
  const int o = me ^ 1;
  const int f = square_file(square);
  s.opening -= 10;
  s.endgame -= 10;
  if (b.pawn_rank_bits[me][f] != 0) return;
  s.opening += 10;
  s.endgame += 10;
  if (b.pawn_rank_bits[o][f] == 0) {
    s.opening += 10;
    s.endgame += 10;
  }
  if (mat_info.cflags[me] & 8) {
    int d = f - square_file(b.piece_squares[o][0]);
    if (d < 0) d = -d;
    if (d <= 1) s.opening += 10;
    if (d == 0) s.opening += 10;
  }
}

bool on_seventh(const board& b, const pawn_entry& pawn_info, int me, int square) {
  const int o = me ^ 1;
  if (relative_rank(square, me) != 10) return false;
  return (pawn_info.flags[o] & 1) || relative_rank(b.piece_squares[o][0], me) == 11;
}

side_sums side_activity(const board& b, const material_entry& mat_info,
                        const pawn_entry& pawn_info, int me, uint64_t guarded) {
  side_sums s = {0, 0};
  const uint64_t* men = b.kind_map;
  side_view v;
  v.own = b.colour_map[me];
  v.enemy = b.colour_map[me ^ 1];
  v.empty = ~b.occupied;
  v.safe = ~guarded;
  v.diagonal = men[BISHOP_KIND + me] | men[QUEEN_KIND + me];
  v.straight = men[ROOK_KIND + me] | men[QUEEN_KIND + me];
  v.target = mobility_target[me];
  for (uint64_t bits = men[KNIGHT_KIND + me]; bits != 0; bits &= bits - 1) {
    reach r = {0, 0};
    knight_reach(b, v, __builtin_ctzll(bits), r);
    s.opening += 4 * r.mob - 12 + r.att - 2;
    s.endgame += 4 * r.mob - 12 + 2 * r.att - 2;
  }
  for (uint64_t bits = men[BISHOP_KIND + me]; bits != 0; bits &= bits - 1) {
    reach r = {0, 0};
    slider_reach<diagonal_reach>(b, v, __builtin_ctzll(bits), v.diagonal, r);
    s.opening += 5 * (r.mob - 4) + r.att - 2;
    s.endgame += 5 * (r.mob - 4) + 2 * r.att - 2;
  }
  for (uint64_t bits = men[ROOK_KIND + me]; bits != 0; bits &= bits - 1) {
    const int q = __builtin_ctzll(bits);
    const int square = sq64_to_square[q];
    reach r = {0, 0};
    slider_reach<straight_reach>(b, v, q, v.straight, r);
    s.opening += 2 * r.mob - 10 + r.att - 2;
    s.endgame += 4 * r.mob - 20 + 2 * r.att - 2;
    rook_files(b, mat_info, me, square, s);
    if (on_seventh(b, pawn_info, me, square)) {
      s.opening += 20;
      s.endgame += 40;
    }
  }
  for (uint64_t bits = men[QUEEN_KIND + me]; bits != 0; bits &= bits - 1) {
    const int q = __builtin_ctzll(bits);
    reach r = {0, 0};
    slider_reach<queen_reach>(b, v, q, 0, r);
    s.opening += r.mob - 9 + r.att / 2 - 2;
    s.endgame += 2 * r.mob - 18 + r.att - 2;
    if (on_seventh(b, pawn_info, me, sq64_to_square[q])) {
      s.opening += 10;
      s.endgame += 20;
    }
  }
  return s;
}

}  // namespace

void mobility_targets_init() {
  for (int c = 0; c < 2; c++) {
    int* t = mobility_target[c];
    for (int code = 0; code < 256; code++) t[code] = 0;
    const int enemy = colour_flag(c ^ 1);
    t[EMPTY] = 1;
    t[pawn_of_colour[c ^ 1]] = 2;
    t[KNIGHT_BIT | enemy] = 5;
    t[BISHOP_BIT | enemy] = 5;
    t[ROOK_BIT | enemy] = 10;
    t[QUEEN_BITS | enemy] = 20;
    t[KING_BIT | enemy] = 40;
  }
}

void eval_piece_activity(const board& b, const material_entry& mat_info,
                         const pawn_entry& pawn_info, const uint64_t pawn_attacks[2],
                         int& opening, int& endgame) {
  const side_sums white = side_activity(b, mat_info, pawn_info, WHITE, pawn_attacks[BLACK]);
  const side_sums black = side_activity(b, mat_info, pawn_info, BLACK, pawn_attacks[WHITE]);
  opening += ((white.opening - black.opening) * activity_weight) >> 8;
  endgame += ((white.endgame - black.endgame) * activity_weight) >> 8;
}
