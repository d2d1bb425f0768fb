// The root search: ordering the root moves, the aspiration loop and MultiPV.
#include "search/root.h"

#include "board/make_move.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "ground/options.h"
#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "search/interior.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/root_tables.h"
#include "search/trans.h"

// Searches the root position one iteration at a time. root_prepare reads the options into
// search_params and orders the moves, so it must come before the first search_iteration. That
// function picks a score window and calls search_root until the best line's value is exact,
// widening the window by the bound left in best_lines[0]. search_root plays each move, records its
// line, and re-sorts the list so that the next pass starts from better ordering.
move_list root_list;
board search_board;

namespace {

constexpr int PV_STORE_DEPTH = -127;
constexpr int BOUND_UPPER = 1;
constexpr int BOUND_LOWER = 2;
constexpr int BOUND_EXACT = 3;

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Out-of-range settings are pulled to the nearest limit here, so a "Threads" of 0 counts as 1 and
// "MultiPV" cannot ask for more lines than best_lines holds.
void read_search_options() {
  search_parameters& params = search_params;
  params.threads = clamp(option_int("Threads"), 1, MAX_THREADS);
  params.draw_value = clamp(option_int("Contempt Factor"), -1000, 1000);
  params.aspiration_search = option_is_on("Aspiration Search");
  params.aspiration_depth = clamp(option_int("Aspiration Depth"), 3, 10);
  params.aspiration_window = clamp(option_int("Aspiration Window"), 1, 100);
  params.multi_pv = clamp(option_int("MultiPV"), 1, BEST_LINE_COUNT);
  params.egtb_enabled = option_is_on("EGTB");
  params.egtb_depth = clamp(option_int("EGTB Depth"), 0, 20);
  params.egtb_men = egtb_men();
  params.egbb_enabled = egbb_enabled();
  // Depth 0 would divide by zero in the height limit; it counts as 1.
  params.egbb_depth = clamp(option_int("EGBB Depth"), 1, 20);
  // Five men go to the bitbase entry point; more to the whole-position one, when the
  // library has it and tables that large.
  params.egbb_men = egbb_men();
  if (params.egbb_men > 0 && egbb_table_men() > params.egbb_men) params.egbb_men = egbb_table_men();
}

int root_static_eval(board& b) { return board_side_in_check(b) ? SCORE_NONE : evaluate(b, 0); }

}  // namespace

void root_prepare(move_list& list, board& b) {
  reduction_tables_init();
  read_search_options();
  list_score_by_order(list);
  list_sort(list);
  trans_probe_result probe;
  int trans_move = trans_probe(b.hash_key, true, probe) ? probe.move : NO_MOVE;
  // The table's move, or NO_MOVE after a miss, guides this second scoring. With fewer than two
  // moves there is nothing to order.
  if (list.count >= 2) {
    score_evasions(list, b, 0, trans_move, 0);
    list_sort(list);
  }
}

int search_iteration(move_list& list, board& b, int depth, int root_kind) {
  const search_parameters& params = search_params;
  // The height limit grows with the iteration, in whole numbers: depth 12 with an egbb_depth of 4
  // gives 36 / 4 = 9.
  search_params.egbb_height_limit = depth * 3 / params.egbb_depth;
  const int window = params.aspiration_window;
  int alpha = -SCORE_MATE;
  int beta = SCORE_MATE;
  int previous_value = search_control.previous_value;
  // A previous value of 30 and a window of 20 give 10 to 50. Mate-like scores and MultiPV keep the
  // full range, as a narrow window around one value would not serve them.
  if (depth >= params.aspiration_depth && params.aspiration_search &&
      root_kind != ROOT_MULTI_PV && !score_is_decisive(previous_value)) {
    alpha = previous_value - window;
    beta = previous_value + window;
  }
  int factor = 1;
  int previous_bound = 0;
  int previous_move = NO_MOVE;
  int result = 0;
  while (true) {
    // A decisive score from the last pass opens the window fully at once, instead of creeping
    // towards it step by step. Otherwise only the side that failed moves.
    if (score_is_decisive(result)) {
      alpha = -SCORE_MATE;
      beta = SCORE_MATE;
    } else if (best_lines[0].bound == BOUND_UPPER) {
      alpha -= window * factor;
      if (alpha < -SCORE_MATE) alpha = -SCORE_MATE;
    } else if (best_lines[0].bound == BOUND_LOWER) {
      beta += window * factor;
      if (beta > SCORE_MATE) beta = SCORE_MATE;
    }
    result = search_root(list, b, alpha, beta, depth * ONE_PLY, 0, root_kind);
    if (search_stopped()) return result;
    // A pass without a move (mate or stalemate at the root) can never become exact.
    if (result == SCORE_NONE) break;
    const best_line& line = best_lines[0];
    // Repeated failures of the same kind by the same move widen faster. With a window of 20 and
    // beta at 50, repeated fail-highs move beta to 110 (factor 3), then 210 (factor 5). A change
    // of move or bound drops the factor back to 1.
    if (factor == 1 || (line.bound == previous_bound && line.move == previous_move)) {
      factor += 2;
    } else {
      factor = 1;
    }
    previous_bound = line.bound;
    previous_move = line.move;
    if (!params.aspiration_search || line.bound == BOUND_EXACT ||
        depth < params.aspiration_depth) {
      break;
    }
  }
  return result;
}

