// The self-play match's opening lines and Chess960 start positions.
#include "tools/match.h"

#include <cstdio>

// Played from the start position; their lengths vary from 6 to 24 plies, so White moves
// first after some and Black after others.
const char* const match_openings[MATCH_OPENING_COUNT] = {
    "c2c4 c7c5 g1f3 g8f6 g2g3 b7b6 f1g2 c8b7 b1c3 e7e6 e1g1 f8e7 d2d4 c5d4 d1d4 d7d6 f1d1 a7a6",
    "c2c4 e7e5 b1c3 g8f6 g1f3 b8c6",
    "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4 a2a4 c8f5",
    "d2d4 d7d5 c2c4 e7e6 b1c3 c7c5 c4d5 e6d5 g1f3 b8c6 g2g3 g8f6 f1g2 f8e7 e1g1 e8g8 c1g5",
    "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 e7e6 e2e3 b8d7 f1d3",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 h7h6 g5h4 b7b6",
    "d2d4 f7f5 g2g3 g8f6 f1g2 e7e6 c2c4 d7d5 g1f3 c7c6 e1g1 f8d6 b2b3 d8e7",
    "d2d4 g8f6 c2c4 c7c5 d4d5 b7b5 c4b5 a7a6 b5a6 g7g6 b1c3 c8a6",
    "d2d4 g8f6 c2c4 c7c5 d4d5 e7e6 b1c3 e6d5 c4d5 d7d6 e2e4 g7g6",
    "d2d4 g8f6 c2c4 g7g6 g2g3 f8g7 f1g2 e8g8 g1f3 d7d5 c4d5 f6d5 e1g1",
    "d2d4 g8f6 c2c4 g7g6 b1c3 d7d5 c4d5 f6d5 e2e4 d5c3 b2c3 f8g7 f1c4 c7c5 g1e2",
    "d2d4 g8f6 c2c4 e7e6 g1f3 d7d5 g2g3 f8e7 f1g2 e8g8",
    "d2d4 g8f6 c2c4 e7e6 g1f3 f8b4 c1d2 d8e7 g2g3",
    "d2d4 g8f6 c2c4 e7e6 g1f3 b7b6 g2g3",
    "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 d1c2 e8g8 a2a3 b4c3 c2c3",
    "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 e2e3 e8g8 f1d3 d7d5 g1f3 c7c5 e1g1",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 g2g3 e8g8 f1g2 d7d6 g1f3 b8d7 e1g1 e7e5 e2e4",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 f2f3 e8g8 c1e3 e7e5 g1e2 c7c6",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3 e8g8 f1e2 e7e5 e1g1 b8c6 d4d5 c6e7 f3e1 f6d7 c1e3 f7f5 f2f3 f5f4 e3f2 g6g5",
    "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 g8f6 g1f3 c7c6 f1c4",
    "e2e4 g8f6 e4e5 f6d5 d2d4 d7d6 g1f3",
    "e2e4 d7d6 d2d4 g8f6 b1c3 g7g6 g1f3 f8g7 f1e2 e8g8 e1g1 c7c6",
    "e2e4 d7d6 d2d4 g8f6 b1c3 g7g6 f2f4 f8g7 g1f3 e8g8",
    "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5 g1f3 e7e6 f1e2 c6c5",
    "e2e4 c7c6 d2d4 d7d5 e4d5 c6d5 c2c4 g8f6 b1c3 e7e6 g1f3",
    "e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5 e4g3 f5g6 h2h4 h7h6 g1f3 b8d7 h4h5 g6h7 f1d3 h7d3 d1d3",
    "e2e4 c7c5 c2c3 d7d5 e4d5 d8d5 d2d4 g8f6 g1f3 e7e6",
    "e2e4 c7c5 b1c3 b8c6 g2g3 g7g6 f1g2 f8g7 d2d3 d7d6 f2f4 e7e6 g1f3 g8e7 e1g1 e8g8",
    "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6 b1c3 e7e5 d4b5 d7d6 c1g5 a7a6 b5a3 b7b5 g5f6 g7f6 c3d5 f6f5",
    "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g7g6 c2c4 g8f6 b1c3 d7d6 f1e2",
    "e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 b8c6 b1c3 a7a6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 b8c6 c1g5 e7e6 d1d2 a7a6 e1c1 h7h6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 g7g6 c1e3 f8g7 f2f3 e8g8 d1d2 b8c6 f1c4 c8d7 e1c1 c6e5 c4b3 a8c8",
    "e2e4 e7e6 d2d4 d7d5 e4e5 c7c5 c2c3 b8c6 g1f3 d8b6 a2a3 c5c4",
    "e2e4 e7e6 d2d4 d7d5 b1d2 g8f6 e4e5 f6d7 c2c3 c7c5 f1d3 b8c6",
    "e2e4 e7e6 d2d4 d7d5 b1c3 f8b4 e4e5 c7c5 a2a3 b4c3 b2c3 g8e7",
    "e2e4 e7e5 g1f3 d7d6 d2d4 e5d4 f3d4 g8f6 b1c3 f8e7",
    "e2e4 e7e5 g1f3 g8f6 f3e5 d7d6 e5f3 f6e4 d2d4 d6d5 f1d3",
    "e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4",
    "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 d2d3 g8f6 c2c3 d7d6 b2b4 c5b6 a2a4 a7a6",
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 d2d4 e5d4 d1d4 d8d4 f3d4",
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 b7b5 a4b3 f8c5",
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f6e4 d2d4 b7b5 a4b3 d7d5 d4e5 c8e6",
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c8b7 d2d4 f8e8 b1d2",
    "f2f4 d7d5 g1f3 g8f6 b2b3 g7g6 c1b2 f8g7 e2e3 e8g8 f1e2 c7c5 e1g1 b8c6 f3e5",
    "g1f3 g8f6 d2d4 d7d5 e2e3 e7e6 c2c3 c7c5 f1d3",
    "g1f3 g8f6 g2g3 g7g6 f1g2 f8g7 e1g1 e8g8 d2d3 d7d6 e2e4",
};

