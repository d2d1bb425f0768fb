// Bridge to the endgame tablebase library, loaded at run time.
#pragma once
#include <cstdint>

#include "board/board.h"

void egtb_load_library();
void egtb_set_cache(int megabytes);
void tb_path(const char* text);
bool egtb_probe(const board& b, int& value);
void egtb_reset_counters();
int64_t egtb_hit_count();
int egtb_men();
void egtb_unload();
