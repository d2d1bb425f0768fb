// Attack tables indexed by square difference and the attack, check and pin tests.
#pragma once

#include "board/board.h"
#include "board/sliders.h"

struct attack_state {
  int checker_count;
  int checker_square[3];
  int checker_step[3];
};

// Indexed by square difference + 119.
extern int ray_step[239];
extern int attack_step[239];
extern int attack_mask[239];
// Indexed by unit step + 17.
extern int step_sliders[35];
extern int approach_kind[256];
extern int approach_count[4][256];
extern int approach_moves[4][256][4];
// Per sq64 king square, approach kind (knight, bishop, rook, queen) and sq64 start
// square: the destinations of the displacements of approach_moves that lie on the board.
extern uint64_t approach_targets[64][4][64];

// The eight line steps in order -17, -16, -15, -1, 1, 15, 16, 17, and for each step and
// sq64 square the squares beyond it along that line (sq64 bits, the square excluded).
constexpr int line_index(int step) { return step < 0 ? (step == -1 ? 3 : step + 17) : (step == 1 ? 4 : step - 10); }
extern uint64_t line_beyond[8][64];

// The first man (sq64) along the step's line from sq64 square q, -1 when none.
template <int STEP>
inline int line_first_man(uint64_t occupied, int q) {
  const uint64_t hits = line_beyond[line_index(STEP)][q] & occupied;
  if (hits == 0) return -1;
  return STEP > 0 ? __builtin_ctzll(hits) : 63 - __builtin_clzll(hits);
}

// The squares a slider on sq64 square q reaches along the step's line over the given
// occupancy: the empty squares up to the first man, and that man. No branch: a bit at
// the far end of the board stands in for the first man when the line is empty, and
// nothing lies beyond it.
template <int STEP>
inline uint64_t line_reach(uint64_t occupied, int q) {
  const uint64_t* beyond = line_beyond[line_index(STEP)];
  const uint64_t hits = beyond[q] & occupied;
  const int first = STEP > 0 ? __builtin_ctzll(hits | (uint64_t{1} << 63))
                             : 63 - __builtin_clzll(hits | 1);
  return beyond[q] ^ beyond[first];
}

// The squares a knight or a king on each sq64 square reaches, as sq64 bits.
extern uint64_t knight_reach_bits[64];
extern uint64_t king_reach_bits[64];

// The squares (sq64 bits) from which a man can reach sq64 square q over the occupancy:
// the first man on each of the eight lines from q, and every knight's step away. A man
// on one of them attacks q exactly when its kind moves along that line or step (the
// attack masks); a man anywhere else does not.
inline uint64_t attack_sources(uint64_t occupied, int q) {
  return (queen_reach(occupied, q) & occupied) | knight_reach_bits[q];
}

// The men of a colour other than its pawns (which the piece lists do not hold), as sq64 bits.
inline uint64_t piece_men(const board& b, int colour) { return b.colour_map[colour] & ~b.pawn_map[colour]; }

inline int delta_ray_step(int delta) { return ray_step[delta + 119]; }
inline int delta_attack_step(int delta) { return attack_step[delta + 119]; }
inline int delta_attack_mask(int delta) { return attack_mask[delta + 119]; }

void attack_tables_init();
int attack_state_fill(attack_state& attack, const board& b);
bool square_attacked(const board& b, int square, int colour);
bool square_shields_king(const board& b, int square, int colour);
bool ray_is_clear(const board& b, int from, int to);
bool path_crosses(const board& b, int from, int to, int piece, int square);
bool attacks_through(const board& b, int from, int vacated, int to, int piece, int colour);
bool piece_approaches_king(const board& b, int piece, int from, int king);
