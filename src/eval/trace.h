// A term-by-term record of one evaluation, for the "debug eval" trace.
#pragma once

#include "board/board.h"

enum eval_term {
  TERM_MATERIAL,
  TERM_PAWN_STRUCTURE,
  TERM_MATING,
  TERM_PIECE_SQUARE,
  TERM_ACTIVITY,
  TERM_KING_SAFETY,
  TERM_PASSED_PAWNS,
  TERM_PATTERNS,
  TERM_PROMOTION,
  TERM_TEMPO,
  TERM_COUNT
};

// Where the evaluation stopped early, if it did.
enum eval_stop { TRACE_STOP_NONE, TRACE_STOP_NO_WINNER, TRACE_STOP_MATING };

struct eval_breakdown {
  // Opening and endgame parts of each term, White's view; computed[t] is false
  // for a term the evaluation skipped.
  bool computed[TERM_COUNT];
  int opening[TERM_COUNT];
  int endgame[TERM_COUNT];
  int endgame_code;
  int phase;
  int table_mul[2];   // draw-scaling factors of the material entry
  int scaled_mul[2];  // after the endgame draw rules
  int final_mul[2];   // after the opposite-coloured bishops rule
  int stop;
  int total_opening;
  int total_endgame;
  int blended;      // phase blend of the two totals
  int white_score;  // scaled and clamped, White's view
};

// Evaluates as `evaluate` does for thread 0, but computes the material and
// pawn entries without touching the caches, and records every step.
int evaluate_traced(const board& b, eval_breakdown& trace);
