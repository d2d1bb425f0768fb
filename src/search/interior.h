// The interior node search: principal-variation search with table cutoffs,
// draw and mate-distance tests, endgame probes, razoring, null-move pruning,
// internal iterative deepening, extensions, reductions and futility pruning.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/check_info.h"
#include "board/move.h"
#include "search/driver.h"
#include "search/records.h"
#include "search/threads.h"

// Search parameters read from the options once per search (root_prepare) and
// the bitbase height limit set by each iteration.
struct search_parameters {
  int threads;
  int draw_value;
  bool aspiration_search;
  int aspiration_depth;
  int aspiration_window;
  int multi_pv;
  bool egtb_enabled;
  int egtb_depth;
  int egtb_men;
  bool egbb_enabled;
  int egbb_depth;
  int egbb_men;
  int egbb_height_limit;
};

extern search_parameters search_params;

// Entering a node of either search: counts it, empties its PV, raises the
// thread's seldepth, and on the main thread counts down to the next poll.
inline void count_node(int height, uint16_t* pv, int thread) {
  search_count_node(thread);
  pv[0] = NO_MOVE;
  search_raise_seldepth(thread, height);
  if (thread == 0 && --search_control.poll_countdown <= 0) {
    search_control.poll_countdown += search_control.poll_interval;
    search_poll();
    search_check_emergency();
  }
}

// The search is stopping, or a cutoff above this thread's split point makes its
// work void.
inline bool search_broken_off(int thread) {
  return search_stopped() || (search_params.threads > 1 && thread_cutoff(thread));
}

constexpr int REDUCTION_DEPTHS = 128;
constexpr int REDUCTION_MOVES = 256;
// [0] for PV nodes, [1] for the others; by depth (half plies) and moves searched.
extern uint8_t reduction_table[2][REDUCTION_DEPTHS][REDUCTION_MOVES];

void reduction_tables_init();

int search_full(board& b, int alpha, int beta, int depth, int height, uint16_t* pv,
                int node_type, int thread, bool allow_null);
// The child depth of a move: depth - 2, or depth when the move is extended.
int move_new_depth(int depth, int move, board& b, bool single_reply, bool is_pv, check_cache& checks);
// The value of a bitbase result (1 win, 0 draw, -1 loss for the side to move) at a
// node: decisive, a nearer win higher, never a mate value (the evaluation is never one).
int bitbase_value(int result, int height, int static_eval);
int refine_eval(int min_value, int max_value, int alpha, int beta, int height, int eval);
bool pawn_push_is_dangerous(int move, const board& b);
bool capture_ends_pieces(int move, const board& b);
bool side_has_piece(const board& b);
// True for a move that neither captures nor promotes.
bool move_is_quiet_at(int move, const board& b);
// Stores a node's result in the transposition table, its bounds judged against the
// window the node was searched with.
void node_save(const board& b, int best_move, int depth, int height, int best_value,
               int old_alpha, int beta, int static_eval);
// A helper's (or the master's) share of a split point's moves, on its own board copy.
void search_split(board& b, split_point& sp, int thread);
