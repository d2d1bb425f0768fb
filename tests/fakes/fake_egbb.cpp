// A stand-in bitbase library. Built twice: whole, and without probe_egbb_5men
// (FAKE_MISSING_SYMBOL) to stand for a library that lacks an entry point.
#include <cstring>

#include "fakes/fake_libraries.h"

namespace {

fake_egbb_state state;

}  // namespace

extern "C" {

fake_egbb_state* fake_egbb_record() { return &state; }

int load_egbb_5men(char* path, int cache_size, int load_mode) {
  state.load_calls++;
  strncpy(state.path, path, sizeof state.path - 1);
  state.cache_size = cache_size;
  state.load_mode = load_mode;
  return 1;
}

#ifndef FAKE_MISSING_SYMBOL
int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1,
                    int piece2, int square2, int piece3, int square3) {
  state.probe_calls++;
  int arguments[9] = {side,   white_king, black_king, piece1, square1,
                      piece2, square2,    piece3,     square3};
  memcpy(state.probe_arguments, arguments, sizeof arguments);
  return state.score;
}
#endif

}  // extern "C"
