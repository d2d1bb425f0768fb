// The "position" command: sets a board from a start position or a FEN and plays the
// listed moves that are legal.
#pragma once

#include "board/board.h"

// Longest part of a rejected move word that is reported back.
constexpr int REJECTED_WORD_SIZE = 64;

enum position_outcome {
  POSITION_SET,           // the position and every move
  POSITION_MOVE_REFUSED,  // the position and the moves before the refused one
  POSITION_FEN_REFUSED,   // nothing: the board is as it was
  POSITION_LINE_REFUSED,  // nothing: a word where startpos, fen or moves belongs
};

// Sets the board from a "position" line (which it cuts up). A FEN that does not read,
// or of a position that cannot arise, leaves the board as it was and says why in
// `problem`. The move list ends at the first word that is not a legal move in the
// position reached: that word is copied (cut to size - 1 characters) into rejected;
// the board keeps the position before it. A line that is neither "startpos" nor
// "fen <FEN>", each followed by nothing or by "moves", leaves the board as it was and
// copies the word out of place (empty when the line ends too soon) into rejected.
position_outcome position_apply(board& b, char* line, char* rejected, int size,
                                fen_problem& problem);
