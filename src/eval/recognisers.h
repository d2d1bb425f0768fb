// Draws recognised from a few rules, without search.
#pragma once

#include "board/board.h"

bool recognised_draw(const board& b, int thread);
bool kpk_draw(int pawn, int king, int defender, int stm);
bool kbpk_draw(int pawn, int bishop, int defender);
