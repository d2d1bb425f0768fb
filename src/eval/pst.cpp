// Building the piece-square tables from their profiles and the option weights.
#include "eval/pst.h"

#include "eval/terms.h"
#include "ground/options.h"

namespace {

constexpr int OPENING = 0;
constexpr int ENDGAME = 1;

// Profiles are in small steps that the build functions multiply. Rank profiles start at White's
// back rank; build_black derives Black's view.
constexpr int PAWN_FILE[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int KNIGHT_LINE[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int KNIGHT_RANK[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int BISHOP_LINE[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int ROOK_FILE[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int QUEEN_LINE[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int KING_LINE[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int KING_FILE[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int KING_RANK[8] = {1, 0, -2, -3, -4, -5, -6, -7};

constexpr int KIND_PAWN = 0, KIND_KNIGHT = 2, KIND_BISHOP = 4;
constexpr int KIND_ROOK = 6, KIND_QUEEN = 8, KIND_KING = 10;

constexpr int sq(int file, int rank) { return file + 8 * rank; }

// An option value of 0..400 as a weight in 1/256 units (100 gives 256); a value
// outside that range counts as its nearer end.
int weight_of(const char* option) { return eval_weight_of(option_int(option)); }

void add(int kind, int square, int stage, int value) {
  // Accumulates, so terms can be layered on a square, and the table must start from zero.
  piece_square[kind][square][stage] = static_cast<int16_t>(piece_square[kind][square][stage] + value);
}

void scale_stage(int kind, int stage, int weight) {
  for (int s = 0; s < 64; s++) {
    // Must follow all of a kind's additions, or later ones would escape the weight. Division
    // truncates towards zero: -15 at weight 128 becomes -7.
    piece_square[kind][s][stage] = static_cast<int16_t>(piece_square[kind][s][stage] * weight / 256);
  }
}

void scale(int kind, int weight) {
  scale_stage(kind, OPENING, weight);
  scale_stage(kind, ENDGAME, weight);
}

void build_pawn(int weight) {
  // Pawns get opening values only; their endgame entries stay zero. With the centre bonus below,
  // square (3, 3) totals 5 + 20 = 25 before the weight.
  for (int s = 0; s < 64; s++) add(KIND_PAWN, s, OPENING, PAWN_FILE[s % 8] * 5);
  add(KIND_PAWN, sq(3, 2), OPENING, 10);
  add(KIND_PAWN, sq(4, 2), OPENING, 10);
  add(KIND_PAWN, sq(3, 3), OPENING, 20);
  add(KIND_PAWN, sq(4, 3), OPENING, 20);
  add(KIND_PAWN, sq(3, 4), OPENING, 10);
  add(KIND_PAWN, sq(4, 4), OPENING, 10);
  scale(KIND_PAWN, weight);
}

void build_knight(int weight) {
  for (int s = 0; s < 64; s++) {
    int line = KNIGHT_LINE[s % 8] + KNIGHT_LINE[s / 8];
    add(KIND_KNIGHT, s, OPENING, line * 5);
    add(KIND_KNIGHT, s, ENDGAME, line * 5);
  }
  for (int s = 0; s < 64; s++) add(KIND_KNIGHT, s, OPENING, KNIGHT_RANK[s / 8] * 5);
  // Comes on top of the general terms: a far corner totals -40 + 5 - 100 = -135 in the opening
  // before the weight.
  add(KIND_KNIGHT, sq(0, 7), OPENING, -100);
  add(KIND_KNIGHT, sq(7, 7), OPENING, -100);
  scale(KIND_KNIGHT, weight);
}

void build_bishop(int weight) {
  for (int s = 0; s < 64; s++) {
    int line = BISHOP_LINE[s % 8] + BISHOP_LINE[s / 8];
    add(KIND_BISHOP, s, OPENING, line * 2);
    add(KIND_BISHOP, s, ENDGAME, line * 3);
  }
  // Penalises the back rank in the opening only, on top of the line terms.
  for (int f = 0; f < 8; f++) add(KIND_BISHOP, sq(f, 0), OPENING, -10);
  // Walks both long diagonals at once. They share no square, since i never equals 7 - i, so no
  // square gets the 4 twice.
  for (int i = 0; i < 8; i++) {
    add(KIND_BISHOP, sq(i, i), OPENING, 4);
    add(KIND_BISHOP, sq(i, 7 - i), OPENING, 4);
  }
  scale(KIND_BISHOP, weight);
}

void build_rook(int weight) {
  for (int s = 0; s < 64; s++) add(KIND_ROOK, s, OPENING, ROOK_FILE[s % 8] * 3);
  scale(KIND_ROOK, weight);
}

void build_queen(int weight) {
  // The centre matters for the queen only in the endgame; the opening holds just the back-rank
  // penalty.
  for (int s = 0; s < 64; s++) add(KIND_QUEEN, s, ENDGAME, (QUEEN_LINE[s % 8] + QUEEN_LINE[s / 8]) * 4);
  for (int f = 0; f < 8; f++) add(KIND_QUEEN, sq(f, 0), OPENING, -5);
  scale(KIND_QUEEN, weight);
}

void build_king(int king_weight, int activity_weight) {
  for (int s = 0; s < 64; s++) {
    add(KIND_KING, s, ENDGAME, (KING_LINE[s % 8] + KING_LINE[s / 8]) * 12);
    add(KIND_KING, s, OPENING, KING_FILE[s % 8] * 10);
    add(KIND_KING, s, OPENING, KING_RANK[s / 8] * 10);
  }
  // The king's stages answer to different options, so each is scaled alone: shelter by the king
  // weight, centralisation by the activity weight.
  scale_stage(KIND_KING, OPENING, king_weight);
  scale_stage(KIND_KING, ENDGAME, activity_weight);
}

// Black tables are the negated, vertically mirrored white ones.
void build_black() {
  for (int kind = 0; kind < 12; kind += 2) {
    for (int s = 0; s < 64; s++) {
      for (int stage = 0; stage < 2; stage++) {
        // s ^ 56 flips the rank and keeps the file, so square 4 reads from 60. The negation lets
        // values of both colours be summed into a White-minus-Black score.
        piece_square[kind + 1][s][stage] = static_cast<int16_t>(-piece_square[kind][s ^ 56][stage]);
      }
    }
  }
}

}  // namespace

void pst_build() {
  int activity = weight_of("Piece Activity");
  int king = weight_of("King Safety");
  int pawn = weight_of("Pawn Structure");
  // Clearing first makes a rebuild after an option change start afresh instead of adding to the
  // old tables.
  for (auto& kind : piece_square) {
    for (auto& square : kind) square[OPENING] = square[ENDGAME] = 0;
  }
  build_pawn(pawn);
  build_knight(activity);
  build_bishop(activity);
  build_rook(activity);
  build_queen(activity);
  build_king(king, activity);
  // Must come last, since it copies the White tables with their weights already applied.
  build_black();
}
