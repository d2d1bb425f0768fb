// libegtb.so: the engine's tablebase library, an adapter over Debian's Gaviota probing
// library (libgaviotatb). The path names a directory of Gaviota distance-to-mate tables
// (kqk.gtb.cp4 and the like, any one compression); up to five men.
//
// Tables: every material with at most three men besides the kings has a number,
// 1 + its place in the library's list of materials. A material and its colour-exchanged
// twin share the number of the one whose file is present; the twin is asked for with
// the number negated. Counters and square lists are the engine's: pawns, knights,
// bishops, rooks, queens (slots 3 x class + n), the king in slot 15, 64-square numbers.
//
// Index (64 bits), packed by the function PfnIndCalcFun returns for a table:
//   bits 0-5 the first side's king, 6-11 the second side's king, then 6 bits for each
//   man of the table's material, the first side's before the second's, each side by
//   class and slot; bits 30-36 the en-passant square (127: none); bit 37 the exchanged
//   flag. With the flag set the first side is Black's men seen from the other end of
//   the board: the probe turns the board over (rank r becomes 7 - r) before it asks
//   Gaviota.
//
// Scores from the side to move's view: a win with mate in m moves is 32766 - (m - 1),
// a loss after d moves d - 32766 (-32766: mated now), a draw 0, no value 32767.
#pragma once
#include <cstdint>

#define EGTB_EXPORT extern "C" __attribute__((visibility("default")))

using egtb_index_calculator = uint64_t (*)(int* first_squares, int* second_squares, int ep_square,
                                           int exchanged);

// Reads the directory: the most men of any table present, 0 when none.
EGTB_EXPORT int IInitializeTb(char* path);
// Gaviota keeps a cache of `size` bytes of its own; the block is not written.
EGTB_EXPORT int FTbSetCacheSize(void* block, int64_t size);
EGTB_EXPORT int IDescFindFromCounters(int* counters);
EGTB_EXPORT int FRegisteredFun(int table, int side);
EGTB_EXPORT egtb_index_calculator PfnIndCalcFun(int table, int side);
EGTB_EXPORT int L_TbtProbeTable(int table, int side, uint64_t index);
EGTB_EXPORT void VTbCloseFiles();
// Tables are always read through the cache; both answer false.
EGTB_EXPORT int FReadTableToMemory(int table, int side, unsigned char* memory);
EGTB_EXPORT int FMapTableToMemory(int table, int side, unsigned char* memory);
