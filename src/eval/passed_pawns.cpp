// Passed pawns and pawn threats, both weighted by the pawn-activity weight.
#include <cstdint>

#include "board/attacks.h"
#include "board/exchange.h"
#include "board/move.h"
#include "board/squares.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "eval/terms.h"

namespace {

struct side_sums {
  int opening;
  int endgame;
};

// The square of the pawn's file on the colour's last rank.
inline int queening_square(int square, int colour) {
  return square_make(square_file(square), colour == WHITE ? 11 : 4);
}

// The value of the enemy men on the squares, each counted twice when it shields its king.
int threatened_value(const board& b, int o, uint64_t squares) {
  int sum = 0;
  for (; squares != 0; squares &= squares - 1) {
    const int t = sq64_to_square[__builtin_ctzll(squares)];
    // A man counts for its value less 50, and the full reduced value is added again when it
    // shields its king.
    const int value = piece_value[b.piece_at[t]] - 50;
    sum += value;
    if (square_shields_king(b, t, o)) sum += value;
  }
  return sum;
}

// Value of enemy men attacked by me's pawns, doubled for a man pinned to its king; a man
// attacked by two pawns counts for each.
int threat_sum(const board& b, int me) {
  const int o = me ^ 1;
  const uint64_t pawns = b.pawn_map[me];
  const uint64_t enemy = b.colour_map[o];
  return threatened_value(b, o, pawn_captures_west(pawns, me) & enemy) +
         threatened_value(b, o, pawn_captures_east(pawns, me) & enemy);
}

void passed_pawn(const board& b, int me, int file, side_sums& s) {
  const int o = me ^ 1;
  // Only the front pawn of the file is scored. The rank is relative to its side, so a Black pawn
  // needs the flip below: rank 10 on file 4 is 0xA4, which becomes 0x54.
  const int r = highest_rank[b.pawn_rank_bits[me][file]];
  int square = (r << 4) | file;
  if (me == BLACK) square ^= 0xF0;
  const int front = square + pawn_push[me];

  s.opening += advance_value(10, 70, r);
  int bonus = 120;
  // The race and escort tests run only when the opponent's piece count is at most one. If they
  // fail, the smaller bonus for a free advance is still tried.
  if (b.piece_count[o] <= 1 &&
      (pawn_unstoppable(b, square, me) || king_escorts_pawn(b, square, me))) {
    bonus += 800;
  } else if (pawn_free_to_advance(b, square, me)) {
    bonus += 60;
  }
  // Distances are taken to the square in front of the pawn, and the enemy king's weighs four times
  // as much. Own king 2 away and enemy king 5 away give 120 - 10 + 100 = 210.
  bonus -= 5 * square_distance(front, b.piece_squares[me][0]);
  bonus += 20 * square_distance(front, b.piece_squares[o][0]);
  s.endgame += 20;
  // Scaled by rank: a bonus of 210 adds 21 on rank 7 but nothing on ranks 5 and 6, where
  // advance_scale is 0.
  if (bonus > 0) s.endgame += advance_value(0, bonus, r);
}

}  // namespace

bool pawn_free_to_advance(const board& b, int square, int colour) {
  const int front = square + pawn_push[colour];
  if (b.piece_at[front] != EMPTY) return false;
  const int move = move_make(square_to_sq64[square], square_to_sq64[front]);
  // An empty square is not enough; the exchange value of the push must also be zero or more.
  return exchange_value(move, b, 0) >= 0;
}

bool king_escorts_pawn(const board& b, int square, int colour) {
  const int king = b.piece_squares[colour][0];
  const int f = square_file(square);
  // On an edge file, a king on the pawn's own file does not count as an escort.
  if (square_file(king) == f && (f == 4 || f == 11)) return false;
  return square_distance(king, queening_square(square, colour)) <= 1 &&
         square_distance(king, square) <= 1;
}

bool pawn_unstoppable(const board& b, int square, int colour) {
  const int f = square_file(square);
  const int r = relative_rank(square, colour);
  for (const int* p = b.piece_squares[colour]; *p != 0; p++) {
    // A piece of the pawn's own side further up the file, its king included, rules out a clear
    // run.
    if (square_file(*p) == f && relative_rank(*p, colour) > r) return false;
  }
  int from = square;
  // The double step takes two ranks in one move, so a pawn on rank 5 is counted as if it stood on
  // rank 6.
  if (r == 5) from += pawn_push[colour];
  const int q = queening_square(square, colour);
  int d = square_distance(from, q);
  // The other side moves first and gains a tempo. A pawn on rank 8 needs 3 moves, so the enemy
  // king must be at least 4 from the queening square, or 5 when it has the move.
  if (b.side_to_move != colour) d++;
  return d < square_distance(q, b.piece_squares[colour ^ 1][0]);
}

void eval_passed_pawns(const board& b, const pawn_entry& pawn_info, int& opening,
                       int& endgame) {
  side_sums s[2] = {{0, 0}, {0, 0}};
  for (int me = 0; me < 2; me++) {
    const int threats = threat_sum(b, me) / 10;
    s[me].opening += threats;
    s[me].endgame += threats;
    // passed_bits has one bit per file, bit 0 being file 4. lowest_rank turns the lowest bit into
    // a coordinate for files as well as ranks: bits 0 and 5 give files 4 and 9.
    for (int bits = pawn_info.passed_bits[me]; bits != 0; bits &= bits - 1) {
      passed_pawn(b, me, lowest_rank[bits], s[me]);
    }
  }
  // Adds to the caller's totals, White minus Black, instead of replacing them.
  opening += (s[WHITE].opening - s[BLACK].opening) * pawn_activity_weight / 256;
  endgame += (s[WHITE].endgame - s[BLACK].endgame) * pawn_activity_weight / 256;
}
