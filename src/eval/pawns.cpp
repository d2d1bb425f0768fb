// Pawn structure: the rank mask tables and the per-thread pawn table.
#include "eval/pawns.h"

#include <atomic>
#include <cstring>

#include "board/squares.h"
#include "eval/terms.h"
#include "ground/options.h"
#include "ground/util.h"

// These tables are indexed by a rank coordinate: 4 to 11 are on the board and the rest hold 0, so
// a caller may step one or two ranks past an edge without a test. In a mask, bit 0 stands for
// coordinate 4. Everything here is 0 until pawn_masks_init has run.
int rank_bit[16];
int ranks_below[16];
int ranks_up_to[16];
int ranks_above[16];
int ranks_from[16];
int rank_ahead_1[16];
int ranks_ahead_2[16];
int rank_behind_1[16];
int ranks_behind_2[16];
// These four are indexed by a whole 8-bit mask. The empty mask gives lowest 11 and highest 4, so
// test for it before trusting either.
uint8_t lowest_rank[256];
uint8_t highest_rank[256];
uint8_t rank_count[256];
uint8_t ranks_mirrored[256];
// How far a bonus has grown from its low to its high value at each relative rank, in 1/256 units.
int advance_scale[16];

namespace {

constexpr int PAWN_TABLE_SLOTS = 16384;

// Each thread reads and writes only its own row during lookups, so the slots need no lock.
pawn_entry pawn_table[MAX_THREADS][PAWN_TABLE_SLOTS];
// Works as a modulus only while the slot count is a power of two.
uint32_t pawn_index_mask = PAWN_TABLE_SLOTS - 1;
// Whether a thread's table may hold an entry: only those are emptied, so that a new
// game with one thread clears one table, not all of them. Set by the thread on a miss,
// read when no search runs.
std::atomic<bool> pawn_table_used[MAX_THREADS];
// In 1/256 units. It is already multiplied into the stored entries, so a change has to empty the
// table.
int pawn_weight = 256;

// Scores of one side's pawns, before the weight.
struct pawn_sums {
  int opening;
  int endgame;
};

bool on_board_coordinate(int x) { return x >= 4 && x <= 11; }

// Number of set bits of a mask restricted to the given rank bits.
int count_in(int mask, int bits) { return rank_count[mask & bits & 255]; }

// The other side's pawns of a file, in this side's relative ranks.
int enemy_ranks(const board& b, int colour, int file) {
  // Each side's bits count from its own first rank. An enemy pawn on its second rank has bit 1,
  // which mirrors to bit 6, this side's seventh.
  return ranks_mirrored[b.pawn_rank_bits[colour ^ 1][file]];
}

// Whether a backward pawn on (file, rank), rank at least the fourth, can be
// supported by a pawn two or three ranks behind it on a neighbouring file: the
// squares tried are those of the file `adjacent`.
bool backward_rescued_sideways(const board& b, int colour, int file, int rank, int adjacent) {
  const int both = b.pawn_rank_bits[colour][adjacent] | enemy_ranks(b, colour, adjacent);
  const int neighbours = b.pawn_rank_bits[colour][file - 1] | b.pawn_rank_bits[colour][file + 1];
  // A supporter two ranks behind needs one step to stand diagonally behind the pawn, so only that
  // square must be free of pawns and safe.
  if (neighbours & rank_bit[rank - 2]) {
    return (both & rank_behind_1[rank]) == 0 && pawn_square_safe(b, colour, adjacent, rank - 1);
  }
  // From the second rank the supporter reaches the same square by a double step, so both squares
  // it crosses are tested.
  if (rank == 8 && (neighbours & rank_bit[5])) {
    return (both & ranks_behind_2[8]) == 0 && pawn_square_safe(b, colour, adjacent, 7) &&
           pawn_square_safe(b, colour, adjacent, 6);
  }
  return false;
}

void score_pawn(const board& b, int colour, int square, uint8_t& flags, uint8_t& passed,
                int& file_mask, pawn_sums& sums) {
  const int f = square_file(square);
  const int r = relative_rank(square, colour);
  const int* own = b.pawn_rank_bits[colour];

  // rank_bit serves for files too, since file coordinates also run from 4 to 11.
  file_mask |= rank_bit[f];
  if (r == 5) flags |= 1;
  if (r == 10) flags |= 2;

  const int adjacent = own[f - 1] | own[f + 1];
  const int file_pawns = own[f] | enemy_ranks(b, colour, f);
  const bool connected = (adjacent & (rank_bit[r] | rank_bit[r - 1])) != 0;
  // Only a pawn with an own pawn behind it is charged, so two pawns on a file cost one penalty and
  // three cost two.
  const bool doubled = (own[f] & ranks_below[r]) != 0;
  const bool isolated = adjacent == 0;
  bool backward = false;
  bool weak = false;

  // Backward is assumed first, then withdrawn if the pawn can step up level with a neighbour or a
  // neighbour can come up to support it.
  if (!isolated && !connected) {
    backward = true;
    if (adjacent & rank_ahead_1[r]) {
      if ((file_pawns & rank_ahead_1[r]) == 0 && pawn_square_safe(b, colour, f, r + 1))
        backward = false;
    } else if (r == 5 && (adjacent & rank_bit[7])) {
      if ((file_pawns & ranks_ahead_2[5]) == 0 && pawn_square_safe(b, colour, f, 6) &&
          pawn_square_safe(b, colour, f, 7))
        backward = false;
    }
    // All the neighbours are ahead, and pawns cannot move back, so none can ever support this one.
    if (backward && (adjacent & ranks_up_to[r]) == 0) {
      weak = true;
    } else if (backward && r >= 7) {
      if (f > 4 && backward_rescued_sideways(b, colour, f, r, f - 1)) backward = false;
      if (backward && f < 11 && backward_rescued_sideways(b, colour, f, r, f + 1))
        backward = false;
    }
  }

  const bool phalanx =
      connected && (adjacent & rank_bit[r]) && pawn_square_safe(b, colour, f, r);
  // Own pawns ahead count as well, so at most the front pawn of a file is open. That is why one
  // passed bit per file is enough.
  const bool open = (file_pawns & ranks_above[r]) == 0;
  const int enemy_beside = enemy_ranks(b, colour, f - 1) | enemy_ranks(b, colour, f + 1);
  const bool is_passed = open && (enemy_beside & ranks_above[r]) == 0;
  const bool candidate = open && !is_passed && pawn_is_candidate(b, colour, f, r);
  if (is_passed) passed |= rank_bit[f];

  if (doubled) {
    sums.opening -= 10;
    sums.endgame -= 20;
  }
  // At most one of these three charges applies, on top of any doubled charge. An open file raises
  // the opening part, not the endgame part.
  if (isolated) {
    sums.opening -= open ? 20 : 10;
    sums.endgame -= 20;
  } else if (weak) {
    sums.opening -= open ? 16 : 8;
    sums.endgame -= 10;
  } else if (backward) {
    sums.opening -= open ? 10 : 5;
    sums.endgame -= 10;
  }
  if (connected) {
    sums.opening += phalanx ? 2 : 1;
    // A passed pawn earns points here only when connected; the others are just recorded in the
    // passed bits.
    if (is_passed) {
      sums.opening += advance_value(1, 11, r);
      sums.endgame += advance_value(2, 22, r);
    }
  }
  if (candidate) {
    sums.opening += advance_value(5, 55, r);
    sums.endgame += advance_value(10, 110, r);
  }
}

// The front pawn of a side whose pawns share one file with no enemy pawn
// beside them ahead of the rearmost one; 0 otherwise.
uint8_t single_file_of(const board& b, int colour, int file_mask) {
  // Also covers a side without pawns, whose mask is 0.
  if (rank_count[file_mask] != 1) return 0;
  const int f = lowest_rank[file_mask];
  const int own = b.pawn_rank_bits[colour][f];
  const int r = lowest_rank[own];
  const int enemy_beside = enemy_ranks(b, colour, f - 1) | enemy_ranks(b, colour, f + 1);
  if (enemy_beside & ranks_above[r]) return 0;
  // The rank is relative to the side: front pawn on rank 8 of file 5 gives 0x85. A real result is
  // never 0, because files start at 4.
  return static_cast<uint8_t>((highest_rank[own] << 4) | f);
}

}  // namespace

