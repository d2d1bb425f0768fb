// libegbb.so: the engine's bitbase entry points over the Syzygy probing library.
#include "knowledge/libraries/egbb_library.h"

#include <tbprobe.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int NO_VALUE = 99999;
constexpr int PIECE_PAIRS = 3;
constexpr int BLACK_PIECES = 6;
enum egbb_piece_kind { KIND_KING = 1, KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT, KIND_PAWN };

// The Syzygy library opens and maps a table when a probe first needs it, and Debian
// builds it without a lock of its own: a table mapped by two threads at once would be
// broken. So loads, and probes that may still meet a table not yet mapped, take turns
// under this lock. Loading a directory maps all of its win/draw/loss tables of up to
// five men at once; from then on the 5-men probes of the search only read, and go
// without the lock (the whole-position and root probes, which may open larger or
// distance tables, still take turns). A thread that finds the lock taken spins
// (yielding its time slice after a while) rather than sleeping.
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
// Tables loaded and all of them mapped: 5-men probes need no lock. Set with release at the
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

// The Syzygy result for the side to move as the engine reads it: a win or a loss that the
// fifty-move rule spoils is a draw.
int wdl_answer(unsigned wdl) {
  switch (wdl) {
    case TB_WIN: return 1;
    case TB_LOSS: return -1;
    case TB_DRAW:
    case TB_CURSED_WIN:
    case TB_BLESSED_LOSS: return 0;
    default: return NO_VALUE;
  }
}

