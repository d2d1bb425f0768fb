// libegbb.so: the engine's bitbase entry points over the Syzygy probing library.
#include "knowledge/libraries/egbb_library.h"

#include <tbprobe.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <string>

namespace {

constexpr int NO_VALUE = 99999;
constexpr int PIECE_PAIRS = 3;
constexpr int BLACK_PIECES = 6;
enum egbb_piece_kind { KIND_KING = 1, KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT, KIND_PAWN };

// The Syzygy library opens and maps a table when a probe first needs it, and Debian
// builds it without a lock of its own: a table mapped by two threads at once would be
// broken. So loads, and probes that may still meet a table not yet mapped, take turns
// under this lock. Loading a directory maps all of its tables at once; from then on
// the library only reads, and probes go without the lock. A thread that finds the
// lock taken spins (yielding its time slice after a while) rather than sleeping.
std::atomic<bool> egbb_busy{false};
constexpr int SPINS_BEFORE_YIELD = 1000;

void egbb_lock_take() {
  int spins = 0;
  while (egbb_busy.exchange(true, std::memory_order_acquire)) {
    while (egbb_busy.load(std::memory_order_relaxed)) {
      if (++spins < SPINS_BEFORE_YIELD) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      } else {
        std::this_thread::yield();
      }
    }
  }
}

void egbb_lock_release() { egbb_busy.store(false, std::memory_order_release); }

struct egbb_lock_guard {
  egbb_lock_guard() { egbb_lock_take(); }
  ~egbb_lock_guard() { egbb_lock_release(); }
  egbb_lock_guard(const egbb_lock_guard&) = delete;
  egbb_lock_guard& operator=(const egbb_lock_guard&) = delete;
};

// What the Syzygy library has been given. It is initialised again only for another
// directory: it cannot be freed, nor be given an empty path once its tables are in use.
struct egbb_library_state {
  bool tables;  // a directory with tables is loaded
  bool mapped;  // every table of the directory has been mapped
  std::string directory;
};

egbb_library_state state = {false, false, std::string()};
// Tables loaded and all of them mapped: probes need no lock. Set with release at the
// end of a load, so a probe that sees it sees the library's tables too.
std::atomic<bool> probes_unlocked{false};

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

uint64_t bit_of(int square) { return uint64_t{1} << square; }

// Every square a man of the given kind and colour attacks.
uint64_t man_attacks(int kind, int colour, int square, uint64_t occupied) {
  switch (kind) {
    case KIND_KING: return tb_king_attacks(square);
    case KIND_QUEEN: return tb_queen_attacks(square, occupied);
    case KIND_ROOK: return tb_rook_attacks(square, occupied);
    case KIND_BISHOP: return tb_bishop_attacks(square, occupied);
    case KIND_KNIGHT: return tb_knight_attacks(square);
    default: {
      int file = square % 8;
      int ahead = colour == 0 ? square + 8 : square - 8;
      uint64_t attacks = 0;
      if (file > 0) attacks |= bit_of(ahead - 1);
      if (file < 7) attacks |= bit_of(ahead + 1);
      return attacks;
    }
  }
}

int kind_of_letter(char letter) {
  switch (letter) {
    case 'K': return KIND_KING;
    case 'Q': return KIND_QUEEN;
    case 'R': return KIND_ROOK;
    case 'B': return KIND_BISHOP;
    case 'N': return KIND_KNIGHT;
    case 'P': return KIND_PAWN;
    default: return 0;
  }
}

// Maps the table of a file name such as "KRPvKN" by probing one position of its men,
// White to move, in which White can capture nothing and gives no check (so the probe
// reaches the table itself rather than settling the position by a capture). False when
// no such position was found or the probe failed.
bool table_map(const std::string& name) {
  struct man {
    int colour;
    int kind;
  };
  man men[PIECE_PAIRS + 2];
  int count = 0;
  int colour = 0;
  for (char letter : name) {
    if (letter == 'v') {
      colour = 1;
      continue;
    }
    int kind = kind_of_letter(letter);
    if (kind == 0) return false;
    if (count == PIECE_PAIRS + 2) return true;  // more men than a probe passes: never asked
    men[count++] = {colour, kind};
  }
  uint32_t seed = 12345;
  for (int attempt = 0; attempt < 100000; attempt++) {
    egbb_position position{};
    int squares[PIECE_PAIRS + 2];
    bool placed = true;
    for (int i = 0; i < count && placed; i++) {
      seed = seed * 1664525u + 1013904223u;
      squares[i] = static_cast<int>(seed >> 26);
      // Pawns stay off the ranks where they promote next move.
      if (men[i].kind == KIND_PAWN && (squares[i] < 16 || squares[i] >= 48)) placed = false;
      placed = placed && position_add(position, men[i].colour, men[i].kind, squares[i]);
    }
    if (!placed) continue;
    uint64_t occupied = position.colour[0] | position.colour[1];
    uint64_t white_attacks = 0;
    uint64_t black_attacks = 0;
    for (int i = 0; i < count; i++) {
      uint64_t attacks = man_attacks(men[i].kind, men[i].colour, squares[i], occupied);
      (men[i].colour == 0 ? white_attacks : black_attacks) |= attacks;
    }
    if ((white_attacks & position.colour[1]) != 0) continue;
    if ((black_attacks & position.kings & position.colour[0]) != 0) continue;
    unsigned result = tb_probe_wdl(position.colour[0], position.colour[1], position.kings,
                                   position.queens, position.rooks, position.bishops,
                                   position.knights, position.pawns, 0, 0, 0, true);
    return result != TB_RESULT_FAILED;
  }
  return false;
}

// Maps every win/draw/loss table of the directory; false when one could not be.
bool tables_map(const std::string& directory) {
  std::error_code error;
  std::filesystem::directory_iterator files(directory, error);
  if (error) return false;
  bool all = true;
  for (const std::filesystem::directory_entry& file : files) {
    const std::filesystem::path& path = file.path();
    if (path.extension() != ".rtbw") continue;
    all = table_map(path.stem().string()) && all;
  }
  return all;
}

}  // namespace

int load_egbb_5men(char* path, int, int) {
  egbb_lock_guard guard;
  probes_unlocked.store(false, std::memory_order_relaxed);
  std::string directory = path != nullptr ? path : "";
  if (directory.empty()) {
    state.tables = false;
    return 0;
  }
  if (directory != state.directory) {
    state.directory = directory;
    tb_init(directory.c_str());
    state.mapped = TB_LARGEST > 0 && tables_map(directory);
  }
  state.tables = TB_LARGEST > 0;
  probes_unlocked.store(state.tables && state.mapped, std::memory_order_release);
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
  if (probes_unlocked.load(std::memory_order_acquire)) {
    if (men > TB_LARGEST) return NO_VALUE;
    result = tb_probe_wdl(position.colour[0], position.colour[1], position.kings, position.queens,
                          position.rooks, position.bishops, position.knights, position.pawns, 0,
                          0, 0, side == 0);
  } else {
    egbb_lock_guard guard;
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
