// The one way into the search for every front end: a request (the position and the
// limits, as a value) is searched, and the answer comes back as a result record. The
// "info" lines are the search's own, as the output switch (search_set_output) says.
#pragma once
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "search/records.h"

// How the clock limits a search.
enum search_time_rule {
  SEARCH_TIME_NONE,     // no time limit
  SEARCH_TIME_CLOCK,    // the mover's clock: time, increment and moves to go
  SEARCH_TIME_MOVE,     // a move time: searched to it, unless the best move has settled
  SEARCH_TIME_SETTLED,  // a move time at which every time rule applies: the search may
                        // end at a fifth of it (an easy move) or three fifths (a steady one)
};

struct search_request {
  // The position with the game before it: its key history is the game's past.
  const board* position = nullptr;
  int depth = 0;      // plies; 0 for no depth limit
  int64_t nodes = 0;  // 0 for no node limit
  search_time_rule time_rule = SEARCH_TIME_NONE;
  double clock = 0.0;      // seconds on the mover's clock (SEARCH_TIME_CLOCK)
  double increment = 0.0;  // seconds added per move
  int moves_to_go = 30;
  double move_time = 0.0;  // seconds (SEARCH_TIME_MOVE, SEARCH_TIME_SETTLED)
  // Searched until stopped (infinite, ponder): no limit ends it, the book is not asked.
  bool infinite = false;
  // The lines searched with exact values; 0 for the MultiPV option.
  int multi_pv = 0;
  // The only root moves searched (none: all the legal moves); moves that are not legal
  // are passed over, and when none is legal all the moves are searched.
  std::vector<int> search_moves;
  // Whether the opening book may answer (when OwnBook is on).
  bool book = true;
  // Whether the result keeps the lines of the last two completed iterations.
  bool iteration_lines = false;
  // The benchmark's search: exactly `depth` iterations, none of the driver's rules
  // around them (search_run_plain); the protocol board is not touched.
  bool plain = false;
  // When the request was made (clock_wall), 0 for now: its time counts from then.
  double made_at = 0.0;
};

struct search_result {
  int move = NO_MOVE;    // NO_MOVE: no legal move
  int ponder = NO_MOVE;  // the expected reply, when the line has one
  int value = 0;         // of the best line, as the search keeps it
  int shown = 0;         // as it is shown (a table's verdict at the root counted)
  int bound = 0;         // 0 none, 1 upper, 2 lower, 3 exact
  int depth = 0;
  int64_t nodes = 0;
  double seconds = 0.0;
  double processor_seconds = 0.0;  // of the whole process, while the search ran
  double nps = 0.0;
  double cpu_load = 0.0;
  // The lines searched with values, best first (the first is the best move's), each
  // value as it is shown.
  std::vector<best_line> lines;
  // With request.iteration_lines, the lines as the last completed iteration left them
  // ([0]) and as the one before it did ([1]), best first, values as shown; empty when
  // there was no such iteration. A search stopped inside an iteration still gives
  // whole iterations to compare.
  std::vector<best_line> iteration_lines[2];
};

// Searches the request's position under its limits and fills the result.
void search_go(const search_request& request, search_result& result);
// A search running from search_go turns from pondering into a normal one: from now on
// its limits apply.
void search_ponderhit();
// Nothing of one game reaches the next: the hash table and the evaluation caches are
// cleared (ucinewgame, Clear Hash, each game of an analysis; the benchmark and the match
// before each search). The search's records and counters search_go resets itself.
void search_new_game();
