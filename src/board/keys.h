// Zobrist keys of positions, pawn structures and material; the position key
// equals the key of the 16-byte opening-book format.
#pragma once
#include <cstdint>

extern const uint64_t random_keys[781];
extern uint64_t castle_key_table[16];

uint64_t piece_key(int piece, int square);
uint64_t castle_key(int rights);
uint64_t ep_key(int square);
uint64_t turn_key(int side);
uint64_t material_kind_key(int kind, int count);
void castle_keys_init();
void check_64bit();
