// The bitbase bridge: loading the library, its directory and cache, and probes.
#include "knowledge/bitbase.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "ground/options.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "ground/util.h"
#include "knowledge/probe_men.h"

namespace {

constexpr int DEFAULT_CACHE_SIZE = 4 << 20;
constexpr int BITBASE_MEN = 5;
// Men besides the two kings that a probe can pass.
constexpr int PROBE_MEN = 3;

struct egbb_bridge {
  void* handle;
  bool loaded;
  bool ready;
  int cache_size;
  int men;
  char path[EGBB_PATH_SIZE];  // the directory loaded
  egbb_load_function load;
  egbb_probe_function probe;
  egbb_position_function position;  // optional
  int table_men;                    // largest table the position entry point covers
  // The directories the two path options name, with their separator ("": none).
  // SyzygyPath, when it names one, is the directory loaded, else EgbbPath.
  char egbb_directory[EGBB_PATH_SIZE];
  char syzygy_directory[EGBB_PATH_SIZE];
};

egbb_bridge egbb = {nullptr, false, false, DEFAULT_CACHE_SIZE, 0, {}, nullptr, nullptr, nullptr, 0,
                    {}, {}};
// Every search thread probes; a lost count under contention does no harm.
std::atomic<int64_t> egbb_probes{0};
std::atomic<int64_t> egbb_hits{0};

// Library piece codes: king 1, queen 2, rook 3, bishop 4, knight 5, pawn 6; Black's
// are 6 more.
int egbb_piece_code(int piece, int colour) { return 6 - men_class(piece) + 6 * colour; }

void egbb_forget_library() {
  egbb.handle = nullptr;
  egbb.loaded = false;
  egbb.ready = false;
  egbb.men = 0;
  egbb.load = nullptr;
  egbb.probe = nullptr;
  egbb.position = nullptr;
  egbb.table_men = 0;
}

void egbb_load_bitbases() {
  egbb.load(egbb.path, egbb.cache_size, EGBB_LOAD_MODE);
  egbb.ready = true;
  egbb.men = BITBASE_MEN;
  egbb.table_men = 0;
  if (egbb.position != nullptr) {
    int men = egbb.position(0, -1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    egbb.table_men = men > 0 && men <= 32 ? men : 0;
  }
}

// Unloads the tables: the library is given an empty directory, which leaves it none,
// and nothing is probed until a directory is set again.
void egbb_unload_bitbases() {
  if (egbb.ready) {
    egbb.path[0] = '\0';
    egbb.load(egbb.path, egbb.cache_size, EGBB_LOAD_MODE);
  }
  egbb.ready = false;
  egbb.men = 0;
  egbb.table_men = 0;
}

// Loads the directory in use: SyzygyPath's when it names one, else EgbbPath's, else none.
void egbb_load_directory_in_use() {
  const char* directory =
      egbb.syzygy_directory[0] != '\0' ? egbb.syzygy_directory : egbb.egbb_directory;
  if (directory[0] == '\0') {
    egbb_unload_bitbases();
    return;
  }
  strcpy(egbb.path, directory);
  egbb_load_bitbases();
}

// A path option's value names a directory unless it is blank or "<empty>" (any case,
// spaces around it aside).
bool egbb_names_directory(const char* text) {
  while (isspace(static_cast<unsigned char>(*text))) text++;
  size_t length = strlen(text);
  while (length > 0 && isspace(static_cast<unsigned char>(text[length - 1]))) length--;
  if (length == 0) return false;
  static const char EMPTY[] = "<empty>";
  if (length != sizeof EMPTY - 1) return true;
  for (size_t i = 0; i < length; i++) {
    if (tolower(static_cast<unsigned char>(text[i])) != EMPTY[i]) return true;
  }
  return false;
}

// Stores one path option's directory, its separator appended (none for a value that
// names no directory), and loads the directory then in use. A path too long is refused
// and the previous one kept.
void egbb_set_directory(const char* option, char* directory, const char* text) {
  if (!egbb.loaded) return;
  if (text == nullptr) text = "";
  size_t length = strlen(text);
  // Room is left for the separator that is appended.
  if (length > EGBB_PATH_SIZE - 2) {
    send_line("info string %s too long (%zu characters, at most %d): the previous path is kept",
              option, length, EGBB_PATH_SIZE - 2);
    return;
  }
  if (!egbb_names_directory(text)) {
    directory[0] = '\0';
  } else {
    strcpy(directory, text);
    char last = text[length - 1];
    if (last != '/' && last != '\\') {
      directory[length] = strchr(text, '\\') != nullptr ? '\\' : '/';
      directory[length + 1] = '\0';
    }
  }
  egbb_load_directory_in_use();
}

// Every man of a board, kings included, as the position entry point takes them.
int egbb_board_men(const board& b, int pieces[32], int squares[32]) {
  int count = 0;
  for (int colour = WHITE; colour <= BLACK; colour++) {
    for (int list = 0; list < 2; list++) {
      const int* men = list == 0 ? b.piece_squares[colour] : b.pawn_squares[colour];
      int size = list == 0 ? 32 : 16;
      for (int i = 0; i < size && men[i] != 0 && count < 32; i++) {
        pieces[count] = egbb_piece_code(b.piece_at[men[i]], colour);
        squares[count] = men_square64(men[i]);
        count++;
      }
    }
  }
  return count;
}

int egbb_en_passant(const board& b) { return b.ep_target != 0 ? men_square64(b.ep_target) : -1; }

// More men than the 5-men entry point takes, or an en-passant square: the
// whole-position entry point.
int egbb_probe_position(const board& b) {
  if (egbb.position == nullptr || b.total_men > egbb.table_men) return EGBB_NO_VALUE;
  int pieces[32];
  int squares[32];
  int men = egbb_board_men(b, pieces, squares);
  return egbb.position(b.side_to_move, egbb_en_passant(b), 0, men, pieces, squares, nullptr,
                       nullptr, nullptr, nullptr);
}

// The library's code of an engine move: destination + 64 x origin + 4096 x promotion
// piece (queen 2, rook 3, bishop 4, knight 5).
int egbb_move_code(int move) {
  int code = move_to64(move) | move_from64(move) << 6;
  if (move_is_promotion(move)) code |= (5 - ((move >> 12) & 3)) << 12;
  return code;
}

}  // namespace

void egbb_load_library() {
  egbb_unload();
  egbb_forget_library();
  egbb.cache_size = DEFAULT_CACHE_SIZE;
  egbb.path[0] = '\0';
  egbb.egbb_directory[0] = '\0';
  egbb.syzygy_directory[0] = '\0';
  egbb_probes = 0;
  egbb_hits = 0;
  void* handle = library_load("egbb.dll");
  if (handle == nullptr) {
    send_line("info string egbb: LoadLibrary failed (x64-EXE, you need a 64-bit libegbb.so)");
    return;
  }
  void* load = library_symbol(handle, "load_egbb_5men");
  void* probe = library_symbol(handle, "probe_egbb_5men");
  void* position = library_symbol(handle, "probe_egbb_position");
  if (load == nullptr || probe == nullptr) {
    // The dash is byte 0x96 of the Windows-1252 code page.
    send_line("info string egbb: fehlende Symbole \x96 EGBB wird deaktiviert");
    library_free(handle);
    return;
  }
  egbb.handle = handle;
  egbb.load = reinterpret_cast<egbb_load_function>(load);
  egbb.probe = reinterpret_cast<egbb_probe_function>(probe);
  egbb.position = reinterpret_cast<egbb_position_function>(position);
  egbb.loaded = true;
  send_line("info string egbb library loaded");
}

void egbb_path(const char* text) { egbb_set_directory("EgbbPath", egbb.egbb_directory, text); }

void egbb_syzygy_path(const char* text) {
  egbb_set_directory("SyzygyPath", egbb.syzygy_directory, text);
}

bool egbb_enabled() { return egbb.syzygy_directory[0] != '\0' || option_is_on("EGBB"); }

void egbb_set_cache(int megabytes) {
  if (!egbb.loaded) return;
  egbb.cache_size = men_cache_megabytes(megabytes) << 20;
  if (egbb.ready) egbb_load_bitbases();
}

bool egbb_probe(const board& b, int& value) {
  if (!egbb.loaded || !egbb.ready || !egbb_enabled()) return false;
  // The bitbases know nothing of castling: a position with a right left is not theirs.
  if (b.castle_rights != 0) return false;
  egbb_probes.fetch_add(1, std::memory_order_relaxed);
  int pieces[PROBE_MEN] = {};
  int squares[PROBE_MEN] = {};
  int count = 0;
  bool beyond = false;
  for (int colour = WHITE; colour <= BLACK && !beyond; colour++) {
    // Pieces besides the king first, then pawns.
    for (int list = 0; list < 2 && !beyond; list++) {
      const int* men = list == 0 ? &b.piece_squares[colour][1] : b.pawn_squares[colour];
      int size = list == 0 ? 31 : 16;
      for (int i = 0; i < size && men[i] != 0; i++) {
        if (count == PROBE_MEN) {
          beyond = true;
          break;
        }
        pieces[count] = egbb_piece_code(b.piece_at[men[i]], colour);
        squares[count] = men_square64(men[i]);
        count++;
      }
    }
  }
  // The 5-men entry point knows no en-passant square: a position with one, like one
  // of more men, goes to the whole-position entry point (no answer without it).
  int score = beyond || b.ep_target != 0
                  ? egbb_probe_position(b)
                  : egbb.probe(b.side_to_move, men_square64(b.piece_squares[WHITE][0]),
                               men_square64(b.piece_squares[BLACK][0]), pieces[0], squares[0],
                               pieces[1], squares[1], pieces[2], squares[2]);
  value = score;
  if (score == EGBB_NO_VALUE) return false;
  egbb_hits.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void egbb_reset_counters() {
  if (!egbb.loaded) return;
  egbb_probes = 0;
  egbb_hits = 0;
}

int64_t egbb_hit_count() { return egbb.loaded ? egbb_hits.load(std::memory_order_relaxed) : 0; }

int64_t egbb_probe_count() {
  return egbb.loaded ? egbb_probes.load(std::memory_order_relaxed) : 0;
}

int egbb_men() { return egbb.men; }

int egbb_table_men() { return egbb.ready ? egbb.table_men : 0; }

bool egbb_probe_root(const board& b, const move_list& legal, egbb_root_answer& answer) {
  if (!egbb.loaded || !egbb.ready || egbb.position == nullptr || !egbb_enabled()) {
    return false;
  }
  if (b.castle_rights != 0 || b.total_men > egbb.table_men || legal.count == 0) return false;
  egbb_probes.fetch_add(1, std::memory_order_relaxed);
  int pieces[32];
  int squares[32];
  int men = egbb_board_men(b, pieces, squares);
  int count = 0;
  int moves[MOVE_LIST_SIZE];
  int results[MOVE_LIST_SIZE];
  int distances[MOVE_LIST_SIZE];
  int best = egbb.position(b.side_to_move, egbb_en_passant(b), b.fifty_clock, men, pieces,
                           squares, &count, moves, results, distances);
  // The library must have judged exactly the legal moves.
  if (best == EGBB_NO_VALUE || count != legal.count) return false;
  answer.result = best;
  answer.distances = true;
  for (int i = 0; i < legal.count; i++) {
    int code = egbb_move_code(legal.moves[i]);
    int found = -1;
    for (int j = 0; j < count && found < 0; j++) {
      if (moves[j] == code) found = j;
    }
    if (found < 0 || results[found] < -1 || results[found] > 1) return false;
    answer.results[i] = results[found];
    answer.distances_to_zero[i] = distances[found];
    if (distances[found] < 0) answer.distances = false;
  }
  egbb_hits.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void egbb_unload() {
  if (!egbb.loaded) return;
  library_free(egbb.handle);
  egbb_forget_library();
}
