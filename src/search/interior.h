// The interior node search: principal-variation search with table cutoffs,
// draw and mate-distance tests, endgame probes, razoring, null-move pruning,
// internal iterative deepening, extensions, reductions and futility pruning.
#pragma once
#include <cstdint>

#include "board/board.h"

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

constexpr int REDUCTION_DEPTHS = 128;
constexpr int REDUCTION_MOVES = 256;
// [0] for PV nodes, [1] for the others; by depth (half plies) and moves searched.
extern uint8_t reduction_table[2][REDUCTION_DEPTHS][REDUCTION_MOVES];

void reduction_tables_init();

int search_full(board& b, int alpha, int beta, int depth, int height, uint16_t* pv,
                int node_type, int thread, bool allow_null);
// The child depth of a move: depth - 2, or depth when the move is extended.
int move_new_depth(int depth, int move, board& b, bool single_reply, bool is_pv);
int refine_eval(int min_value, int max_value, int alpha, int beta, int height, int eval);
bool pawn_push_is_dangerous(int move, const board& b);
bool capture_ends_pieces(int move, const board& b);
bool side_has_piece(const board& b);
