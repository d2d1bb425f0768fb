// Counting the legal move tree.
#pragma once
#include <cstdint>

#include "board/board.h"

void perft_run(int depth);
void perft_count(board& b, int depth);
