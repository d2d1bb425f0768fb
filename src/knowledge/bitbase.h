// Bridge to the endgame bitbase library, loaded at run time.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/move.h"

// The library's entry points as the engine calls them (C linkage).
using egbb_load_function = int (*)(char* path, int cache_size, int load_mode);
using egbb_probe_function = int (*)(int side, int white_king, int black_king, int piece1,
                                    int square1, int piece2, int square2, int piece3,
                                    int square3);
// Our own entry point over whole positions (optional): the largest table's men, the
// win/draw/loss of any position the tables cover, and the results and distances to
// zeroing of a root position's moves.
using egbb_position_function = int (*)(int side, int en_passant, int fifty, int men,
                                       const int* pieces, const int* squares, int* move_count,
                                       int* moves, int* results, int* distances);

// The library's score when a position has no value.
constexpr int EGBB_NO_VALUE = 99999;
constexpr int EGBB_LOAD_MODE = 2;
constexpr int EGBB_PATH_SIZE = 255;

void egbb_load_library();
// The two options that name the tables' directory: SyzygyPath, when it names one,
// is the directory loaded, else EgbbPath. A value that is blank or "<empty>" names
// none; when neither names one the tables are unloaded and nothing is probed.
void egbb_path(const char* text);
void egbb_syzygy_path(const char* text);
// Whether the search and the root probe the tables: "EGBB" on, or SyzygyPath set.
bool egbb_enabled();
void egbb_set_cache(int megabytes);
bool egbb_probe(const board& b, int& value);
void egbb_reset_counters();
int64_t egbb_hit_count();
int64_t egbb_probe_count();
int egbb_men();
// The men of the largest table the whole-position entry point covers (0: none, or a
// library without that entry point).
int egbb_table_men();

// What the tables say of a root position's legal moves, in the order of the list given.
struct egbb_root_answer {
  int result;       // the best a move achieves for the side to move: 1 win, 0 draw, -1 loss
  bool distances;   // distances to zeroing known (else win/draw/loss tables alone)
  int results[MOVE_LIST_SIZE];    // each move's result, under the fifty-move rule
  int distances_to_zero[MOVE_LIST_SIZE];  // plies to the next capture or pawn move, the move
                                          // itself counted; -1 unknown
};
// Probes every legal move of a root position (no castling right, every legal move
// listed); false when the tables have no answer for it. Counts one probe and one hit.
bool egbb_probe_root(const board& b, const move_list& legal, egbb_root_answer& answer);
void egbb_unload();
