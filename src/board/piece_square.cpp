#include "board/piece_square.h"

int16_t piece_square[12][64][2];
