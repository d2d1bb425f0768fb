// The transposition table: clusters of four 16-byte entries, shared by all threads.
#pragma once
#include <cstdint>

// The contents of one entry. In the table each entry takes 16 bytes, kept in a coded
// form in which zero bytes are the empty entry (see trans.cpp).
struct trans_entry {
  uint32_t key_check;
  uint16_t move;
  uint8_t date;
  int8_t move_depth;
  int8_t min_depth;
  int8_t max_depth;
  int16_t min_value;
  int16_t max_value;
  int16_t eval;
};

struct trans_probe_result {
  int move;
  int min_depth;
  int max_depth;
  int min_value;
  int max_value;
  int eval;
};

void trans_setup();
// Sizes the table from "Hash" and clears it. The memory of a fresh table is only
// mapped when first written, so even 1 GiB costs next to nothing here.
void trans_allocate();
void trans_release();
void trans_wipe();
void trans_new_search();
void trans_use_date(int date);
bool trans_probe(uint64_t key, bool refresh, trans_probe_result& result);
// Starts loading the key's cluster into the cache: called as soon as a move is made,
// the probe of the node below finds it there instead of waiting on memory.
void trans_prefetch(uint64_t key);
void trans_save(uint64_t key, int move, int depth, int lower, int upper, int eval);
void trans_send_hashfull();

// Sizing: the megabytes a "Hash" value stands for, and the entries N of such a table.
int trans_hash_megabytes(int option_value);
uint64_t trans_entries_for(int megabytes);
// Inspection: N + 3 (0 without a table), the current date, the hashfull per mille
// and the contents of one entry.
uint64_t trans_entry_count();
int trans_date();
double trans_hashfull();
trans_entry trans_entry_at(uint64_t index);
