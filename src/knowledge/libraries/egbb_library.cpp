// libegbb.so: the engine's bitbase entry points over the Syzygy probing library.
#include "knowledge/libraries/egbb_library.h"

#include <tbprobe.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace {

constexpr int NO_VALUE = 99999;
constexpr int PIECE_PAIRS = 3;
constexpr int BLACK_PIECES = 6;
enum egbb_piece_kind { KIND_KING = 1, KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT, KIND_PAWN };

// The Syzygy library maps its tables lazily and keeps no lock of its own, so probes
// and loads take turns.
std::mutex egbb_lock;

// What the Syzygy library has been given. It is initialised again only for another
// directory: it cannot be freed, nor be given an empty path once its tables are in use.
struct egbb_library_state {
  bool tables;  // a directory with tables is loaded
  std::string directory;
};

egbb_library_state state = {false, std::string()};

// The position as the Syzygy library takes it.
struct egbb_position {
  uint64_t colour[2];
  uint64_t kings, queens, rooks, bishops, knights, pawns;
};

bool square_valid(int square) { return square >= 0 && square < 64; }

// Adds one man; false when the square is taken or the man cannot stand there.
bool position_add(egbb_position& position, int colour, int kind, int square) {
  if (!square_valid(square)) return false;
  uint64_t bit = uint64_t{1} << square;
  if (((position.colour[0] | position.colour[1]) & bit) != 0) return false;
  uint64_t* kind_set = nullptr;
  switch (kind) {
    case KIND_KING: kind_set = &position.kings; break;
    case KIND_QUEEN: kind_set = &position.queens; break;
    case KIND_ROOK: kind_set = &position.rooks; break;
    case KIND_BISHOP: kind_set = &position.bishops; break;
    case KIND_KNIGHT: kind_set = &position.knights; break;
    case KIND_PAWN:
      if (square < 8 || square >= 56) return false;
      kind_set = &position.pawns;
      break;
    default: return false;
  }
  *kind_set |= bit;
  position.colour[colour] |= bit;
  return true;
}

}  // namespace

int load_egbb_5men(char* path, int, int) {
  std::lock_guard<std::mutex> guard(egbb_lock);
  std::string directory = path != nullptr ? path : "";
  if (directory.empty()) {
    state.tables = false;
    return 0;
  }
  if (directory != state.directory) {
    state.directory = directory;
    tb_init(directory.c_str());
  }
  state.tables = TB_LARGEST > 0;
  return state.tables ? 1 : 0;
}

int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                    int square2, int piece3, int square3) {
  if (side != 0 && side != 1) return NO_VALUE;
  egbb_position position{};
  if (!position_add(position, 0, KIND_KING, white_king) ||
      !position_add(position, 1, KIND_KING, black_king)) {
    return NO_VALUE;
  }
  const int pieces[PIECE_PAIRS] = {piece1, piece2, piece3};
  const int squares[PIECE_PAIRS] = {square1, square2, square3};
  unsigned men = 2;
  for (int i = 0; i < PIECE_PAIRS; i++) {
    if (pieces[i] == 0) continue;
    int colour = pieces[i] > BLACK_PIECES ? 1 : 0;
    int kind = pieces[i] - BLACK_PIECES * colour;
    if (kind == KIND_KING || !position_add(position, colour, kind, squares[i])) return NO_VALUE;
    men++;
  }
  unsigned result;
  {
    std::lock_guard<std::mutex> guard(egbb_lock);
    if (!state.tables || men > TB_LARGEST) return NO_VALUE;
    result = tb_probe_wdl(position.colour[0], position.colour[1], position.kings, position.queens,
                          position.rooks, position.bishops, position.knights, position.pawns, 0,
                          0, 0, side == 0);
  }
  switch (result) {
    case TB_WIN: return 1;
    case TB_LOSS: return -1;
    case TB_DRAW:
    case TB_CURSED_WIN:
    case TB_BLESSED_LOSS: return 0;
    default: return NO_VALUE;
  }
}
