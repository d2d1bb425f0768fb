// A stand-in tablebase library. Built twice: whole, and without FMapTableToMemory
// (FAKE_MISSING_SYMBOL) to stand for a library that lacks an entry point.
#include <cstring>

#include "fakes/fake_libraries.h"

namespace {

// Static storage starts zeroed, so an answer no test has set is 0; the counts run on until a test
// clears them.
fake_egtb_state state;

uint64_t index_of(int* first, int* second, int ep_square, int exchanged) {
  // The sizes come from the record, so each array passed in must hold at least 16 ints.
  memcpy(state.first_squares, first, sizeof state.first_squares);
  memcpy(state.second_squares, second, sizeof state.second_squares);
  state.ep_square = ep_square;
  state.exchanged = exchanged;
  return state.index;
}

}  // namespace

extern "C" {

fake_egtb_state* fake_egtb_record() { return &state; }

int IInitializeTb(char* path) {
  state.initialize_calls++;
  // Copying one byte less than the buffer leaves its last byte at the initial zero, so a long path
  // is cut but still terminated.
  strncpy(state.path, path, sizeof state.path - 1);
  return state.men;
}

int FTbSetCacheSize(void* block, int64_t size) {
  state.cache_calls++;
  state.cache_block = block;
  state.cache_size = size;
  memset(block, 0, static_cast<size_t>(size));  // the whole block must be usable
  return 1;
}

int IDescFindFromCounters(int* counters) {
  state.find_calls++;
  memcpy(state.counters, counters, sizeof state.counters);
  return state.table;
}

int FRegisteredFun(int table, int side) {
  state.registered_table = table;
  state.registered_side = side;
  return state.registered;
}

void* PfnIndCalcFun(int table, int side) {
  state.index_table = table;
  state.index_side = side;
  // Handed out untyped, so the caller must cast it back to index_of's exact signature before
  // calling.
  return reinterpret_cast<void*>(&index_of);
}

int L_TbtProbeTable(int table, int side, uint64_t index) {
  state.probe_calls++;
  state.probe_table = table;
  state.probe_side = side;
  // Kept so a test can check that the index from index_of arrived here.
  state.probe_index = index;
  return state.score;
}

void VTbCloseFiles() {}
int FReadTableToMemory() { return 0; }
#ifndef FAKE_MISSING_SYMBOL
int FMapTableToMemory() { return 0; }
#endif

}  // extern "C"