namespace {

// The squares of the first rank the knights take among the five left free once the
// bishops and the queen stand, by the number's last digit (0..9).
const char* const KNIGHT_PLACES[10] = {"NN---", "N-N--", "N--N-", "N---N", "-NN--",
                                       "-N-N-", "-N--N", "--NN-", "--N-N", "---NN"};

// Puts `piece` on the `index`-th still empty file of `rank` (counting from a).
void place_on_free_file(char* rank, int index, char piece) {
  for (int file = 0; file < 8; file++) {
    if (rank[file] != ' ') continue;
    if (index-- == 0) {
      rank[file] = piece;
      return;
    }
  }
}

}  // namespace

bool chess960_start_fen(int number, char* buffer, int size) {
  if (number < 0 || number >= CHESS960_START_COUNT) return false;
  char rank[9] = "        ";
  rank[2 * (number % 4) + 1] = 'B';  // the bishop of the light squares: b, d, f or h
  number /= 4;
  rank[2 * (number % 4)] = 'B';  // the bishop of the dark squares: a, c, e or g
  number /= 4;
  place_on_free_file(rank, number % 6, 'Q');
  number /= 6;
  const char* knights = KNIGHT_PLACES[number];
  int free_index = 0;
  for (int file = 0; file < 8; file++) {
    if (rank[file] != ' ') continue;
    if (knights[free_index++] == 'N') rank[file] = 'N';
  }
  // The three files left hold a rook, the king and a rook, in this order.
  const char rest[] = "RKR";
  int rook_files[2] = {0, 0};
  for (int file = 0, i = 0; file < 8; file++) {
    if (rank[file] != ' ') continue;
    rank[file] = rest[i];
    if (i != 1) rook_files[i / 2] = file;
    i++;
  }
  char lower[9];
  for (int file = 0; file < 8; file++) lower[file] = static_cast<char>(rank[file] - 'A' + 'a');
  lower[8] = '\0';
  const char king_side = static_cast<char>('A' + rook_files[1]);
  const char queen_side = static_cast<char>('A' + rook_files[0]);
  const int written = snprintf(buffer, static_cast<size_t>(size), "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %c%c%c%c - 0 1",
                               lower, rank, king_side, queen_side, king_side - 'A' + 'a', queen_side - 'A' + 'a');
  return written > 0 && written < size;
}

int match_chess960_number(int opening) { return (CHESS960_STANDARD_START + 397 * opening) % CHESS960_START_COUNT; }
