// Static exchange evaluation of a move on its destination square.
#pragma once

#include "board/board.h"

int exchange_value(int move, const board& b, int margin);