void pawn_masks_init() {
  // Must be filled completely first, as the next loop reads entries up to two places either side
  // of x.
  for (int x = 0; x < 16; x++) rank_bit[x] = on_board_coordinate(x) ? 1 << (x - 4) : 0;
  for (int x = 0; x < 16; x++) {
    if (!on_board_coordinate(x)) {
      ranks_below[x] = ranks_up_to[x] = ranks_above[x] = ranks_from[x] = 0;
      rank_ahead_1[x] = ranks_ahead_2[x] = rank_behind_1[x] = ranks_behind_2[x] = 0;
      continue;
    }
    // For x = 6 the bit is 4, which gives below 3, up to 7, above 248 and from 252.
    ranks_below[x] = rank_bit[x] - 1;
    ranks_up_to[x] = ranks_below[x] | rank_bit[x];
    ranks_above[x] = ranks_up_to[x] ^ 255;
    ranks_from[x] = ranks_above[x] | rank_bit[x];
    rank_ahead_1[x] = rank_bit[x + 1];
    ranks_ahead_2[x] = rank_bit[x + 1] | rank_bit[x + 2];
    rank_behind_1[x] = rank_bit[x - 1];
    ranks_behind_2[x] = rank_bit[x - 1] | rank_bit[x - 2];
  }
  for (int m = 0; m < 256; m++) {
    int low = 11, high = 4, count = 0, mirrored = 0;
    // Runs downwards so that the last bit found, the lowest, is the one kept.
    for (int i = 7; i >= 0; i--) {
      if (m & (1 << i)) low = i + 4;
    }
    for (int i = 0; i < 8; i++) {
      if (m & (1 << i)) {
        high = i + 4;
        count++;
        mirrored |= 1 << (7 - i);
      }
    }
    lowest_rank[m] = static_cast<uint8_t>(low);
    highest_rank[m] = static_cast<uint8_t>(high);
    rank_count[m] = static_cast<uint8_t>(count);
    ranks_mirrored[m] = static_cast<uint8_t>(mirrored);
  }
}

