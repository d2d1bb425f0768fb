// 16-bit move codes, their text form and move lists.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/squares.h"

// Destination sq64 in bits 0-5, origin in 6-11, promotion piece in 12-13
// (0 knight, 1 bishop, 2 rook, 3 queen), kind in 14-15.
constexpr int NO_MOVE = 0;
constexpr int NULL_MOVE = 11;
constexpr int MOVE_NORMAL = 0x0000;
constexpr int MOVE_CASTLE = 0x4000;
constexpr int MOVE_PROMOTION = 0x8000;
constexpr int MOVE_EN_PASSANT = 0xC000;
constexpr int MOVE_KIND_MASK = 0xC000;

constexpr int MOVE_LIST_SIZE = 256;

struct move_list {
  int count;
  uint16_t moves[MOVE_LIST_SIZE];
  int16_t scores[MOVE_LIST_SIZE];
};

constexpr int move_make(int from64, int to64) { return (from64 << 6) | to64; }
constexpr int move_to64(int move) { return move & 63; }
constexpr int move_from64(int move) { return (move >> 6) & 63; }
constexpr int move_kind(int move) { return move & MOVE_KIND_MASK; }
constexpr bool move_is_castle(int move) { return move_kind(move) == MOVE_CASTLE; }
constexpr bool move_is_promotion(int move) { return move_kind(move) == MOVE_PROMOTION; }
constexpr bool move_is_en_passant(int move) { return move_kind(move) == MOVE_EN_PASSANT; }
constexpr bool move_valid(int move) { return move > 0 && move < 0x10000 && move != NULL_MOVE; }

inline int move_from(int move) { return sq64_to_square[move_from64(move)]; }
inline int move_to(int move) { return sq64_to_square[move_to64(move)]; }
int move_promotion_piece(int move);
// The man on the destination that the move takes: none for castling, whose destination
// on a Chess960 board is the castling rook's own square. (En passant takes a man beside it.)
inline int move_target_piece(int move, const board& b) {
  return move_is_castle(move) ? EMPTY : b.piece_at[move_to(move)];
}
// The man the move takes: the passed pawn of an en-passant capture, else as above.
inline int move_captured_piece(int move, const board& b) {
  if (move_is_en_passant(move)) return b.piece_at[move_from(move)] ^ 15;
  return move_target_piece(move, b);
}
int move_order_key(int move);
bool move_text(int move, char* buffer, int size);
// Castling is read in the board's coding: the king's two-square move on standard boards,
// the king onto its own castling rook on Chess960 boards.
int move_parse(const char* text, const board& b);

void list_copy(move_list& destination, const move_list& source);
bool list_contains(const move_list& list, int move);
using move_test = bool (*)(int move, board& b);
void list_keep_if(move_list& list, board& b, move_test test, bool keep);
void list_score_by_order(move_list& list);
// Sorts the moves by score, highest first; moves of equal score keep their order. The
// score after the last move is set to -32768.
void list_sort(move_list& list);
