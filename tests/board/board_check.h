// Test helpers: whole-board comparison and a from-scratch check of every derived field.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "eval/pst.h"

// Both macros read variables named a and b, so they work only where those names are in scope. The
// array form needs a real array member, because sizeof a pointer would compare only a few bytes.
#define EXPECT_FIELD_EQ(field) EXPECT_EQ(a.field, b.field) << #field
#define EXPECT_ARRAY_EQ(field) EXPECT_EQ(memcmp(a.field, b.field, sizeof a.field), 0) << #field

// Every field, and the key history up to its length, is the same in both boards.
inline void expect_same_board(const board& a, const board& b) {
  // The arrays are compared byte for byte over their full size, so even list slots after the
  // closing 0 must match, not just the live entries.
  EXPECT_ARRAY_EQ(piece_at);
  EXPECT_ARRAY_EQ(list_index);
  EXPECT_ARRAY_EQ(piece_squares);
  EXPECT_ARRAY_EQ(piece_count);
  EXPECT_ARRAY_EQ(pawn_squares);
  EXPECT_ARRAY_EQ(pawn_count);
  EXPECT_FIELD_EQ(total_men);
  EXPECT_ARRAY_EQ(kind_count);
  EXPECT_ARRAY_EQ(pawn_rank_bits);
  EXPECT_ARRAY_EQ(pawn_map);
  EXPECT_FIELD_EQ(occupied);
  EXPECT_ARRAY_EQ(colour_map);
  EXPECT_ARRAY_EQ(kind_map);
  EXPECT_FIELD_EQ(side_to_move);
  EXPECT_FIELD_EQ(castle_rights);
  EXPECT_FIELD_EQ(ep_target);
  EXPECT_FIELD_EQ(fifty_clock);
  EXPECT_FIELD_EQ(history_len);
  EXPECT_FIELD_EQ(capture_square);
  EXPECT_FIELD_EQ(last_move);
  EXPECT_FIELD_EQ(stored_eval);
  EXPECT_FIELD_EQ(move_reduced);
  EXPECT_FIELD_EQ(pst_opening);
  EXPECT_FIELD_EQ(pst_endgame);
  EXPECT_FIELD_EQ(hash_key);
  EXPECT_FIELD_EQ(pawn_hash_key);
  EXPECT_FIELD_EQ(material_hash_key);
  // A length mismatch above does not stop the test, so the lengths are tested again before one of
  // them sizes the memcmp. Keys past history_len are left out of the comparison.
  if (a.history_len == b.history_len && a.history_len >= 0 && a.history_len <= KEY_HISTORY_SIZE) {
    EXPECT_EQ(memcmp(a.key_history, b.key_history, sizeof(uint64_t) * a.history_len), 0) << "key_history";
  }
}

#undef EXPECT_FIELD_EQ
#undef EXPECT_ARRAY_EQ

// Lists, counts, pawn bits, sums and keys agree with the squares; true when all do.
inline bool board_consistent(const board& b) {
  int kinds[12] = {};
  int rank_bits[2][16] = {};
  uint64_t pawn_map[2] = {};
  uint64_t occupied = 0;
  uint64_t colour_map[2] = {};
  uint64_t kind_map[12] = {};
  int men = 0;
  for (int s = 0; s < 256; s++) {
    int code = b.piece_at[s];
    if (!square_on_board(s)) {
      if (code != EDGE || b.list_index[s] != -1) return false;
      continue;
    }
    if (code == EMPTY) {
      if (b.list_index[s] != -1) return false;
      continue;
    }
    // The two low bits hold a colour flag of 1 or 2, which becomes the array index 0 or 1.
    int colour = (code & 3) - 1;
    int i = b.list_index[s];
    const int* list = (code & PAWN_BITS) ? b.pawn_squares[colour] : b.piece_squares[colour];
    // Square and list must point at each other. The range test comes first so that a corrupt index
    // never reads the list. Since each man needs its own slot, two men cannot share one.
    if (i < 0 || i >= 16 || list[i] != s) return false;
    kinds[piece_to_kind[code]]++;
    kind_map[piece_to_kind[code]] |= 1ULL << square_to_sq64[s];
    men++;
    occupied |= 1ULL << square_to_sq64[s];
    colour_map[colour] |= 1ULL << square_to_sq64[s];
    if (code & PAWN_BITS) {
      // Ranks count from the pawn's own side, and board ranks run from 4 to 11. A white pawn on
      // rank 5 gives 5 - 4 = 1 and a black one on rank 10 gives 11 - 10 = 1, so both set bit 1.
      int r = colour == WHITE ? square_rank(s) - 4 : 11 - square_rank(s);
      rank_bits[colour][square_file(s)] |= 1 << r;
      pawn_map[colour] |= 1ULL << square_to_sq64[s];
    }
  }
  for (int c = 0; c < 2; c++) {
    // Square 0 lies off the board, which is why a 0 after the last entry can end a list.
    if (b.piece_squares[c][b.piece_count[c]] != 0 || b.pawn_squares[c][b.pawn_count[c]] != 0) return false;
    // The king must hold slot 0, where code looks it up without a search.
    if (b.piece_at[b.piece_squares[c][0]] != (KING_BIT | (c + 1))) return false;
    if (memcmp(rank_bits[c], b.pawn_rank_bits[c], sizeof rank_bits[c]) != 0) return false;
    if (pawn_map[c] != b.pawn_map[c]) return false;
  }
  if (memcmp(kinds, b.kind_count, sizeof kinds) != 0 || men != b.total_men) return false;
  if (occupied != b.occupied) return false;
  if (colour_map[WHITE] != b.colour_map[WHITE] || colour_map[BLACK] != b.colour_map[BLACK]) return false;
  if (memcmp(kind_map, b.kind_map, sizeof kind_map) != 0) return false;
  if (b.piece_count[0] + b.piece_count[1] + b.pawn_count[0] + b.pawn_count[1] != men) return false;
  // The history must reach back at least as many positions as the fifty-move clock counts.
  return b.pst_opening == board_opening_sum(b) && b.pst_endgame == board_endgame_sum(b) &&
         b.hash_key == key_position(b) && b.pawn_hash_key == key_pawns(b) &&
         b.material_hash_key == key_material(b) && b.history_len >= b.fifty_clock;
}
