// The piece values and the score scale.
#include "board/values.h"

#include "board/squares.h"

// Fills the piece value table, which piece_values_init must do before anything reads it, and
// classifies and converts scores. Only scores beyond SCORE_MATE_BOUND on either side carry a mate
// distance; the table conversions return the rest unchanged.
int piece_value[256];

void piece_values_init() {
  static const int class_values[6] = {PAWN_VALUE, KNIGHT_VALUE, BISHOP_VALUE,
                                      ROOK_VALUE, QUEEN_VALUE,  KING_VALUE};
  for (int code = 0; code < 256; code++) piece_value[code] = -1;
  piece_value[EMPTY] = 0;
  piece_value[EDGE] = 0;
  // Kinds come in pairs, one per colour, so kinds 2 and 3 both take class_values[1].
  for (int kind = 0; kind < 12; kind++) piece_value[kind_to_piece[kind]] = class_values[kind >> 1];
}

bool score_is_valid(int value) { return value >= -SCORE_MATE && value <= SCORE_MATE; }

bool score_window_is_valid(int low, int high) {
  return score_is_valid(low) && score_is_valid(high) && low < high;
}

bool score_is_mate(int value) { return value < -SCORE_MATE_BOUND || value > SCORE_MATE_BOUND; }

bool score_is_decisive(int value) { return value < -SCORE_DECISIVE || value > SCORE_DECISIVE; }

// Pushes a mate score away from zero by height, which score_from_table undoes: 29990 at height 4
// is stored as 29994.
int score_to_table(int value, int height) {
  if (value < -SCORE_MATE_BOUND) return value - height;
  if (value > SCORE_MATE_BOUND) return value + height;
  return value;
}

int score_from_table(int value, int height) {
  if (value < -SCORE_MATE_BOUND) return value + height;
  if (value > SCORE_MATE_BOUND) return value - height;
  return value;
}

// Halves the distance to SCORE_MATE: 29997 gives (3 + 1) / 2 = 2, and -29998 gives -1.
int score_to_mate_moves(int value) {
  if (value > SCORE_MATE_BOUND) return (SCORE_MATE - value + 1) / 2;
  if (value < -SCORE_MATE_BOUND) return -((SCORE_MATE + value) / 2);
  return 0;
}
