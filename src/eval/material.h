// Material signatures: the per-thread cache of everything the piece counts decide.
#pragma once
#include <cstdint>

#include "board/board.h"

struct material_entry {
  uint32_t key_check;
  uint8_t endgame_code;
  uint8_t flags;
  uint8_t cflags[2];
  uint8_t mul[2];
  int16_t phase;
  int16_t opening;
  int16_t endgame;
};

void material_table_init();
void material_table_clear();
void material_set_weight(int value);
void material_set_piece_weight(int value, int which);
void material_lookup(material_entry& entry, const board& b, int thread);
void material_compute(material_entry& entry, const board& b);
