// Zobrist keys of positions, pawn structures and material; the position key
// equals the key of the 16-byte opening-book format.
#pragma once
#include <cstdint>

#include "board/squares.h"

// Offsets into random_keys: 0..767 piece on square, 768..771 castling rights,
// 772..779 en-passant file, 780 White to move.
constexpr int KEY_CASTLE_OFFSET = 768;
constexpr int KEY_TURN_OFFSET = 780;

extern const uint64_t random_keys[781];
extern uint64_t castle_key_table[16];

// The book format orders kinds black pawn, white pawn, black knight, ...: kind XOR 1.
inline uint64_t piece_key(int piece, int square) {
  return random_keys[64 * (piece_to_kind[piece] ^ 1) + square_to_sq64[square]];
}
// The file coordinate runs 4..11, so 768 + file lands on 772..779.
inline uint64_t ep_key(int square) { return random_keys[KEY_CASTLE_OFFSET + (square & 15)]; }
inline uint64_t turn_key(int side) { return side == WHITE ? random_keys[KEY_TURN_OFFSET] : 0; }
// Key of the i-th man (from 0) of a kind in the material key.
inline uint64_t material_step_key(int kind, int i) { return random_keys[16 * kind + i]; }

uint64_t castle_key(int rights);
uint64_t material_kind_key(int kind, int count);
void castle_keys_init();
void check_64bit();
