// The tablebase bridge: loading the library, its cache and directory, and probes.
#include "knowledge/tablebase.h"

#include <cstring>

#include "ground/options.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "ground/util.h"
#include "knowledge/probe_men.h"

namespace {

// Keeps the library's entry points, cache block and counters in one record, `egtb`, that every
// function here shares. Loading comes first, because it resets the cache size and path; setting
// the cache or the path before it does nothing. Probes stay off until a path call has found tables
// and `men` is above 0. A probe turns the board into counters and square lists, gets a table
// number for them, packs an index with that table's own function and rescales the score that comes
// back.
constexpr int64_t DEFAULT_CACHE_SIZE = int64_t{8} << 20;
constexpr int NO_EP_SQUARE = 127;
// Slots of a square list: three per class of man, the king last.
constexpr int LIST_SLOTS = 16;
constexpr int KING_SLOT = 15;
constexpr int SLOTS_PER_CLASS = 3;

// Entry points in the order they are looked up; every one must be present.
const char* const SYMBOL_NAMES[] = {
    "IDescFindFromCounters", "VTbCloseFiles",     "FTbSetCacheSize",
    "FRegisteredFun",        "PfnIndCalcFun",     "FReadTableToMemory",
    "FMapTableToMemory",     "L_TbtProbeTable",   "IInitializeTb",
};
constexpr int SYMBOL_COUNT = sizeof SYMBOL_NAMES / sizeof SYMBOL_NAMES[0];

struct egtb_bridge {
  void* handle;
  bool loaded;
  int64_t cache_size;
  // Owned by the bridge: allocated when the size is set, freed at the next size change or on
  // unload.
  void* cache;
  int men;
  char path[EGTB_PATH_SIZE];
  int64_t probes;
  int64_t hits;
  egtb_find_function find_table;
  egtb_cache_function set_cache_size;
  egtb_registered_function registered;
  egtb_index_finder index_function;
  egtb_probe_function probe_table;
  egtb_initialize_function initialize;
};

egtb_bridge egtb = {nullptr, false, DEFAULT_CACHE_SIZE, nullptr, 0, {}, 0, 0,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

template <typename function>
function symbol_as(void* address) {
  return reinterpret_cast<function>(address);
}

// The probe arguments of one board.
struct egtb_men_lists {
  // White's five classes, then Black's.
  int counters[10];
  int squares[2][LIST_SLOTS];
};

// Puts one man in its colour's counters and list; false when its kind has no slot left.
bool egtb_place(egtb_men_lists& men, int colour, int piece, int square) {
  // The count is also the next free slot: a second rook has class 3 and count 1, so it goes to
  // slot 3 * 3 + 1 = 10. Kings are refused here because their class has no counter.
  int kind_class = men_class(piece);
  if (kind_class >= MEN_CLASS_KING) return false;
  int& count = men.counters[colour * 5 + kind_class];
  if (count >= SLOTS_PER_CLASS) return false;
  men.squares[colour][SLOTS_PER_CLASS * kind_class + count] = men_square64(square);
  count++;
  return true;
}

bool egtb_fill_lists(egtb_men_lists& men, const board& b) {
  // Counts must start at 0 for the slots to fill in order. An unused slot also reads 0, the number
  // of a1, so only the counters tell which slots hold men.
  memset(&men, 0, sizeof men);
  for (int colour = WHITE; colour <= BLACK; colour++) {
    // Entry 0 is the king, stored separately below; a 0 ends the list.
    for (int i = 1; i < 32 && b.piece_squares[colour][i] != 0; i++) {
      int square = b.piece_squares[colour][i];
      if (!egtb_place(men, colour, b.piece_at[square], square)) return false;
    }
    for (int i = 0; i < 16 && b.pawn_squares[colour][i] != 0; i++) {
      int square = b.pawn_squares[colour][i];
      if (!egtb_place(men, colour, b.piece_at[square], square)) return false;
    }
    men.squares[colour][KING_SLOT] = men_square64(b.piece_squares[colour][0]);
  }
  return true;
}

void egtb_forget_library() {
  egtb.handle = nullptr;
  egtb.loaded = false;
  egtb.find_table = nullptr;
  egtb.set_cache_size = nullptr;
  egtb.registered = nullptr;
  egtb.index_function = nullptr;
  egtb.probe_table = nullptr;
  egtb.initialize = nullptr;
}

}  // namespace

void egtb_load_library() {
  // Must run before the record is cleared: with `loaded` already false it would return early, and
  // the old handle and cache block would be lost.
  egtb_unload();
  egtb_forget_library();
  egtb.cache_size = DEFAULT_CACHE_SIZE;
  egtb.cache = nullptr;
  egtb.men = 0;
  egtb.path[0] = '\0';
  egtb.probes = 0;
  egtb.hits = 0;
  void* handle = library_load("egtb.dll");
  if (handle == nullptr) {
    send_line("info string egtb: LoadLibrary failed (x64-EXE, you need a 64-bit libegtb.so)");
    return;
  }
  void* symbols[SYMBOL_COUNT];
  bool complete = true;
  for (int i = 0; i < SYMBOL_COUNT; i++) {
    symbols[i] = library_symbol(handle, SYMBOL_NAMES[i]);
    if (symbols[i] == nullptr) complete = false;
  }
  // All nine names are required, though only six addresses are kept.
  if (!complete) {
    // The dash is byte 0x96 of the Windows-1252 code page.
    send_line("info string egtb: fehlende Symbole \x96 EGTB wird deaktiviert");
    library_free(handle);
    return;
  }
  egtb.handle = handle;
  // The subscripts are places in SYMBOL_NAMES, so reordering the names means changing these too.
  egtb.find_table = symbol_as<egtb_find_function>(symbols[0]);
  egtb.set_cache_size = symbol_as<egtb_cache_function>(symbols[2]);
  egtb.registered = symbol_as<egtb_registered_function>(symbols[3]);
  egtb.index_function = symbol_as<egtb_index_finder>(symbols[4]);
  egtb.probe_table = symbol_as<egtb_probe_function>(symbols[7]);
  egtb.initialize = symbol_as<egtb_initialize_function>(symbols[8]);
  egtb.loaded = true;
  send_line("info string egtb library loaded");
}

void egtb_set_cache(int megabytes) {
  if (!egtb.loaded) return;
  // The old block goes first, so the two are never held at once.
  mem_free(egtb.cache);
  egtb.cache_size = static_cast<int64_t>(men_cache_megabytes(megabytes)) << 20;
  egtb.cache = my_malloc(static_cast<size_t>(egtb.cache_size));
  egtb.set_cache_size(egtb.cache, egtb.cache_size);
}

void tb_path(const char* text) {
  if (!egtb.loaded || text_is_empty(text)) return;
  // At most 255 characters, which leaves room for the terminator that strcpy writes.
  if (strlen(text) > EGTB_PATH_SIZE - 1) {
    send_line("info string NalimovPath too long (%zu characters, at most %d): the previous path is kept",
              strlen(text), EGTB_PATH_SIZE - 1);
    return;
  }
  if (text_equal_nocase(text, "<empty>")) return;
  strcpy(egtb.path, text);
  // A directory without tables gives 0 here, which switches probing off even if an earlier path
  // had worked.
  egtb.men = egtb.initialize(egtb.path);
}

int egtb_score_to_value(int score) {
  // Counts in plies from 30000: mate in one, 32766, becomes 29999, and mate in three, 32764,
  // becomes 29995. On the losing side -32766 becomes -30000 and -32765 becomes -29998.
  if (score > 0) return 29999 - 2 * (32766 - score);
  if (score < 0) return 2 * (score + 32766) - 30000;
  return 0;
}

// On false, `value` is left as it was. A probe is counted once tables are available, even if the
// position then turns out to have none.
bool egtb_probe(const board& b, int& value) {
  if (!option_is_on("EGTB") || !egtb.loaded || egtb.men == 0) return false;
  egtb.probes++;
  egtb_men_lists men;
  if (!egtb_fill_lists(men, b)) return false;  // more men of a kind than any table holds
  int table = egtb.find_table(men.counters);
  if (table == 0) return false;
  int side = b.side_to_move;
  int* first = men.squares[WHITE];
  int* second = men.squares[BLACK];
  int exchanged = 0;
  // A negative number means the table has the colours the other way round. For -7 the lists trade
  // places, side 1 becomes 0 and table 7 is asked; the squares go over unturned, with the flag set
  // so that the library mirrors them.
  if (table < 0) {
    side = 1 - side;
    first = men.squares[BLACK];
    second = men.squares[WHITE];
    exchanged = 1;
    table = -table;
  }
  if (egtb.registered(table, side) == 0) return false;
  egtb_index_function index_of = egtb.index_function(table, side);
  if (index_of == nullptr) return false;
  int ep_square = b.ep_target != 0 ? men_square64(b.ep_target) : NO_EP_SQUARE;
  uint64_t index = index_of(first, second, ep_square, exchanged);
  int score = egtb.probe_table(table, side, index);
  // Must be caught before the conversion, which would turn 32767 into a win of 30001.
  if (score == EGTB_NO_VALUE) return false;
  egtb.hits++;
  value = egtb_score_to_value(score);
  return true;
}

void egtb_reset_counters() {
  if (!egtb.loaded) return;
  egtb.probes = 0;
  egtb.hits = 0;
}

// Unloading leaves the stored counts alone, so the check is what makes them read 0 afterwards.
int64_t egtb_hit_count() { return egtb.loaded ? egtb.hits : 0; }

int64_t egtb_probe_count() { return egtb.loaded ? egtb.probes : 0; }

int egtb_men() { return egtb.men; }

void egtb_unload() {
  if (!egtb.loaded) return;
  // The function pointers are cleared after the library is freed because they point into its code.
  mem_free(egtb.cache);
  egtb.cache = nullptr;
  library_free(egtb.handle);
  egtb_forget_library();
  egtb.men = 0;
}
