// A stand-in bitbase library. Built three times: whole (the two entry points every
// bitbase library has), without probe_egbb_5men (FAKE_MISSING_SYMBOL) to stand for a
// library that lacks an entry point, and with the whole-position entry point as well
// (FAKE_POSITION_ENTRY), claiming tables of seven men that call every position a draw.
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

#ifdef FAKE_POSITION_ENTRY
int probe_egbb_position(int, int, int, int men, const int*, const int*, int* move_count,
                        int* moves, int*, int*) {
  constexpr int TABLE_MEN = 7;
  if (move_count != nullptr) *move_count = 0;
  if (men == 0) return TABLE_MEN;
  if (moves != nullptr) return 99999;  // no root answers
  return men <= TABLE_MEN ? 0 : 99999;
}
#endif

}  // extern "C"
