// Pseudo-legal move generation in a fixed, reproducible order.
#pragma once

#include "board/attacks.h"
#include "board/board.h"
#include "board/move.h"

void list_pseudo(move_list& list, const board& b);
void list_tactical(move_list& list, const board& b);
void list_quiet(move_list& list, const board& b);
void list_promotion_pushes(move_list& list, const board& b, int colour);
void push_all_moves(move_list& list, const board& b);
void push_captures(move_list& list, const board& b);
void push_quiets(move_list& list, const board& b);
void push_en_passant(move_list& list, const board& b);
void push_castles(move_list& list, const board& b);
void push_pawn_move(move_list& list, int from, int to);
void push_promotions(move_list& list, int from, int to);

// The moves onto `targets` along a slider's lines from sq64 square q, in the order of the
// steps and outwards along each line: the order of a walk of each line.
template <int... STEPS>
inline void push_line_targets(move_list& list, int q, uint64_t targets) {
  auto line = [&](int step) {
    uint64_t bits = targets & line_beyond[line_index(step)][q];
    while (bits != 0) {
      const int t = step > 0 ? __builtin_ctzll(bits) : 63 - __builtin_clzll(bits);
      list.moves[list.count++] = static_cast<uint16_t>(move_make(q, t));
      bits ^= uint64_t{1} << t;
    }
  };
  (line(STEPS), ...);
}
