// King safety: enemy pieces that can come next to the king, and the pawn
// shelter and pawn storm in front of it. Opening stage only.
#include "board/attacks.h"
#include "board/squares.h"
#include "eval/evaluate.h"
#include "eval/terms.h"

int king_attack_weight[256];
const int king_attack_scale[16] = {0,   0,   128, 192, 224, 240, 248, 252,
                                   254, 255, 256, 256, 256, 256, 256, 256};

namespace {

// Penalty for the pieces of the other side that can approach me's king.
int attack_penalty(const board& b, int me) {
  const int o = me ^ 1;
  const int king = b.piece_squares[me][0];
  int count = 0, weight = 0;
  for (const int* p = b.piece_squares[o] + 1; *p != 0; p++) {
    const int piece = b.piece_at[*p];
    if (piece_approaches_king(b, piece, *p, king)) {
      count++;
      weight += king_attack_weight[piece];
    }
  }
  return (weight * 20 * king_attack_scale[count]) >> 8;
}

// Shelter of me's king, counting the castling squares it may still reach.
int shelter_penalty(const board& b, int me) {
  const int s = king_shelter(b, b.piece_squares[me][0], me);
  const int king_side = me == WHITE ? 1 : 4;
  const int queen_side = me == WHITE ? 2 : 8;
  int best = s;
  if (b.castle_rights & king_side) {
    const int g = king_shelter(b, me == WHITE ? G1 : G8, me);
    if (g < best) best = g;
  }
  if (b.castle_rights & queen_side) {
    const int q = king_shelter(b, me == WHITE ? B1 : B8, me);
    if (q < best) best = q;
  }
  return (s + best) >> 1;
}

}  // namespace

void king_attack_weights_init() {
  for (int code = 0; code < 256; code++) king_attack_weight[code] = 0;
  for (int flag = 1; flag <= 2; flag++) {
    king_attack_weight[KNIGHT_BIT | flag] = 1;
    king_attack_weight[BISHOP_BIT | flag] = 1;
    king_attack_weight[ROOK_BIT | flag] = 2;
    king_attack_weight[QUEEN_BITS | flag] = 4;
  }
}

namespace {

// By the rank bits of one file (ranks counted from the colour's own side, bit 0 its
// first rank): the shelter charge of the lowest of them, 36 - (11 - rank)^2 with rank
// 11 for none, and the storm charge of the highest, by its rank coordinate 7, 8 or 9.
struct file_tables {
  int shelter[256];
  int storm[256];
};

constexpr file_tables make_file_tables() {
  file_tables t{};
  for (int m = 0; m < 256; m++) {
    int low = 11, high = 4;
    for (int i = 7; i >= 0; i--) {
      if (m & (1 << i)) low = i + 4;
    }
    for (int i = 0; i < 8; i++) {
      if (m & (1 << i)) high = i + 4;
    }
    const int d = 11 - low;
    t.shelter[m] = 36 - d * d;
    t.storm[m] = high == 7 ? 10 : high == 8 ? 30 : high == 9 ? 60 : 0;
  }
  return t;
}

constexpr file_tables FILE_TABLES = make_file_tables();

}  // namespace

int file_shelter(const board& b, int file, int rank, int colour) {
  return FILE_TABLES.shelter[b.pawn_rank_bits[colour][file] & ranks_from[rank]];
}

int file_storm(const board& b, int file, int colour) {
  return FILE_TABLES.storm[b.pawn_rank_bits[colour ^ 1][file]];
}

int king_shelter(const board& b, int square, int colour) {
  const int f = square_file(square);
  const int r = relative_rank(square, colour);
  int p = 2 * file_shelter(b, f, r, colour);
  if (f > 4) p += file_shelter(b, f - 1, r, colour);
  if (f < 11) p += file_shelter(b, f + 1, r, colour);
  if (p == 0) p = 11;
  // The files beside the board hold no pawns, and no pawns make no storm.
  return p + file_storm(b, f - 1, colour) + file_storm(b, f, colour) +
         file_storm(b, f + 1, colour);
}

void eval_king_safety(const board& b, const material_entry& mat_info, int& opening,
                      int& endgame) {
  int sum[2] = {0, 0};
  for (int me = 0; me < 2; me++) {
    if (mat_info.cflags[me] & 8) sum[me] -= attack_penalty(b, me);
  }
  for (int me = 0; me < 2; me++) {
    if (mat_info.cflags[me] & 8) sum[me] -= shelter_penalty(b, me);
  }
  opening += ((sum[WHITE] - sum[BLACK]) * king_weight) >> 8;
  (void)endgame;  // the king's dangers are an opening matter only
}
