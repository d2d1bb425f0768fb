// Bridge to the endgame bitbase library, loaded at run time.
#pragma once
#include <cstdint>

#include "board/board.h"

void egbb_load_library();
void egbb_path(const char* text);
void egbb_set_cache(int megabytes);
bool egbb_probe(const board& b, int& value);
void egbb_reset_counters();
int64_t egbb_hit_count();
int egbb_men();
void egbb_unload();
