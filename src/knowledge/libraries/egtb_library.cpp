// libegtb.so: the engine's tablebase entry points over Gaviota's probing library.
#include "knowledge/libraries/egtb_library.h"

#include <gtb-probe.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr int CLASSES = 5;  // pawn, knight, bishop, rook, queen
constexpr int COUNTERS = 2 * CLASSES;
constexpr int MAX_MEN_BESIDE_KINGS = 3;
// Every material with up to three men besides the kings: 1 + 10 + 55 + 220.
constexpr int MATERIAL_COUNT = 286;
constexpr int SLOTS_PER_CLASS = 3;
constexpr int KING_SLOT = 15;
constexpr int NO_VALUE = 32767;
constexpr int MATE_SCORE = 32766;
constexpr int NO_EP_SQUARE = 127;
constexpr int EP_SHIFT = 30;
constexpr int EXCHANGED_SHIFT = 37;
constexpr int64_t DEFAULT_CACHE_SIZE = int64_t{8} << 20;
// Share of the cache, in 128ths, kept for win/draw/loss data; the engine asks only for
// distances to mate.
constexpr int WDL_FRACTION = 8;

struct egtb_material {
  int counts[COUNTERS];  // White's pawns ... queens, then Black's
  int men;               // men besides the kings
};

constexpr std::array<egtb_material, MATERIAL_COUNT> materials_list() {
  std::array<egtb_material, MATERIAL_COUNT> list{};
  int size = 0;
  // Each material as a sorted choice of up to three kinds, a kind chosen again for two
  // or three men of it; COUNTERS stands for "no man".
  for (int a = 0; a <= COUNTERS; a++) {
    for (int b = a; b <= COUNTERS; b++) {
      for (int c = b; c <= COUNTERS; c++) {
        egtb_material m{};
        for (int kind : {a, b, c}) {
          if (kind == COUNTERS) continue;
          m.counts[kind]++;
          m.men++;
        }
        list[size++] = m;
      }
    }
  }
  return list;
}

constexpr std::array<egtb_material, MATERIAL_COUNT> MATERIALS = materials_list();

struct egtb_scheme {
  int scheme;
  const char* extension;
};

// The compressions a table set may come in, the most common first.
constexpr egtb_scheme SCHEMES[] = {
    {tb_CP4, ".gtb.cp4"}, {tb_CP1, ".gtb.cp1"}, {tb_CP2, ".gtb.cp2"},
    {tb_CP3, ".gtb.cp3"}, {tb_UNCOMPRESSED, ".gtb"},
};

struct egtb_library_state {
  bool ready;  // Gaviota is initialised on a directory with tables
  const char** paths;
  int64_t cache_size;
  bool present[MATERIAL_COUNT];
};

egtb_library_state state = {false, nullptr, DEFAULT_CACHE_SIZE, {}};

// The material's place in MATERIALS, -1 when it has too many men for a table.
int material_find(const int* counts) {
  int men = 0;
  for (int i = 0; i < COUNTERS; i++) {
    if (counts[i] < 0 || counts[i] > MAX_MEN_BESIDE_KINGS) return -1;
    men += counts[i];
  }
  if (men > MAX_MEN_BESIDE_KINGS) return -1;
  for (int i = 0; i < MATERIAL_COUNT; i++) {
    if (memcmp(MATERIALS[i].counts, counts, sizeof MATERIALS[i].counts) == 0) return i;
  }
  return -1;
}

// Gaviota's file name: "k", White's men from queen down to pawn, "k", Black's.
std::string material_name(const egtb_material& m) {
  std::string name;
  for (int side = 0; side < 2; side++) {
    name += 'k';
    for (int kind_class = CLASSES - 1; kind_class >= 0; kind_class--) {
      name.append(static_cast<size_t>(m.counts[side * CLASSES + kind_class]), "pnbrq"[kind_class]);
    }
  }
  return name;
}

