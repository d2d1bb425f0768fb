// "debug eval": the static evaluation of a position, term by term.
#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/trace.h"
#include "ground/output.h"

namespace {

// Prints a position's evaluation by letting evaluate_traced fill an eval_breakdown and sending its
// fields as text lines. Terms not marked as computed, such as the positional ones after a mating
// score, are left out. The names must follow the order of the indices used in the breakdown.
const char* const TERM_NAMES[TERM_COUNT] = {
    "material",        "pawn structure", "mating endgame", "piece-square", "piece activity",
    "king safety",     "passers, threats", "patterns",     "promotion",    "tempo",
};

}  // namespace

void eval_trace(const board& b) {
  eval_breakdown t;
  const int result = evaluate_traced(b, t);
  send_line("info string term (White's view)   opening  endgame");
  for (int i = 0; i < TERM_COUNT; i++) {
    if (!t.computed[i]) continue;
    send_line("info string %-24s %8d %8d", TERM_NAMES[i], t.opening[i], t.endgame[i]);
  }
  send_line("info string endgame code %d, phase %d of 256", t.endgame_code, t.phase);
  send_line("info string scale white %d/16 black %d/16 (material %d %d, draw rules %d %d)",
            t.final_mul[0], t.final_mul[1], t.table_mul[0], t.table_mul[1], t.scaled_mul[0],
            t.scaled_mul[1]);
  send_line("info string weights (1/256, read at go) activity %d king %d pawn activity %d",
            activity_weight, king_weight, pawn_activity_weight);
  // After this stop the totals were never filled in, while a mating stop still goes through
  // blending and scaling.
  if (t.stop == TRACE_STOP_NO_WINNER) {
    send_line("info string neither side can win: the score is 0");
  } else {
    if (t.stop == TRACE_STOP_MATING) send_line("info string mating endgame: positional terms skipped");
    send_line("info string total %d %d, blended %d, scaled %d (White's view)", t.total_opening,
              t.total_endgame, t.blended, t.white_score);
  }
  // The evaluation used the sums kept in the board, so they are compared with sums taken afresh
  // from the tables.
  if (b.pst_opening != board_opening_sum(b) || b.pst_endgame != board_endgame_sum(b)) {
    send_line("info string piece-square sums are stale (board %d %d, tables %d %d): set the "
              "position again",
              b.pst_opening, b.pst_endgame, board_opening_sum(b), board_endgame_sum(b));
  }
  // The result is from the side to move's view, unlike the lines above.
  send_line("info string eval %d", result);
}
