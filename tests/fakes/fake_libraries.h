// Stand-ins for the endgame tablebase and bitbase libraries: they answer what a test
// sets and record how the engine called them. A test reaches the record through the
// exported "fake_egtb_record" / "fake_egbb_record" entry points.
#pragma once
#include <cstdint>

struct fake_egtb_state {
  // Answers.
  int men;               // what IInitializeTb returns
  int table;             // what IDescFindFromCounters returns
  int registered;        // what FRegisteredFun returns
  int score;             // what L_TbtProbeTable returns
  uint64_t index;        // what the index function returns
  // Calls seen.
  int initialize_calls;
  char path[512];
  int cache_calls;
  void* cache_block;
  int64_t cache_size;
  int find_calls;
  int counters[10];
  int registered_table;
  int registered_side;
  int index_table;
  int index_side;
  int first_squares[16];
  int second_squares[16];
  int ep_square;
  int exchanged;
  int probe_calls;
  int probe_table;
  int probe_side;
  uint64_t probe_index;
};

struct fake_egbb_state {
  int score;  // what probe_egbb_5men returns
  int load_calls;
  char path[512];
  int cache_size;
  int load_mode;
  int probe_calls;
  int probe_arguments[9];
};

using fake_egtb_state_function = fake_egtb_state* (*)();
using fake_egbb_state_function = fake_egbb_state* (*)();