// Reads an option, so options_init must have run before; option_get treats a missing name as
// fatal.
void pawn_table_init() {
  pawn_weight = eval_weight_of(option_int("Pawn Structure"));
  for (int x = 0; x < 16; x++) advance_scale[x] = 0;
  advance_scale[7] = 26;
  advance_scale[8] = 77;
  advance_scale[9] = 154;
  advance_scale[10] = 256;
  pawn_index_mask = PAWN_TABLE_SLOTS - 1;
  pawn_table_clear();
}

void pawn_table_clear() {
  for (int thread = 0; thread < MAX_THREADS; thread++) {
    if (!pawn_table_used[thread].load(std::memory_order_relaxed)) continue;
    std::memset(pawn_table[thread], 0, sizeof pawn_table[thread]);
    pawn_table_used[thread].store(false, std::memory_order_relaxed);
  }
}

void pawn_set_weight(int value) {
  pawn_weight = eval_weight_of(value);
  pawn_table_clear();
}

// The low bits of the key choose the slot and the high 32 bits confirm it. A miss computes the
// entry and overwrites whatever the slot held.
void pawn_lookup(pawn_entry& entry, const board& b, int thread) {
  const uint64_t key = b.pawn_hash_key;
  const uint32_t check = static_cast<uint32_t>(key >> 32);
  pawn_entry& slot = pawn_table[thread][static_cast<uint32_t>(key) & pawn_index_mask];
  if (slot.key_check == check) {
    entry = slot;
    return;
  }
  pawn_compute(entry, b);
  // Set after pawn_compute, which resets the field to 0.
  entry.key_check = check;
  slot = entry;
  if (!pawn_table_used[thread].load(std::memory_order_relaxed)) {
    pawn_table_used[thread].store(true, std::memory_order_relaxed);
  }
}

void pawn_compute(pawn_entry& entry, const board& b) {
  pawn_sums sums[2] = {{0, 0}, {0, 0}};
  int file_mask[2] = {0, 0};
  entry.key_check = 0;
  for (int c = 0; c < 2; c++) {
    entry.flags[c] = 0;
    entry.passed_bits[c] = 0;
    for (const int* p = b.pawn_squares[c]; *p != 0; p++) {
      score_pawn(b, c, *p, entry.flags[c], entry.passed_bits[c], file_mask[c], sums[c]);
    }
  }
  // White minus Black. The division truncates towards zero, so swapping the two sides negates the
  // score exactly.
  entry.opening = score_to_int16((sums[0].opening - sums[1].opening) * pawn_weight / 256);
  entry.endgame = score_to_int16((sums[0].endgame - sums[1].endgame) * pawn_weight / 256);
  // Has to follow the loop above, which collects the file masks.
  for (int c = 0; c < 2; c++) entry.single_file[c] = single_file_of(b, c, file_mask[c]);
}

// Compares own pawns guarding the square with enemy pawns attacking it; pieces are ignored. One
// against one is safe, one against two is not.
bool pawn_square_safe(const board& b, int colour, int file, int rank) {
  const int own = count_in(b.pawn_rank_bits[colour][file - 1], rank_bit[rank - 1]) +
                  count_in(b.pawn_rank_bits[colour][file + 1], rank_bit[rank - 1]);
  const int enemy = count_in(enemy_ranks(b, colour, file - 1), rank_bit[rank + 1]) +
                    count_in(enemy_ranks(b, colour, file + 1), rank_bit[rank + 1]);
  return own - enemy >= 0;
}

// Neighbours level with or behind the pawn must at least equal the enemy pawns ahead on those
// files. The caller has already checked that the pawn's own file is open.
bool pawn_is_candidate(const board& b, int colour, int file, int rank) {
  const int own = count_in(b.pawn_rank_bits[colour][file - 1], ranks_up_to[rank]) +
                  count_in(b.pawn_rank_bits[colour][file + 1], ranks_up_to[rank]);
  const int enemy = count_in(enemy_ranks(b, colour, file - 1), ranks_above[rank]) +
                    count_in(enemy_ranks(b, colour, file + 1), ranks_above[rank]);
  if (own - enemy < 0) return false;
  return pawn_square_safe(b, colour, file, rank);
}

// Rounds to nearest for high >= low. advance_value(10, 110, 8) is 10 + (100 * 77 + 128) / 256 =
// 40, and rank 10 gives the full 110.
int advance_value(int low, int high, int rank) {
  return low + ((high - low) * advance_scale[rank] + 128) / 256;
}