// Builds the position from the engine's men; false when they are not a position.
bool position_from_men(egbb_position& position, int men, const int* pieces, const int* squares) {
  int kings[2] = {0, 0};
  for (int i = 0; i < men; i++) {
    if (pieces[i] < KIND_KING || pieces[i] > KIND_PAWN + BLACK_PIECES) return false;
    int colour = pieces[i] > BLACK_PIECES ? 1 : 0;
    int kind = pieces[i] - BLACK_PIECES * colour;
    if (kind == KIND_KING) kings[colour]++;
    if (!position_add(position, colour, kind, squares[i])) return false;
  }
  return kings[0] == 1 && kings[1] == 1;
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

// Whether a man of `colour` attacks `square`.
bool square_attacked(const egbb_position& p, int colour, int square) {
  const uint64_t occupied = p.colour[0] | p.colour[1];
  const struct {
    uint64_t men;
    int kind;
  } kinds[] = {{p.kings, KIND_KING},     {p.queens, KIND_QUEEN},   {p.rooks, KIND_ROOK},
               {p.bishops, KIND_BISHOP}, {p.knights, KIND_KNIGHT}, {p.pawns, KIND_PAWN}};
  for (const auto& kind : kinds) {
    for (uint64_t men = kind.men & p.colour[colour]; men != 0; men &= men - 1) {
      int from = __builtin_ctzll(men);
      if ((man_attacks(kind.kind, colour, from, occupied) & bit_of(square)) != 0) return true;
    }
  }
  return false;
}

// Whether the position can be probed with `side` to move: the side not to move is not
// in check (so the kings do not touch either). The Syzygy library takes that for
// granted and aborts the process on such a position.
bool position_playable(const egbb_position& p, int side) {
  const uint64_t king = p.kings & p.colour[side ^ 1];
  return king != 0 && !square_attacked(p, side, __builtin_ctzll(king));
}

// The en-passant square as the Syzygy library takes it (0: none), or -1 when it does
// not fit the position: it must lie on the sixth rank (Black's third) with White to
// move (Black), empty, with the square the pawn came from empty and the enemy pawn that
// just passed it right in front.
int en_passant_square(const egbb_position& p, int side, int en_passant) {
  if (en_passant == -1) return 0;
  if (en_passant < 0 || en_passant >= 64) return -1;
  const int rank = side == 0 ? 5 : 2;
  if (en_passant / 8 != rank) return -1;
  const int from = side == 0 ? en_passant + 8 : en_passant - 8;
  const int pawn = side == 0 ? en_passant - 8 : en_passant + 8;
  const uint64_t occupied = p.colour[0] | p.colour[1];
  if ((occupied & (bit_of(en_passant) | bit_of(from))) != 0) return -1;
  if ((p.pawns & p.colour[side ^ 1] & bit_of(pawn)) == 0) return -1;
  return en_passant;
}

// The fifty-move clock as the Syzygy library takes it: it keeps the clock in one byte,
// and every clock past the limit behaves alike, so it is held to 0..101.
unsigned fifty_clock(int fifty) {
  constexpr int PAST_THE_LIMIT = 101;
  return static_cast<unsigned>(fifty < 0 ? 0 : fifty > PAST_THE_LIMIT ? PAST_THE_LIMIT : fifty);
}

// The engine's move code of a Syzygy root result: destination, origin, promotion.
int move_of_result(unsigned result) {
  int promotion = 0;
  switch (TB_GET_PROMOTES(result)) {
    case TB_PROMOTES_QUEEN: promotion = KIND_QUEEN; break;
    case TB_PROMOTES_ROOK: promotion = KIND_ROOK; break;
    case TB_PROMOTES_BISHOP: promotion = KIND_BISHOP; break;
    case TB_PROMOTES_KNIGHT: promotion = KIND_KNIGHT; break;
    default: break;
  }
  return static_cast<int>(TB_GET_TO(result)) | static_cast<int>(TB_GET_FROM(result)) << 6 |
         promotion << 12;
}

int move_of_ranked(TbMove move) {
  static const int PROMOTIONS[5] = {0, KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT};
  unsigned promotes = TB_MOVE_PROMOTES(move);
  return static_cast<int>(TB_MOVE_TO(move)) | static_cast<int>(TB_MOVE_FROM(move)) << 6 |
         (promotes < 5 ? PROMOTIONS[promotes] : 0) << 12;
}

// Win/draw/loss tables alone rank each move by its result after a zeroed clock:
// the rank's sign is the result, and a rank below the largest one is spoilt by the
// fifty-move rule.
int wdl_rank_answer(int rank) {
  constexpr int WIN_RANK = 1000;
  if (rank >= WIN_RANK) return 1;
  if (rank <= -WIN_RANK) return -1;
  return 0;
}

// Both root probes of the Syzygy library, `ep` and `fifty` already as it takes them.
// Caller holds the lock.
int probe_root_moves(const egbb_position& p, int side, unsigned ep, unsigned fifty, int* count,
                     int* moves, int* results, int* distances) {
  static unsigned dtz_results[TB_MAX_MOVES];
  // A mated or stalemated side has no move: the list stays empty.
  dtz_results[0] = TB_RESULT_FAILED;
  unsigned root = tb_probe_root(p.colour[0], p.colour[1], p.kings, p.queens, p.rooks, p.bishops,
                                p.knights, p.pawns, fifty, 0, ep, side == 0, dtz_results);
  int best = NO_VALUE;
  if (root != TB_RESULT_FAILED) {
    for (int i = 0; i < TB_MAX_MOVES && dtz_results[i] != TB_RESULT_FAILED; i++) {
      moves[i] = move_of_result(dtz_results[i]);
      results[i] = wdl_answer(TB_GET_WDL(dtz_results[i]));
      distances[i] = static_cast<int>(TB_GET_DTZ(dtz_results[i]));
      if (best == NO_VALUE || results[i] > best) best = results[i];
      *count = i + 1;
    }
    return *count > 0 ? best : NO_VALUE;
  }
  // No distance-to-zero table: the win/draw/loss tables alone.
  static TbRootMoves ranked;
  ranked.size = 0;
  if (tb_probe_root_wdl(p.colour[0], p.colour[1], p.kings, p.queens, p.rooks, p.bishops,
                        p.knights, p.pawns, fifty, 0, ep, side == 0, true, &ranked) == 0) {
    return NO_VALUE;
  }
  for (unsigned i = 0; i < ranked.size && i < TB_MAX_MOVES; i++) {
    moves[i] = move_of_ranked(ranked.moves[i].move);
    results[i] = wdl_rank_answer(ranked.moves[i].tbRank);
    distances[i] = -1;
    if (best == NO_VALUE || results[i] > best) best = results[i];
    *count = static_cast<int>(i) + 1;
  }
  return best;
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

// Maps every win/draw/loss table of up to five men in the directory; false when one
// could not be.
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
  if (!position_playable(position, side)) return NO_VALUE;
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
  return wdl_answer(result);
}

int probe_egbb_position(int side, int en_passant, int fifty, int men, const int* pieces,
                        const int* squares, int* move_count, int* moves, int* results,
                        int* distances) {
  if (move_count != nullptr) *move_count = 0;
  if (men == 0) {
    egbb_lock_guard guard;
    return state.tables ? static_cast<int>(TB_LARGEST) : 0;
  }
  constexpr int MOST_MEN = 32;
  if ((side != 0 && side != 1) || men < 2 || men > MOST_MEN || pieces == nullptr ||
      squares == nullptr) {
    return NO_VALUE;
  }
  egbb_position position{};
  if (!position_from_men(position, men, pieces, squares) || !position_playable(position, side)) {
    return NO_VALUE;
  }
  const int ep = en_passant_square(position, side, en_passant);
  if (ep < 0) return NO_VALUE;
  egbb_lock_guard guard;
  if (!state.tables || static_cast<unsigned>(men) > TB_LARGEST) return NO_VALUE;
  if (move_count == nullptr || moves == nullptr || results == nullptr || distances == nullptr) {
    return wdl_answer(tb_probe_wdl(position.colour[0], position.colour[1], position.kings,
                                   position.queens, position.rooks, position.bishops,
                                   position.knights, position.pawns, 0, 0,
                                   static_cast<unsigned>(ep), side == 0));
  }
  return probe_root_moves(position, side, static_cast<unsigned>(ep), fifty_clock(fifty),
                          move_count, moves, results, distances);
}
