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
// Opens the book; a missing file is said with one line, a file that is not a book
// (unreadable, or of a size that is not a whole number of entries) with one error line,
// and the engine plays without it. A read that fails later closes it the same way.
void book_open(const char* path);
// Entries of the open book (0 when none is open).
int book_entries();
int book_pick_move(board& b);
// Whether the open book holds the move for the position, with a weight above 0 (one
// book_pick_move may choose).
bool book_has_move(const board& b, int move);
// The entry at the index; all zero when no book is open or it could not be read.
book_entry read_entry(int index);
int book_find_first(uint64_t key);