bool file_present(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

void egtb_close() {
  if (tbcache_is_on()) tbcache_done();
  if (tb_is_initialized()) tb_done();
  if (state.paths != nullptr) state.paths = tbpaths_done(state.paths);
  state.ready = false;
  memset(state.present, 0, sizeof state.present);
}

// Closes the tables when the engine unloads the library.
struct egtb_closer {
  ~egtb_closer() { egtb_close(); }
};
egtb_closer closer;

// Marks the materials whose file is in the directory, in the compression most of them
// come in; the number of men of the largest, 0 when there is none.
int egtb_scan(const std::string& directory, int& scheme) {
  std::string stem = directory;
  if (!stem.empty() && stem.back() != '/') stem += '/';
  int best_found = 0;
  int men = 0;
  for (const egtb_scheme& candidate : SCHEMES) {
    bool present[MATERIAL_COUNT] = {};
    int found = 0;
    int largest = 0;
    for (int i = 0; i < MATERIAL_COUNT; i++) {
      if (MATERIALS[i].men == 0) continue;  // two bare kings have no table
      present[i] = file_present(stem + material_name(MATERIALS[i]) + candidate.extension);
      if (!present[i]) continue;
      found++;
      if (MATERIALS[i].men + 2 > largest) largest = MATERIALS[i].men + 2;
    }
    if (found > best_found) {
      best_found = found;
      men = largest;
      scheme = candidate.scheme;
      memcpy(state.present, present, sizeof present);
    }
  }
  return men;
}

uint64_t index_pack(const egtb_material& m, const int* first, const int* second, int ep_square,
                    int exchanged) {
  uint64_t index = static_cast<uint64_t>(first[KING_SLOT] & 63) |
                   static_cast<uint64_t>(second[KING_SLOT] & 63) << 6;
  int shift = 12;
  for (int side = 0; side < 2; side++) {
    const int* squares = side == 0 ? first : second;
    for (int kind_class = 0; kind_class < CLASSES; kind_class++) {
      for (int n = 0; n < m.counts[side * CLASSES + kind_class]; n++) {
        index |= static_cast<uint64_t>(squares[SLOTS_PER_CLASS * kind_class + n] & 63) << shift;
        shift += 6;
      }
    }
  }
  int ep = ep_square >= 0 && ep_square < 64 ? ep_square : NO_EP_SQUARE;
  index |= static_cast<uint64_t>(ep) << EP_SHIFT;
  index |= static_cast<uint64_t>(exchanged != 0) << EXCHANGED_SHIFT;
  return index;
}

// One index function per material: the engine's lists do not say which slots hold men.
template <int MATERIAL>
uint64_t index_of(int* first, int* second, int ep_square, int exchanged) {
  return index_pack(MATERIALS[MATERIAL], first, second, ep_square, exchanged);
}

template <size_t... MATERIAL>
constexpr std::array<egtb_index_calculator, MATERIAL_COUNT> index_functions(
    std::index_sequence<MATERIAL...>) {
  return {&index_of<static_cast<int>(MATERIAL)>...};
}

constexpr std::array<egtb_index_calculator, MATERIAL_COUNT> INDEX_FUNCTIONS =
    index_functions(std::make_index_sequence<MATERIAL_COUNT>());

bool table_usable(int table) {
  return state.ready && table >= 1 && table <= MATERIAL_COUNT && state.present[table - 1];
}

// Gaviota's answer as the engine's score from the side to move's view.
int score_from(unsigned info, unsigned plies, int side) {
  if (info == tb_DRAW) return 0;
  int winner;
  if (info == tb_WMATE) {
    winner = 0;
  } else if (info == tb_BMATE) {
    winner = 1;
  } else {
    return NO_VALUE;
  }
  int moves = static_cast<int>(plies / 2);
  if (winner == side) return MATE_SCORE - moves;  // mate in moves + 1
  return moves - MATE_SCORE;                       // mated after that many moves
}

}  // namespace

int IInitializeTb(char* path) {
  egtb_close();
  if (path == nullptr || path[0] == '\0') return 0;
  int scheme = tb_CP4;
  int men = egtb_scan(path, scheme);
  if (men == 0) return 0;
  state.paths = tbpaths_init();
  state.paths = tbpaths_add(state.paths, path);
  tb_init(0, scheme, state.paths);
  if (!tb_is_initialized() || tb_availability() == 0) {
    egtb_close();
    return 0;
  }
  tbcache_init(static_cast<size_t>(state.cache_size), WDL_FRACTION);
  state.ready = true;
  return men;
}

