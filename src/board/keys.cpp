// The Zobrist keys of positions, pawn structures and material.
#include "board/keys.h"

#include "ground/util.h"

// Indexed by a set of rights. Keys combine by XOR, so entry old ^ new turns the hash of one set
// straight into that of the other.
uint64_t castle_key_table[16];

uint64_t castle_key(int rights) {
  uint64_t key = 0;
  for (int bit = 0; bit < 4; bit++) {
    if (rights & (1 << bit)) key ^= random_keys[KEY_CASTLE_OFFSET + bit];
  }
  return key;
}

uint64_t material_kind_key(int kind, int count) {
  uint64_t key = 0;
  for (int i = 0; i < count; i++) key ^= material_step_key(kind, i);
  return key;
}

// Must run before make_move meets a position with castling rights.
void castle_keys_init() {
  for (int rights = 0; rights < 16; rights++) castle_key_table[rights] = castle_key(rights);
}

void check_64bit() {
  if ((random_keys[KEY_TURN_OFFSET] >> 32) != 0xF8D626AAULL) fatal_error("broken 64-bit types\n");
}
