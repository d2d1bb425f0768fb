// The transposition table.
#include "search/trans.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/move.h"
#include "board/values.h"
#include "ground/options.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "ground/util.h"

// In memory an entry is two 64-bit words, each read and written whole. Every field is
// kept XOR-ed with its value in the empty entry, so a block of zero bytes is a table of
// empty entries: a fresh table needs no pass over its memory (the operating system hands
// out zeroed pages on first touch), which keeps a 1 GiB table from delaying "readyok".
// The first word is kept XOR-ed with the second, so that a probe meeting an entry half
// written by another thread sees a key that does not match rather than mixed fields.
//
// Word 1 (before the XOR with word 2): key_check in bits 32-63, move in 16-31, date in
// 8-15, move_depth in 0-7. Word 2: min_depth in 0-7, max_depth in 8-15, min_value in
// 16-31, max_value in 32-47, eval in 48-63.
namespace {

struct trans_slot {
  uint64_t word[2];
};
static_assert(sizeof(trans_slot) == sizeof(trans_entry) && sizeof(trans_entry) == 16);

constexpr int CLUSTER_SIZE = 4;
constexpr int DEPTH_NONE = -128;
constexpr int DEPTH_MIN = -127;
constexpr int DEPTH_MAX = 127;
constexpr int HASH_MIN_MB = 4;
constexpr int HASH_SMALL_MB = 16;
constexpr int HASH_MAX_MB = 1024;
constexpr size_t WIPE_IN_PLACE_BYTES = size_t{32} << 20;
constexpr int DATE_COUNT = 16;

constexpr uint64_t DEPTH_FLIP = 0x80;  // -128 XOR 0x80 = 0
constexpr uint64_t MIN_FLIP = static_cast<uint16_t>(-SCORE_MATE);
constexpr uint64_t MAX_FLIP = static_cast<uint16_t>(SCORE_MATE);
constexpr uint64_t EVAL_FLIP = static_cast<uint16_t>(SCORE_NONE);

trans_slot* table = nullptr;
uint64_t entry_count = 0;  // N + 3
uint64_t table_mask = 0;   // N - 1
size_t table_bytes = 0;
int current_date = 0;
int date_age[DATE_COUNT];
// The slots the current search has taken, counted by each writing thread on a line of
// its own: one counter written by every thread's saves would bounce between the cores.
struct alignas(64) used_counter {
  std::atomic<int64_t> count{0};
};
// One per search thread and one for any other thread that writes the table.
constexpr int USED_COUNTERS = MAX_THREADS + 1;
used_counter used[USED_COUNTERS];
std::atomic<int> used_counters_taken{0};
thread_local int used_index = -1;

uint64_t encode_first(const trans_entry& e) {
  return static_cast<uint64_t>(e.key_check) << 32 | static_cast<uint64_t>(e.move) << 16 |
         static_cast<uint64_t>(e.date) << 8 | (static_cast<uint8_t>(e.move_depth) ^ DEPTH_FLIP);
}

uint64_t encode_second(const trans_entry& e) {
  return (static_cast<uint8_t>(e.min_depth) ^ DEPTH_FLIP) |
         (static_cast<uint8_t>(e.max_depth) ^ DEPTH_FLIP) << 8 |
         (static_cast<uint16_t>(e.min_value) ^ MIN_FLIP) << 16 |
         (static_cast<uint16_t>(e.max_value) ^ MAX_FLIP) << 32 |
         (static_cast<uint16_t>(e.eval) ^ EVAL_FLIP) << 48;
}

trans_entry decode(uint64_t first, uint64_t second) {
  trans_entry e;
  e.key_check = static_cast<uint32_t>(first >> 32);
  e.move = static_cast<uint16_t>(first >> 16);
  e.date = static_cast<uint8_t>(first >> 8);
  e.move_depth = static_cast<int8_t>((first & 0xFF) ^ DEPTH_FLIP);
  e.min_depth = static_cast<int8_t>((second & 0xFF) ^ DEPTH_FLIP);
  e.max_depth = static_cast<int8_t>((second >> 8 & 0xFF) ^ DEPTH_FLIP);
  e.min_value = static_cast<int16_t>((second >> 16 & 0xFFFF) ^ MIN_FLIP);
  e.max_value = static_cast<int16_t>((second >> 32 & 0xFFFF) ^ MAX_FLIP);
  e.eval = static_cast<int16_t>((second >> 48 & 0xFFFF) ^ EVAL_FLIP);
  return e;
}

// Reads the raw words of a slot; word 0 is returned still XOR-ed with word 1.
void slot_load(const trans_slot& slot, uint64_t& first_mixed, uint64_t& second) {
  first_mixed = std::atomic_ref<const uint64_t>(slot.word[0]).load(std::memory_order_relaxed);
  second = std::atomic_ref<const uint64_t>(slot.word[1]).load(std::memory_order_relaxed);
}

trans_entry slot_read(const trans_slot& slot) {
  uint64_t first_mixed, second;
  slot_load(slot, first_mixed, second);
  return decode(first_mixed ^ second, second);
}

void slot_write(trans_slot& slot, const trans_entry& e) {
  uint64_t second = encode_second(e);
  std::atomic_ref<uint64_t>(slot.word[0])
      .store(encode_first(e) ^ second, std::memory_order_relaxed);
  std::atomic_ref<uint64_t>(slot.word[1]).store(second, std::memory_order_relaxed);
}

uint32_t key_check_of(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void count_used() {
  if (used_index < 0) {
    int taken = used_counters_taken.fetch_add(1, std::memory_order_relaxed);
    used_index = taken < USED_COUNTERS ? taken : USED_COUNTERS - 1;
  }
  std::atomic<int64_t>& count = used[used_index].count;
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Finds the slot of the cluster whose key matches, or null.
trans_slot* cluster_find(uint64_t key, trans_entry& found) {
  trans_slot* cluster = table + (key & table_mask);
  uint32_t check = key_check_of(key);
  for (int i = 0; i < CLUSTER_SIZE; i++) {
    uint64_t first_mixed, second;
    slot_load(cluster[i], first_mixed, second);
    if (static_cast<uint32_t>((first_mixed ^ second) >> 32) == check) {
      found = decode(first_mixed ^ second, second);
      return &cluster[i];
    }
  }
  return nullptr;
}

// The replacement score straight from a slot's raw words: only the date and the three
// depths matter, so the other fields are not decoded.
int replacement_score(uint64_t first, uint64_t second, int& date) {
  date = static_cast<uint8_t>(first >> 8);
  int deepest = static_cast<int8_t>((first & 0xFF) ^ DEPTH_FLIP);
  const int min_depth = static_cast<int8_t>((second & 0xFF) ^ DEPTH_FLIP);
  const int max_depth = static_cast<int8_t>((second >> 8 & 0xFF) ^ DEPTH_FLIP);
  if (min_depth > deepest) deepest = min_depth;
  if (max_depth > deepest) deepest = max_depth;
  return 256 * date_age[date & (DATE_COUNT - 1)] - deepest;
}

// Zeroed memory: the zero bytes are the empty entries (see above).
trans_slot* table_memory(size_t bytes) {
  void* memory = table_memory_allocate(bytes);
  if (memory == nullptr) fatal_error("my_malloc(): malloc(): %s\n", strerror(errno));
  return static_cast<trans_slot*>(memory);
}

}  // namespace

int trans_hash_megabytes(int option_value) {
  if (option_value < HASH_MIN_MB) return HASH_SMALL_MB;
  if (option_value > HASH_MAX_MB) return HASH_MAX_MB;
  return option_value;
}

uint64_t trans_entries_for(int megabytes) {
  uint64_t bytes = static_cast<uint64_t>(trans_hash_megabytes(megabytes)) << 20;
  uint64_t power = 1;
  while (power * 2 <= bytes) power *= 2;
  return power / sizeof(trans_entry);
}

void trans_setup() {
  table = nullptr;
  entry_count = 0;
  table_mask = 0;
  table_bytes = 0;
  trans_use_date(0);
}

void trans_allocate() {
  trans_release();
  uint64_t n = trans_entries_for(option_int("Hash"));
  entry_count = n + CLUSTER_SIZE - 1;
  table_mask = n - 1;
  table_bytes = entry_count * sizeof(trans_slot);
  table = table_memory(table_bytes);
  trans_use_date(0);
}

void trans_release() {
  table_memory_free(table, table_bytes);
  table = nullptr;
  entry_count = 0;
  table_mask = 0;
  table_bytes = 0;
}

void trans_wipe() {
  trans_use_date(0);
  if (table == nullptr) return;
  // A small table is cleared where it is: cheaper than new pages, which cost a fault
  // and their own clearing each.
  if (table_bytes <= WIPE_IN_PLACE_BYTES) {
    table_memory_wait();
    memset(static_cast<void*>(table), 0, table_bytes);
    return;
  }
  // A fresh zeroed block is the cheapest wipe of a large table: the old pages are
  // returned and the new ones are only mapped when first written.
  table_memory_free(table, table_bytes);
  table = table_memory(table_bytes);
}

void trans_new_search() { trans_use_date((current_date + 1) % DATE_COUNT); }

void trans_use_date(int date) {
  current_date = date & (DATE_COUNT - 1);
  for (int d = 0; d < DATE_COUNT; d++) date_age[d] = (current_date - d + DATE_COUNT) % DATE_COUNT;
  for (used_counter& counter : used) counter.count.store(0, std::memory_order_relaxed);
}

void trans_prefetch(uint64_t key) {
  if (table == nullptr) return;
  // A cluster of four 16-byte slots may straddle two cache lines.
  const trans_slot* cluster = table + (key & table_mask);
  __builtin_prefetch(cluster);
  __builtin_prefetch(cluster + CLUSTER_SIZE - 1);
}

bool trans_probe(uint64_t key, bool refresh, trans_probe_result& result) {
  if (table == nullptr) return false;
  trans_entry e;
  trans_slot* slot = cluster_find(key, e);
  if (slot == nullptr) return false;
  if (refresh && e.date != current_date) {
    e.date = static_cast<uint8_t>(current_date);
    slot_write(*slot, e);
  }
  result.move = e.move;
  result.min_depth = e.min_depth;
  result.max_depth = e.max_depth;
  result.min_value = e.min_value;
  result.max_value = e.max_value;
  result.eval = e.eval;
  return true;
}

void trans_save(uint64_t key, int move, int depth, int lower, int upper, int eval) {
  if (table == nullptr) return;
  depth = clamp(depth, DEPTH_MIN, DEPTH_MAX);
  lower = clamp(lower, -SCORE_MATE, SCORE_MATE);
  upper = clamp(upper, -SCORE_MATE, SCORE_MATE);
  eval = clamp(eval, SCORE_NONE, -SCORE_NONE);
  // One pass over the cluster: the slot holding the key, or else the words of all four
  // for the choice of the one to replace.
  trans_slot* cluster = table + (key & table_mask);
  const uint32_t check = key_check_of(key);
  uint64_t first[CLUSTER_SIZE], second[CLUSTER_SIZE];
  trans_entry e;
  for (int i = 0; i < CLUSTER_SIZE; i++) {
    slot_load(cluster[i], first[i], second[i]);
    first[i] ^= second[i];
    if (static_cast<uint32_t>(first[i] >> 32) != check) continue;
    e = decode(first[i], second[i]);
    if (e.date != current_date) count_used();
    e.date = static_cast<uint8_t>(current_date);
    if (eval != SCORE_NONE && eval != e.eval) e.eval = static_cast<int16_t>(eval);
    if (move != NO_MOVE && depth >= e.move_depth) {
      e.move = static_cast<uint16_t>(move);
      e.move_depth = static_cast<int8_t>(depth);
    }
    if (lower > -SCORE_MATE && depth >= e.min_depth) {
      e.min_value = static_cast<int16_t>(lower);
      e.min_depth = static_cast<int8_t>(depth);
    }
    if (upper < SCORE_MATE && depth >= e.max_depth) {
      e.max_value = static_cast<int16_t>(upper);
      e.max_depth = static_cast<int8_t>(depth);
    }
    slot_write(cluster[i], e);
    return;
  }
  int victim = 0;
  int victim_date = 0;
  int victim_score = 0;
  for (int i = 0; i < CLUSTER_SIZE; i++) {
    int date;
    const int score = replacement_score(first[i], second[i], date);
    if (i == 0 || score > victim_score) {
      victim = i;
      victim_score = score;
      victim_date = date;
    }
  }
  if (victim_date != current_date) count_used();
  e.key_check = key_check_of(key);
  e.date = static_cast<uint8_t>(current_date);
  e.eval = static_cast<int16_t>(eval);
  e.move = static_cast<uint16_t>(move);
  e.move_depth = static_cast<int8_t>(move == NO_MOVE ? DEPTH_NONE : depth);
  e.min_value = static_cast<int16_t>(lower);
  e.min_depth = static_cast<int8_t>(lower <= -SCORE_MATE ? DEPTH_NONE : depth);
  e.max_value = static_cast<int16_t>(upper);
  e.max_depth = static_cast<int8_t>(upper >= SCORE_MATE ? DEPTH_NONE : depth);
  slot_write(cluster[victim], e);
}

double trans_hashfull() {
  if (entry_count == 0) return 0.0;
  int64_t taken = 0;
  for (const used_counter& counter : used) taken += counter.count.load(std::memory_order_relaxed);
  return static_cast<double>(taken) /
         static_cast<double>(entry_count) * 1000.0;
}

void trans_send_hashfull() { send_line("info hashfull %.0f", trans_hashfull()); }

uint64_t trans_entry_count() { return entry_count; }

int trans_date() { return current_date; }

trans_entry trans_entry_at(uint64_t index) { return slot_read(table[index]); }