int FTbSetCacheSize(void*, int64_t size) {
  state.cache_size = size > 0 ? size : DEFAULT_CACHE_SIZE;
  if (state.ready) tbcache_restart(static_cast<size_t>(state.cache_size), WDL_FRACTION);
  return 1;
}

int IDescFindFromCounters(int* counters) {
  if (!state.ready || counters == nullptr) return 0;
  int own = material_find(counters);
  if (own < 0) return 0;
  if (state.present[own]) return own + 1;
  int exchanged[COUNTERS];
  memcpy(exchanged, counters + CLASSES, CLASSES * sizeof(int));
  memcpy(exchanged + CLASSES, counters, CLASSES * sizeof(int));
  int twin = material_find(exchanged);
  if (twin >= 0 && state.present[twin]) return -(twin + 1);
  return 0;
}

int FRegisteredFun(int table, int side) {
  return table_usable(table) && (side == 0 || side == 1) ? 1 : 0;
}

egtb_index_calculator PfnIndCalcFun(int table, int) {
  if (table < 1 || table > MATERIAL_COUNT) return nullptr;
  return INDEX_FUNCTIONS[table - 1];
}

int L_TbtProbeTable(int table, int side, uint64_t index) {
  if (!table_usable(table) || (side != 0 && side != 1)) return NO_VALUE;
  const egtb_material& m = MATERIALS[table - 1];
  // Turning the board over puts the exchanged colours back where their table has them.
  unsigned flip = (index >> EXCHANGED_SHIFT) & 1 ? 56 : 0;
  unsigned squares[2][MAX_MEN_BESIDE_KINGS + 2];
  unsigned char pieces[2][MAX_MEN_BESIDE_KINGS + 2];
  int count[2] = {0, 0};
  uint64_t occupied = 0;
  auto place = [&](int side_of_man, unsigned square, unsigned char piece) {
    squares[side_of_man][count[side_of_man]] = square;
    pieces[side_of_man][count[side_of_man]++] = piece;
    occupied |= uint64_t{1} << square;
  };
  for (int s = 0; s < 2; s++) {
    place(s, static_cast<unsigned>((index >> (6 * s)) & 63) ^ flip, tb_KING);
  }
  int shift = 12;
  for (int s = 0; s < 2; s++) {
    for (int kind_class = 0; kind_class < CLASSES; kind_class++) {
      for (int n = 0; n < m.counts[s * CLASSES + kind_class]; n++) {
        unsigned square = static_cast<unsigned>((index >> shift) & 63) ^ flip;
        shift += 6;
        if (kind_class == 0 && (square < 8 || square >= 56)) return NO_VALUE;  // no such pawn
        place(s, square, static_cast<unsigned char>(tb_PAWN + kind_class));
      }
    }
  }
  // Two men on one square: not a position.
  if (__builtin_popcountll(occupied) != count[0] + count[1]) return NO_VALUE;
  for (int s = 0; s < 2; s++) {
    squares[s][count[s]] = tb_NOSQUARE;
    pieces[s][count[s]] = tb_NOPIECE;
  }
  unsigned ep = static_cast<unsigned>((index >> EP_SHIFT) & 127);
  unsigned ep_square = ep < 64 ? ep ^ flip : static_cast<unsigned>(tb_NOSQUARE);
  unsigned info = tb_UNKNOWN;
  unsigned plies = 0;
  if (!tb_probe_hard(static_cast<unsigned>(side), ep_square, tb_NOCASTLE, squares[0], squares[1],
                     pieces[0], pieces[1], &info, &plies)) {
    return NO_VALUE;
  }
  return score_from(info, plies, side);
}

void VTbCloseFiles() { egtb_close(); }

int FReadTableToMemory(int, int, unsigned char*) { return 0; }

int FMapTableToMemory(int, int, unsigned char*) { return 0; }
