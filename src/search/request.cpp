// The front door of the search: a request becomes the search's limits, the search runs,
// and its answer is copied out of the search records into a result.
#include "search/request.h"

#include "board/move.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "search/driver.h"
#include "search/interior.h"
#include "search/root_tables.h"
#include "search/trans.h"

namespace {

// A move time's normal time is this many times the move time: the move time, its hard
// limit, ends nearly every search.
constexpr double MOVE_TIME_NORMAL = 5.0;

// The has_ flags are only raised here, never lowered, so this must run after search_reset, as
// search_go does it.
void limits_of(const search_request& request) {
  search_limits_record& limits = search_limits;
  limits.infinite = request.infinite;
  limits.book_off = !request.book;
  limits.clock = request.time_rule == SEARCH_TIME_CLOCK;
  limits.multi_pv = request.multi_pv;
  limits.keep_iterations = request.iteration_lines;
  limits.search_moves.count = 0;
  for (int move : request.search_moves) {
    // Moves beyond the list's capacity are dropped; a count left at 0 means all root moves.
    if (limits.search_moves.count == MOVE_LIST_SIZE) break;
    limits.search_moves.moves[limits.search_moves.count++] = static_cast<uint16_t>(move);
  }
  if (request.depth > 0) {
    limits.has_depth_limit = true;
    limits.depth_limit = request.depth;
  }
  if (request.nodes > 0) {
    limits.has_node_limit = true;
    limits.node_limit = request.nodes;
  }
  // Cleared first, so that a search without a move time does not inherit the value of an earlier
  // one.
  time_emergency = 0.0;
  switch (request.time_rule) {
    case SEARCH_TIME_NONE:
      break;
    case SEARCH_TIME_CLOCK:
      limits.has_time_limit = true;
      time_allocate(request.clock, request.increment, request.moves_to_go);
      break;
    case SEARCH_TIME_MOVE:
    case SEARCH_TIME_SETTLED:
      limits.has_time_limit = true;
      // With a move time of 2 seconds the plain rule sets the target to 10 and the maximum to 2;
      // time_limit_reached tests the maximum first, so the target never ends that search. The
      // settled rule sets both to 2.
      limits.time_target = request.time_rule == SEARCH_TIME_MOVE
                               ? MOVE_TIME_NORMAL * request.move_time
                               : request.move_time;
      limits.time_max = request.move_time;
      // An unsettled root searches on to the move time.
      limits.time_extended = request.move_time;
      time_emergency = request.move_time;
      break;
  }
  go_received_wall = request.made_at;
}

void result_of(search_result& result) {
  const best_line& best = best_lines[0];
  result.move = move_valid(best.move) ? best.move : NO_MOVE;
  // The second move of the line is a reply to the best move only if the line starts with that
  // move; otherwise there is no ponder move.
  result.ponder = result.move != NO_MOVE && best.pv[0] == best.move && move_valid(best.pv[1])
                      ? best.pv[1]
                      : NO_MOVE;
  result.value = best.value;
  result.shown = root_tables_shown(best.value, search_params.draw_value);
  result.bound = best.bound;
  result.depth = best.depth;
  result.nodes = search_total_nodes();
  result.seconds = search_stats.elapsed;
  result.processor_seconds = timer_process(search_stats.search_timer);
  result.nps = search_stats.nps;
  result.cpu_load = search_stats.cpu_load;
  result.lines.clear();
  // The count comes from search_params, not from the request, where 0 stands for the MultiPV
  // option.
  for (int i = 0; i < search_params.multi_pv && i < BEST_LINE_COUNT; i++) {
    if (!move_valid(best_lines[i].move)) break;
    result.lines.push_back(best_lines[i]);
    // Only the copy gets the shown value; best_lines keeps the search's own.
    result.lines.back().value = root_tables_shown(best_lines[i].value, search_params.draw_value);
  }
  for (int k = 0; k < 2; k++) {
    // Cleared even when no iterations are kept, so a reused result holds no lines of an earlier
    // search.
    result.iteration_lines[k].clear();
    if (!search_limits.keep_iterations) continue;
    for (const best_line& line : iteration_lines[k]) {
      if (!move_valid(line.move)) break;
      result.iteration_lines[k].push_back(line);
      result.iteration_lines[k].back().value = root_tables_shown(line.value, search_params.draw_value);
    }
  }
}

}  // namespace

void search_go(const search_request& request, search_result& result) {
  // A plain search leaves the protocol board alone, and a request that already points at it needs
  // no copy. The position must be set in either case.
  if (!request.plain && request.position != &protocol_board) {
    board_copy_position(protocol_board, *request.position);
  }
  search_reset();
  egtb_reset_counters();
  egbb_reset_counters();
  eval_read_weights();
  limits_of(request);
  if (request.plain) {
    search_run_plain(*request.position);
  } else {
    search_run();
  }
  // result_of copies the time, speed and load from search_stats, so they are brought up to date
  // first.
  search_refresh_stats();
  search_refresh_load();
  result_of(result);
}

// A limit reached while pondering stays noted in limit_reached, so the next poll can end the
// search at once.
void search_ponderhit() { search_limits.infinite = false; }

void search_new_game() {
  trans_wipe();
  pawn_table_clear();
  material_table_clear();
}
