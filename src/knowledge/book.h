// The opening book in the 16-byte opening-book format.
#pragma once
#include <cstdint>

#include "board/board.h"

struct book_entry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
  uint16_t learn[2];
};

void book_reset();
void book_open(const char* path);
// Entries of the open book (0 when none is open).
int book_entries();
int book_pick_move(board& b);
book_entry read_entry(int index);
int book_find_first(uint64_t key);
