// The search driver: book probe, iterative deepening and time allocation.
#pragma once
#include <vector>

#include "board/board.h"
#include "search/records.h"

// Runs one search of the protocol board under the current limits; best line 0
// holds the answer.
void search_run();
// The benchmark's search of a position: exactly depth_limit iterations and nothing of
// the driver around them: no book, time, node or single-reply rule, no carry-over from
// one iteration to the next (each aspiration window is centred as on a first search).
// The protocol board is not touched.
void search_run_plain(const board& position);
// With search_limits.keep_iterations, the lines (search_params.multi_pv of them) as the
// last completed iteration left them ([0]) and as the one before it did ([1]); empty
// when there was none.
extern std::vector<best_line> iteration_lines[2];
// Sets the three time limits from the clock time and increment (seconds) and
// the number of moves to go.
void time_allocate(double time, double increment, int moves_to_go);

// The wall-clock reading when the "go" line was read, or 0. A search started
// from "go" counts its time from then, so that work done before the search
// proper (the first table allocation, the book probe) is taken from its budget.
extern double go_received_wall;
// The hard limit of the first iteration, which no other limit can stop: when this
// much time has passed in a timed search that is neither infinite nor pondering, the
// search ends at the next poll, scored root move or not. 0 when the search has no
// time limit.
extern double time_emergency;
// Called by the main thread after each periodic poll: inside the first iteration,
// "stop", the node limit and the hard limit above end the search at once.
void search_check_emergency();
