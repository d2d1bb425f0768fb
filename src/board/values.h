// The score scale shared by evaluation and search, and the piece values.
#pragma once

constexpr int SCORE_MATE = 30000;
constexpr int SCORE_NONE = -32767;
constexpr int SCORE_MATE_BOUND = 29744;
constexpr int SCORE_DECISIVE = 15000;

constexpr int PAWN_VALUE = 100;
constexpr int KNIGHT_VALUE = 325;
constexpr int BISHOP_VALUE = 325;
constexpr int ROOK_VALUE = 500;
constexpr int QUEEN_VALUE = 1000;
constexpr int KING_VALUE = 10000;

// Indexed by piece code: the value of each piece, 0 for EMPTY and EDGE, -1 otherwise.
extern int piece_value[256];

void piece_values_init();
bool score_is_valid(int value);
bool score_window_is_valid(int low, int high);
bool score_is_mate(int value);
bool score_is_decisive(int value);
int score_to_table(int value, int height);
int score_from_table(int value, int height);
int score_to_mate_moves(int value);
