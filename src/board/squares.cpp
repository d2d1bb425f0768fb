// The square, piece and step tables of the padded board.
#include "board/squares.h"

// Holds the lookup tables of the padded board and converts squares and pieces to and from text.
// The constant tables are ready at once, while the others are filled by the three init functions,
// which must run before any lookup in them but do not depend on each other. Squares and piece
// codes missing from the tables are marked with -1, a null pointer or 0.
const int sq64_to_square[64] = {
    68,  69,  70,  71,  72,  73,  74,  75,  84,  85,  86,  87,  88,  89,  90,  91,
    100, 101, 102, 103, 104, 105, 106, 107, 116, 117, 118, 119, 120, 121, 122, 123,
    132, 133, 134, 135, 136, 137, 138, 139, 148, 149, 150, 151, 152, 153, 154, 155,
    164, 165, 166, 167, 168, 169, 170, 171, 180, 181, 182, 183, 184, 185, 186, 187,
};
int square_to_sq64[256];
int promotion_rank[256];

const int kind_to_piece[12] = {WHITE_PAWN,   BLACK_PAWN, WHITE_KNIGHT, BLACK_KNIGHT,
                               WHITE_BISHOP, BLACK_BISHOP, WHITE_ROOK, BLACK_ROOK,
                               WHITE_QUEEN,  BLACK_QUEEN, WHITE_KING,  BLACK_KING};
int piece_to_kind[256];
int piece_class[256];
const int pawn_of_colour[2] = {WHITE_PAWN, BLACK_PAWN};
const int pawn_push[2] = {16, -16};
const char PIECE_LETTERS[13] = "PpNnBbRrQqKk";

// Step lists end in 0 and rise, which keeps walks in the same order as rising sq64 bits.
const int knight_steps[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
const int bishop_steps[5] = {-17, -15, 15, 17, 0};
const int rook_steps[5] = {-16, -1, 1, 16, 0};
const int queen_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
const int king_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
const int* piece_steps[256];

int king_distance[239];

void squares_init() {
  for (int s = 0; s < 256; s++) {
    square_to_sq64[s] = -1;
    promotion_rank[s] = 0;
  }
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    square_to_sq64[s] = q;
    if (q < 8 || q >= 56) promotion_rank[s] = 1;
  }
}

void pieces_init() {
  // Indexed by kind >> 1. Pawns get no step list, as their moves depend on colour and on what they
  // meet.
  static const int* const class_steps[6] = {nullptr,    knight_steps, bishop_steps,
                                            rook_steps, queen_steps,  king_steps};
  for (int code = 0; code < 256; code++) {
    piece_to_kind[code] = -1;
    piece_class[code] = -1;
    piece_steps[code] = nullptr;
  }
  for (int kind = 0; kind < 12; kind++) {
    int code = kind_to_piece[kind];
    piece_to_kind[code] = kind;
    piece_class[code] = kind >> 1;
    piece_steps[code] = class_steps[kind >> 1];
  }
}

void distance_init() {
  for (int i = 0; i < 239; i++) king_distance[i] = -1;
  for (int df = -7; df <= 7; df++) {
    for (int dr = -7; dr <= 7; dr++) {
      int adf = df < 0 ? -df : df;
      int adr = dr < 0 ? -dr : dr;
      // The offset 119 is 7 + 16 * 7, so indexes run from 0 to 238. For e4 and d2, 120 - 87 = 33
      // gives index 152 and distance 2.
      king_distance[df + 16 * dr + 119] = adf > adr ? adf : adr;
    }
  }
}

// Returns 0, which is no board square, for anything but exactly a file letter and a rank digit.
int square_parse(const char* text) {
  if (text == nullptr) return 0;
  if (text[0] < 'a' || text[0] > 'h') return 0;
  if (text[1] < '1' || text[1] > '8') return 0;
  if (text[2] != '\0') return 0;
  return square_make(text[0] - 'a' + 4, text[1] - '1' + 4);
}

bool square_text(int square, char* buffer, int size) {
  if (size < 3) return false;
  buffer[0] = static_cast<char>('a' + square_file(square) - 4);
  buffer[1] = static_cast<char>('1' + square_rank(square) - 4);
  buffer[2] = '\0';
  return true;
}

int piece_of_char(int c) {
  for (int kind = 0; kind < 12; kind++) {
    if (PIECE_LETTERS[kind] == c) return kind_to_piece[kind];
  }
  return EMPTY;
}

// Needs a valid piece code, since others map to index -1.
int char_of_piece(int piece) { return PIECE_LETTERS[piece_to_kind[piece]]; }

// The range is tested first because the value indexes the table; EMPTY and EDGE are not pieces and
// give false.
bool piece_valid(int value) { return value >= 0 && value <= 255 && piece_to_kind[value] != -1; }
