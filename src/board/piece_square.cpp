// The piece-square table the board keeps summed as men move.
#include "board/piece_square.h"

int16_t piece_square[12][64][2];
