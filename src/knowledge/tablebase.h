// Bridge to the endgame tablebase library, loaded at run time.
#pragma once
#include <cstdint>

#include "board/board.h"

// The library's entry points as the engine calls them (C linkage). The index function
// takes the square lists of the first and the second side, the en-passant square
// (127 for none) and the exchanged flag.
using egtb_index_function = uint64_t (*)(int* first_squares, int* second_squares, int ep_square,
                                         int exchanged);
using egtb_initialize_function = int (*)(char* path);
using egtb_cache_function = int (*)(void* block, int64_t size);
using egtb_find_function = int (*)(int* counters);
using egtb_registered_function = int (*)(int table, int side);
using egtb_index_finder = egtb_index_function (*)(int table, int side);
using egtb_probe_function = int (*)(int table, int side, uint64_t index);
using egtb_unused_function = void (*)();

// The library's score when a position has no value.
constexpr int EGTB_NO_VALUE = 32767;
constexpr int EGTB_PATH_SIZE = 256;

void egtb_load_library();
void egtb_set_cache(int megabytes);
void tb_path(const char* text);
bool egtb_probe(const board& b, int& value);
void egtb_reset_counters();
int64_t egtb_hit_count();
int64_t egtb_probe_count();
int egtb_men();
void egtb_unload();
// The engine's score for a library score other than EGTB_NO_VALUE: positive scores
// win for the side to move, 32766 - score full moves before the mating move.
int egtb_score_to_value(int score);
