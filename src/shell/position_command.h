// The "position" command: sets a board from a start position or a FEN and plays the
// listed moves that are legal.
#pragma once

#include "board/board.h"

// Longest part of a rejected move word that is reported back.
constexpr int REJECTED_WORD_SIZE = 64;

// Sets the board from a "position" line (which it cuts up). The move list ends at the
// first word that is not a legal move in the position reached: that word is copied
// (cut to size - 1 characters) into rejected and false is returned; the board keeps
// the position before it. A bad FEN is fatal.
bool position_apply(board& b, char* line, char* rejected, int size);
