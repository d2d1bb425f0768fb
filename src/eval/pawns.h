// Pawn structure: rank mask tables and the per-thread pawn table.
#pragma once
#include <cstdint>

#include "board/board.h"

extern int rank_bit[16];
extern int ranks_below[16];
extern int ranks_up_to[16];
extern int ranks_above[16];
extern int ranks_from[16];
extern int rank_ahead_1[16];
extern int ranks_ahead_2[16];
extern int rank_behind_1[16];
extern int ranks_behind_2[16];
extern uint8_t lowest_rank[256];
extern uint8_t highest_rank[256];
extern uint8_t rank_count[256];
extern uint8_t ranks_mirrored[256];
extern int advance_scale[16];

// Scores are White minus Black with the weight applied; the arrays are indexed by colour.
struct pawn_entry {
  uint32_t key_check;
  int16_t opening;
  int16_t endgame;
  uint8_t flags[2];
  // One bit per file, bit 0 for file 4.
  uint8_t passed_bits[2];
  // Rank in the high four bits, relative to the side, and file in the low four; 0 when the
  // condition fails.
  uint8_t single_file[2];
};

// Has to run before any pawn is scored, as the scoring reads its tables.
void pawn_masks_init();
void pawn_table_init();
void pawn_table_clear();
void pawn_set_weight(int value);
void pawn_lookup(pawn_entry& entry, const board& b, int thread);
void pawn_compute(pawn_entry& entry, const board& b);
bool pawn_square_safe(const board& b, int colour, int file, int rank);
bool pawn_is_candidate(const board& b, int colour, int file, int rank);
int advance_value(int low, int high, int rank);
