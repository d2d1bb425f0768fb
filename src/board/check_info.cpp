// Pins, discovered-check candidates and check squares from the occupancy bitboards.
#include "board/check_info.h"

#include "board/attacks.h"
#include "board/evasions.h"
#include "board/sliders.h"

// Turns questions about checks and pins into bit tests. check_tables_init fills pawn_check_bits
// and between_bits, which check_info_fill and king_blockers read, so it must run before them.
// check_info_fill gathers one position's facts, and move_gives_check_known tests single moves
// against them for as long as the board stays the same.
uint64_t pawn_check_bits[2][64];

namespace {

// The squares strictly between two sq64 squares on one line; none for squares on no line.
uint64_t between_bits[64][64];

uint64_t squares_between(int a, int b) {
  const int step = delta_ray_step(sq64_to_square[b] - sq64_to_square[a]);
  if (step == 0) return 0;
  // With a on a1 and b on d1, b1 to h1 lie beyond a and e1 to h1 beyond b; the XOR leaves b1 to
  // d1, and the mask drops d1.
  const uint64_t* beyond = line_beyond[line_index(step)];
  return (beyond[a] ^ beyond[b]) & ~(uint64_t{1} << b);
}

}  // namespace

void check_tables_init() {
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) between_bits[a][b] = squares_between(a, b);
  }
  for (int colour = 0; colour < 2; colour++) {
    const int pawn = pawn_of_colour[colour];
    for (int q = 0; q < 64; q++) {
      uint64_t bits = 0;
      for (int t = 0; t < 64; t++) {
        if (pawn & delta_attack_mask(sq64_to_square[q] - sq64_to_square[t])) bits |= uint64_t{1} << t;
      }
      pawn_check_bits[colour][q] = bits;
    }
  }
}

uint64_t king_blockers(const board& b, int colour) {
  const int king = square_to_sq64[b.piece_squares[colour][0]];
  const int enemy = colour ^ 1;
  const uint64_t queens = b.kind_map[QUEEN_KIND + enemy];
  // Reach over an empty board (occupancy 0) finds the sliders aimed at the king whatever stands
  // between; the loop then keeps the lines with exactly one man.
  uint64_t snipers = (diagonal_reach(0, king) & (b.kind_map[BISHOP_KIND + enemy] | queens)) |
                     (straight_reach(0, king) & (b.kind_map[ROOK_KIND + enemy] | queens));
  uint64_t blockers = 0;
  for (; snipers != 0; snipers &= snipers - 1) {
    const uint64_t between = between_bits[king][__builtin_ctzll(snipers)] & b.occupied;
    if (between != 0 && (between & (between - 1)) == 0) blockers |= between;
  }
  return blockers;
}

void check_info_fill(check_info& info, const board& b) {
  const int me = b.side_to_move;
  const int king_square = b.piece_squares[me ^ 1][0];
  const int king = square_to_sq64[king_square];
  info.enemy_king = king_square;
  info.discoverers = king_blockers(b, me ^ 1) & b.colour_map[me];
  const uint64_t diagonal = diagonal_reach(b.occupied, king);
  const uint64_t straight = straight_reach(b.occupied, king);
  info.check_squares[PAWN_KIND / 2] = pawn_check_bits[me][king];
  info.check_squares[KNIGHT_KIND / 2] = knight_reach_bits[king];
  info.check_squares[BISHOP_KIND / 2] = diagonal;
  info.check_squares[ROOK_KIND / 2] = straight;
  info.check_squares[QUEEN_KIND / 2] = diagonal | straight;
  info.check_squares[KING_KIND / 2] = king_reach_bits[king];
}

bool move_gives_check_known(int move, board& b, const check_info& info) {
  // Special kinds such as en passant change more than two squares, so they are played out on the
  // board.
  if (move_kind(move) != MOVE_NORMAL) return move_gives_check(move, b);
  const int from = move_from(move);
  const int to64 = move_to64(move);
  const int kind = piece_to_kind[b.piece_at[from]] >> 1;
  if ((info.check_squares[kind] >> to64) & 1) return true;
  if (((info.discoverers >> move_from64(move)) & 1) == 0) return false;
  // A man whose step to the king is unchanged still covers the line.
  return delta_ray_step(info.enemy_king - from) != delta_ray_step(info.enemy_king - move_to(move));
}