int search_root(move_list& list, board& b, int alpha, int beta, int depth, int height,
                int root_kind) {
  search_control_record& control = search_control;
  search_stats.counters[0].nodes++;
  control.poll_countdown--;
  for (int i = 0; i < list.count; i++) list.scores[i] = SCORE_NONE;
  const int multi_pv = search_params.multi_pv;
  // The lines beyond those searched for go; the searched ones keep the last iteration's
  // until this one replaces them, so that a search stopped inside it still has them.
  best_lines_clear(multi_pv);
  // The raised alpha replaces the original during the loop, but scoring the moves and deciding
  // whether the result is exact both need the window as it was given.
  const int alpha0 = alpha;
  // With fewer root moves than lines asked for, the last move completes the set.
  const int lines_wanted = multi_pv < list.count ? multi_pv : list.count;
  int best = SCORE_NONE;

  b.stored_eval = root_static_eval(b);
  b.last_move = NO_MOVE;
  const bool single_reply = board_side_in_check(b) && list.count == 1;
  uint16_t child_pv[PV_SIZE];
  check_cache checks;

  for (int i = 0; i < list.count; i++) {
    const int move = list.moves[i];
    // Depth is counted in half plies here (ONE_PLY is 2), while the records and reports use whole
    // iterations: 16 is iteration 8.
    control.root_depth = depth / 2;
    control.current_move = move;
    control.current_move_number = i;
    control.root_move_count = list.count;
    search_report_current_move();

    int new_depth = move_new_depth(depth, move, b, single_reply, true, checks);
    b.move_reduced = false;
    undo_state undo;
    make_move(b, move, undo);
    int value;
    // The first iteration, the first move and the first multi_pv moves get the open window, since
    // their values must be real scores. The others only have to be shown no better than alpha: at
    // alpha 35 the test asks just whether the move reaches 36, and one that does is searched again
    // for its value.
    if (root_kind == ROOT_FIRST_ITERATION || best == SCORE_NONE || i < multi_pv) {
      value = -search_full(b, -beta, -alpha, new_depth, height + 1, child_pv, NODE_PV, 0, false);
    } else {
      value = -search_full(b, -alpha - 1, -alpha, new_depth, height + 1, child_pv, NODE_CUT, 0,
                           true);
      if (value > alpha) {
        control.best_changed = true;
        control.easy_move = false;
        // A limit hit earlier must not cut off the search of a possible new best move; the poll
        // sets the flag again if its rule still holds.
        control.limit_reached = false;
        search_report_current_move();
        value =
            -search_full(b, -beta, -alpha, new_depth, height + 1, child_pv, NODE_PV, 0, false);
      }
    }
    unmake_move(b, move, undo);
    // The stop is tested after the move is taken back, so the board is whole again, and before
    // anything is recorded, since an interrupted search's value means nothing. Only completed
    // moves count in `best`.
    if (search_stopped()) return best;
    value = root_tables_value(move, value);

    const bool failed_low = value <= alpha;
    const bool failed_high = value >= beta;
    // A move that failed low has only a bound, so it gets the original alpha: with a window from
    // 10 and alpha since raised to 35, a value of 35 is stored as 10.
    list.scores[i] = static_cast<int16_t>(failed_low ? alpha0 : (failed_high ? beta : value));

    search_refresh_stats();
    best_line& line = best_lines[i];
    line.move = move;
    line.value = value;
    line.depth = depth / 2;
    line.nodes = search_total_nodes();
    line.time = search_stats.elapsed;
    line.bound = failed_low ? 1 : (failed_high ? 2 : 3);
    pv_prepend(line.pv, move, child_pv);

    bool report;
    if (root_kind == ROOT_MULTI_PV) {
      // In iteration 1 (depth 2) MultiPV waits until the wanted lines are all searched; later,
      // each move that did not fail low is reported.
      report = !failed_low && (depth > 2 || i + 1 >= lines_wanted);
    } else {
      report = value > best && (best == SCORE_NONE || !failed_low);
    }
    if (report) search_report_lines();
    if (value > best) best = value;

    if (!failed_low) {
      // A normal search raises alpha to the new best. MultiPV raises it to the worst wanted line,
      // which the report above has just sorted: with three lines at 40, 25 and 10, a fourth move
      // worth 20 lifts alpha from 10 to 20. The first iteration leaves alpha alone.
      if (root_kind == ROOT_NORMAL) {
        alpha = value;
      } else if (root_kind == ROOT_MULTI_PV && i + 1 >= lines_wanted) {
        alpha = best_lines[lines_wanted - 1].value;
      }
      if (failed_high) {
        control.root_unstable = true;
        break;
      }
      control.root_unstable = false;
    } else if (i == 0) {
      // The first move failed low: the window is wrong, search again.
      control.root_unstable = true;
      break;
    }
  }

  list_sort(list);
  // Only a result strictly inside the original window is exact, and only then is its line worth
  // putting in the table.
  if (alpha0 < best && best < beta) pv_store(best_lines[0].pv, b);
  return best;
}

void pv_store(const uint16_t* pv, board& b) {
  int move = pv[0];
  if (move == NO_MOVE || move == NULL_MOVE) return;
  undo_state undo;
  make_move(b, move, undo);
  // The rest of the line is stored first, down to its NO_MOVE. Each move is then taken back before
  // its own save, so that the key and the evaluation belong to the position it is played from.
  pv_store(pv + 1, b);
  unmake_move(b, move, undo);
  trans_save(b.hash_key, move, PV_STORE_DEPTH, -SCORE_MATE, SCORE_MATE, root_static_eval(b));
}
