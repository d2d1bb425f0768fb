// Piece-square tables, built from profiles and scaled by option weights.
#pragma once
#include "board/piece_square.h"

void pst_build();
