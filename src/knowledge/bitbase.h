// Bridge to the endgame bitbase library, loaded at run time.
#pragma once
#include <cstdint>

#include "board/board.h"

// The library's entry points as the engine calls them (C linkage).
using egbb_load_function = int (*)(char* path, int cache_size, int load_mode);
using egbb_probe_function = int (*)(int side, int white_king, int black_king, int piece1,
                                    int square1, int piece2, int square2, int piece3,
                                    int square3);

// The library's score when a position has no value.
constexpr int EGBB_NO_VALUE = 99999;
constexpr int EGBB_LOAD_MODE = 2;
constexpr int EGBB_PATH_SIZE = 255;

void egbb_load_library();
void egbb_path(const char* text);
void egbb_set_cache(int megabytes);
bool egbb_probe(const board& b, int& value);
void egbb_reset_counters();
int64_t egbb_hit_count();
int64_t egbb_probe_count();
int egbb_men();
void egbb_unload();
