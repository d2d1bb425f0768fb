// Standard algebraic notation (SAN): reading a move of a position and writing one, on
// standard and Chess960 boards alike (castling is O-O and O-O-O on both).
#pragma once

#include <string>

#include "board/board.h"

enum san_problem {
  SAN_OK,
  SAN_UNREADABLE,  // not a move in any notation the reader knows
  SAN_ILLEGAL,     // a move, but no legal move of the position fits it
  SAN_AMBIGUOUS,   // more than one legal move fits it
};

// The legal move of `b` that the text names, or NO_MOVE with the reason in `problem`.
// Reads SAN with or without disambiguation, capture sign, check or mate sign and
// annotation marks (!, ?); promotions as e8=Q or e8Q; castling as O-O, O-O-O or with
// zeros; and, besides SAN, coordinate moves such as e2e4 or e7e8q. The board is left
// as it was.
int san_read(board& b, const std::string& text, san_problem& problem);
// The SAN of a legal move of `b`: the piece letter (none for pawns), the origin's file,
// rank or both when another piece of the same kind can reach the same square, x for a
// capture, the destination, =Q for a promotion, and + or # when it checks or mates.
// The board is left as it was.
std::string san_write(board& b, int move);
// Why a move could not be read, in a few words ("is illegal here", ...).
const char* san_problem_text(san_problem problem);

// The full-move number of the move made `ply` plies after a position whose full-move
// number is `start_number` with `start_side` to move.
int notation_move_number(int start_number, int start_side, int ply);
// The number in front of that move as a game's text writes it: "12. " before White's
// move, "12... " before Black's.
std::string notation_move_prefix(int start_number, int start_side, int ply);
