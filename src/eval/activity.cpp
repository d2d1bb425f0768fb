// Piece activity: mobility, attacks on unguarded enemy men, rooks on open
// files and major pieces on the seventh rank.
#include "board/attacks.h"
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

inline bool square_safe(int square, uint64_t enemy_pawn_attacks) {
  return ((enemy_pawn_attacks >> square_to_sq64[square]) & 1) == 0;
}

// The steps of the pieces, as template arguments so that every line is unrolled;
// the sums do not depend on the order of the steps.
template <int... STEPS>
inline void knight_reach(const board& b, int me, int from, uint64_t guarded, reach& r) {
  const int* target = mobility_target[me];
  auto step = [&](int t) {
    const int v = target[b.piece_at[t]];
    if (v <= 0 || !square_safe(t, guarded)) return;
    r.mob++;
    if (v >= 2) r.att += v;
  };
  (step(from + STEPS), ...);
}

// One line of a slider, found man by man from the occupancy bits: the empty squares
// up to the first man count when no enemy pawn guards them; an enemy man counts
// (and is attacked when unguarded); `XRAY` lets a bishop see on through own bishops
// and queens and a rook through own rooks and queens, counting the empty squares.
template <int D, int XRAY>
inline void slider_line(const board& b, const int* target, int own, int q, uint64_t safe,
                        reach& r) {
  const uint64_t* beyond = line_beyond[line_index(D)];
  uint64_t ray = beyond[q];
  int m = line_first_man<D>(b.occupied, q);
  if (m < 0) {
    r.mob += __builtin_popcountll(ray & safe);
    return;
  }
  r.mob += __builtin_popcountll((ray ^ beyond[m]) & safe & ~(uint64_t{1} << m));
  const int code = b.piece_at[sq64_to_square[m]];
  const int v = target[code];
  if (v > 0) {
    r.mob++;
    if ((safe >> m) & 1) r.att += v;
    return;
  }
  if (XRAY == 0) return;
  for (int next = code; (next & own) != 0 && (next & XRAY) != 0;) {
    ray = beyond[m];
    m = line_first_man<D>(b.occupied, m);
    if (m < 0) {
      r.mob += __builtin_popcountll(ray & safe);
      return;
    }
    r.mob += __builtin_popcountll((ray ^ beyond[m]) & safe & ~(uint64_t{1} << m));
    next = b.piece_at[sq64_to_square[m]];
  }
}

template <int XRAY, int... STEPS>
inline void slider_reach(const board& b, int me, int from, uint64_t guarded, reach& r) {
  const int* target = mobility_target[me];
  const int own = colour_flag(me);
  const int q = square_to_sq64[from];
  (slider_line<STEPS, XRAY>(b, target, own, q, ~guarded, r), ...);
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
  for (const int* p = b.piece_squares[me] + 1; *p != 0; p++) {
    const int square = *p;
    const int kind = b.piece_at[square] & ~3;
    reach r = {0, 0};
    switch (kind) {
      case KNIGHT_BIT:
        knight_reach<-33, -31, -18, -14, 14, 18, 31, 33>(b, me, square, guarded, r);
        s.opening += 4 * r.mob - 12 + r.att - 2;
        s.endgame += 4 * r.mob - 12 + 2 * r.att - 2;
        break;
      case BISHOP_BIT:
        slider_reach<BISHOP_BIT, -17, -15, 15, 17>(b, me, square, guarded, r);
        s.opening += 5 * (r.mob - 4) + r.att - 2;
        s.endgame += 5 * (r.mob - 4) + 2 * r.att - 2;
        break;
      case ROOK_BIT:
        slider_reach<ROOK_BIT, -16, -1, 1, 16>(b, me, square, guarded, r);
        s.opening += 2 * r.mob - 10 + r.att - 2;
        s.endgame += 4 * r.mob - 20 + 2 * r.att - 2;
        rook_files(b, mat_info, me, square, s);
        if (on_seventh(b, pawn_info, me, square)) {
          s.opening += 20;
          s.endgame += 40;
        }
        break;
      case QUEEN_BITS:
        slider_reach<0, -17, -16, -15, -1, 1, 15, 16, 17>(b, me, square, guarded, r);
        s.opening += r.mob - 9 + r.att / 2 - 2;
        s.endgame += 2 * r.mob - 18 + r.att - 2;
        if (on_seventh(b, pawn_info, me, square)) {
          s.opening += 10;
          s.endgame += 20;
        }
        break;
      default:
        break;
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
