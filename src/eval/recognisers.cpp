// Draws recognised from a few rules, without search, for positions of at most
// four men whose material the material table marks as decidable.
#include "eval/recognisers.h"

#include "board/squares.h"
#include "eval/material.h"

namespace {

inline int file_of(int square) { return square & 15; }
inline int rank_of(int square) { return square >> 4; }

// Mirrors the three squares so that the pawn's side plays upwards with its
// pawn on files a to d. `flip_ranks` is set when that side is Black.
void normalise(int& pawn, int& other, int& defender, bool flip_ranks) {
  if (flip_ranks) {
    pawn ^= 0xF0;
    other ^= 0xF0;
    defender ^= 0xF0;
  }
  if (file_of(pawn) >= 8) {
    pawn ^= 0x0F;
    other ^= 0x0F;
    defender ^= 0x0F;
  }
}

bool bishops_share_colour(const board& b) {
  return square_colour(b.piece_squares[WHITE][1]) == square_colour(b.piece_squares[BLACK][1]);
}

}  // namespace

bool kpk_draw(int pawn, int king, int defender, int stm) {
  if (defender == pawn + 16) {
    if (rank_of(pawn) < 10) return true;
    const bool behind = king == pawn - 15 || king == pawn - 17;
    if (stm == 0 ? behind : !behind) return true;
  } else if (defender == pawn + 32) {
    if (rank_of(pawn) < 9 || stm == 1 || (king != pawn - 1 && king != pawn + 1)) return true;
  } else if (stm == 0 && defender == king + 32) {
    if (king == pawn - 1 || king == pawn + 1) return true;
    if ((king == pawn + 15 || king == pawn + 16 || king == pawn + 17) && rank_of(pawn) < 8)
      return true;
  }
  // A rook pawn draws when the defender reaches the corner or holds the
  // pawn's king shut in on the rook file.
  if (file_of(pawn) == 4) {
    if (square_distance(defender, A8) <= 1) return true;
    const int rank = rank_of(pawn) + (rank_of(pawn) == 5 ? 1 : 0);
    if (file_of(king) == 4 && file_of(defender) == 6 && rank < rank_of(defender)) return true;
  }
  return false;
}

bool kbpk_draw(int pawn, int bishop, int defender) {
  return file_of(pawn) == 4 && square_distance(defender, A8) <= 1 &&
         square_colour(bishop) == 0;
}

bool recognised_draw(const board& b, int thread) {
  if (b.total_men >= 5) return false;
  material_entry mat_info;
  material_lookup(mat_info, b, thread);
  if ((mat_info.flags & 1) == 0) return false;
  switch (mat_info.endgame_code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      return true;
    case 6:
    case 7: {
      const int side = mat_info.endgame_code == 6 ? WHITE : BLACK;
      int pawn = b.pawn_squares[side][0];
      int king = b.piece_squares[side][0];
      int defender = b.piece_squares[side ^ 1][0];
      normalise(pawn, king, defender, side == BLACK);
      return kpk_draw(pawn, king, defender, b.side_to_move ^ side);
    }
    case 22:
      return bishops_share_colour(b);
    case 27:
    case 28: {
      const int side = mat_info.endgame_code == 27 ? WHITE : BLACK;
      int pawn = b.pawn_squares[side][0];
      int bishop = b.piece_squares[side][1];
      int defender = b.piece_squares[side ^ 1][0];
      normalise(pawn, bishop, defender, side == BLACK);
      return kbpk_draw(pawn, bishop, defender);
    }
    default:
      return false;
  }
}
