// Making and unmaking moves and null moves, with every incremental field.
#pragma once
#include <cstdint>

#include "board/board.h"

struct undo_state {
  bool captured;
  int victim_square;
  int victim_piece;
  int victim_index;
  int pawn_index;
  int saved_side;
  int saved_castle_rights;
  int saved_ep_target;
  int saved_fifty_clock;
  int saved_capture_square;
  int saved_last_move;
  int saved_stored_eval;
  int saved_pst_opening;
  int saved_pst_endgame;
  uint64_t saved_hash_key;
  uint64_t saved_pawn_hash_key;
  uint64_t saved_material_hash_key;
};

extern int castle_keep_mask[256];

void castle_masks_init();
void make_move(board& b, int move, undo_state& undo);
void unmake_move(board& b, int move, const undo_state& undo);
void make_null_move(board& b, undo_state& undo);
void unmake_null_move(board& b, const undo_state& undo);
void board_remove_piece(board& b, int square, int piece, bool update);
void board_put_piece(board& b, int square, int piece, int index, bool update);
void board_shift_piece(board& b, int from, int to, int piece, bool update);
