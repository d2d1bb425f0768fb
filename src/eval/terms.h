// The evaluation's terms, shared by the entry point, the trace and the tests.
// Every term works from White's point of view and adds its weighted opening
// and endgame parts to the two accumulators it is given.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"

// A weight in 1/256 units from an option value in percent (100 gives 256).
// Values outside the options' range 0..400 are brought into it first.
int eval_weight_of(int option_value);

// Rank coordinate 4..11 of a square counted from the colour's own side.
inline int relative_rank(int square, int colour) {
  return colour == 0 ? square >> 4 : (square >> 4) ^ 15;
}

// The squares a side's pawns (as sq64 bits) capture on: towards the a-file and towards
// the h-file, kept apart so that a man attacked by two pawns can count twice.
constexpr uint64_t FILE_A_BITS = 0x0101010101010101ULL;
constexpr uint64_t FILE_H_BITS = FILE_A_BITS << 7;
inline uint64_t pawn_captures_west(uint64_t pawns, int colour) {
  return colour == 0 ? (pawns & ~FILE_A_BITS) << 7 : (pawns & ~FILE_A_BITS) >> 9;
}
inline uint64_t pawn_captures_east(uint64_t pawns, int colour) {
  return colour == 0 ? (pawns & ~FILE_H_BITS) << 9 : (pawns & ~FILE_H_BITS) >> 7;
}

// Stores a score into a 16-bit entry field, saturating instead of wrapping.
int16_t score_to_int16(int value);

// evaluate.cpp
void eval_pawn_attacks(const board& b, uint64_t pawn_attacks[2]);
void eval_patterns(const board& b, int& opening, int& endgame);
// The promotion-threat term in White's view (added to both stages).
int eval_promotion_threats(const board& b, const pawn_entry& pawn_info);

// activity.cpp
extern int mobility_target[2][256];
void mobility_targets_init();
void eval_piece_activity(const board& b, const material_entry& mat_info,
                         const pawn_entry& pawn_info, const uint64_t pawn_attacks[2],
                         int& opening, int& endgame);

// king_safety.cpp
extern int king_attack_weight[256];
extern const int king_attack_scale[16];
void king_attack_weights_init();
void eval_king_safety(const board& b, const material_entry& mat_info, int& opening,
                      int& endgame);
int king_shelter(const board& b, int square, int colour);
int file_shelter(const board& b, int file, int rank, int colour);
int file_storm(const board& b, int file, int colour);

// passed_pawns.cpp
void eval_passed_pawns(const board& b, const pawn_entry& pawn_info, int& opening,
                       int& endgame);
bool pawn_free_to_advance(const board& b, int square, int colour);
bool king_escorts_pawn(const board& b, int square, int colour);
bool pawn_unstoppable(const board& b, int square, int colour);

// endgame.cpp
extern int edge_near[64];
extern int edge_far[64];
extern int corner_bn[64];
void mating_tables_init();
void eval_draw_scaling(const board& b, const material_entry& mat_info,
                       const pawn_entry& pawn_info, int mul[2]);
bool eval_mating(const board& b, const material_entry& mat_info, int& opening,
                 int& endgame);
bool bishop_on_colour(const board& b, int square, int colour);

// The men of both sides seen from one side: its pieces (king first) and pawns,
// then the other side's, ended by 0; mirrored so that the side plays upwards
// with its first pawn on files a to d.
constexpr int DRAW_LIST_SIZE = 33;
void draw_list(const board& b, int colour, int list[DRAW_LIST_SIZE]);
bool kqkp_draw(const int list[], int stm);
bool krkp_draw(const int list[], int stm);
bool kbkp_draw(const int list[]);
bool knkp_draw(const int list[]);
bool knpk_draw(const int list[]);
bool krpkr_draw(const int list[]);
bool kbpkb_draw(const int list[]);
