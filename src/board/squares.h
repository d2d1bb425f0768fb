// Squares, pieces, colours and move steps on the padded 16 x 16 board.
#pragma once
#include <cstdint>

constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece codes are bit sets: colour bits 1 (white) and 2 (black), pawn bits 4 and 8,
// knight 16, bishop 32, rook 64, queen 96 (bishop and rook), king 128.
constexpr int EMPTY = 0;
constexpr int EDGE = 16;
constexpr int WHITE_FLAG = 1;
constexpr int BLACK_FLAG = 2;
constexpr int PAWN_BITS = 12;
constexpr int KNIGHT_BIT = 16;
constexpr int BISHOP_BIT = 32;
constexpr int ROOK_BIT = 64;
constexpr int QUEEN_BITS = 96;
constexpr int KING_BIT = 128;

constexpr int WHITE_PAWN = 5;
constexpr int BLACK_PAWN = 10;
constexpr int WHITE_KNIGHT = 17;
constexpr int BLACK_KNIGHT = 18;
constexpr int WHITE_BISHOP = 33;
constexpr int BLACK_BISHOP = 34;
constexpr int WHITE_ROOK = 65;
constexpr int BLACK_ROOK = 66;
constexpr int WHITE_QUEEN = 97;
constexpr int BLACK_QUEEN = 98;
constexpr int WHITE_KING = 129;
constexpr int BLACK_KING = 130;

// Padded squares: file coordinate 4..11 (a..h) + 16 x rank coordinate 4..11 (1..8).
constexpr int square_make(int file, int rank) { return file + 16 * rank; }
constexpr int square_file(int square) { return square & 15; }
constexpr int square_rank(int square) { return square >> 4; }
constexpr bool square_on_board(int square) { return ((square - 68) & ~0x77) == 0; }
// Colour of a square: 0 dark (a1, h8), 1 light (h1, a8).
constexpr int square_colour(int square) { return (square ^ (square >> 4)) & 1; }
constexpr int colour_flag(int colour) { return colour + 1; }

constexpr int A1 = 68, B1 = 69, C1 = 70, D1 = 71, E1 = 72, F1 = 73, G1 = 74, H1 = 75;
constexpr int A2 = 84, B2 = 85, C2 = 86, D2 = 87, E2 = 88, F2 = 89, G2 = 90, H2 = 91;
constexpr int A3 = 100, B3 = 101, C3 = 102, D3 = 103, E3 = 104, F3 = 105, G3 = 106, H3 = 107;
constexpr int A4 = 116, B4 = 117, C4 = 118, D4 = 119, E4 = 120, F4 = 121, G4 = 122, H4 = 123;
constexpr int A5 = 132, B5 = 133, C5 = 134, D5 = 135, E5 = 136, F5 = 137, G5 = 138, H5 = 139;
constexpr int A6 = 148, B6 = 149, C6 = 150, D6 = 151, E6 = 152, F6 = 153, G6 = 154, H6 = 155;
constexpr int A7 = 164, B7 = 165, C7 = 166, D7 = 167, E7 = 168, F7 = 169, G7 = 170, H7 = 171;
constexpr int A8 = 180, B8 = 181, C8 = 182, D8 = 183, E8 = 184, F8 = 185, G8 = 186, H8 = 187;

// Kind numbers (piece_to_kind): the white kind of each piece; its black kind is one more.
constexpr int PAWN_KIND = 0;
constexpr int KNIGHT_KIND = 2;
constexpr int BISHOP_KIND = 4;
constexpr int ROOK_KIND = 6;
constexpr int QUEEN_KIND = 8;
constexpr int KING_KIND = 10;

extern const int sq64_to_square[64];
extern int square_to_sq64[256];
extern int promotion_rank[256];

extern const int kind_to_piece[12];
extern int piece_to_kind[256];
extern int piece_class[256];
extern const int pawn_of_colour[2];
extern const int pawn_push[2];
extern const char PIECE_LETTERS[13];  // "PpNnBbRrQqKk"

extern const int knight_steps[9];
extern const int bishop_steps[5];
extern const int rook_steps[5];
extern const int queen_steps[9];
extern const int king_steps[9];
extern const int* piece_steps[256];

// Indexed by square difference + 119: the king distance, -1 for impossible deltas.
extern int king_distance[239];
inline int square_distance(int a, int b) { return king_distance[a - b + 119]; }

int square_parse(const char* text);
bool square_text(int square, char* buffer, int size);
int piece_of_char(int c);
int char_of_piece(int piece);
bool piece_valid(int value);

void squares_init();
void pieces_init();
void distance_init();
