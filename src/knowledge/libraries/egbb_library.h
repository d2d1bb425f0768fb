// libegbb.so: the engine's bitbase library, an adapter over Debian's Syzygy probing
// library (libfathom). The path names a directory of Syzygy win/draw/loss tables
// (*.rtbw); the cache size and load mode are accepted and not needed. Loading the
// directory already loaded keeps its tables as they are; an empty path leaves none.
//
// probe_egbb_5men takes the side to move (0 White, 1 Black), both kings' squares and up
// to three (piece, square) pairs (piece 0: none); pieces are queen 2, rook 3, bishop 4,
// knight 5, pawn 6 for White and 6 more for Black; squares a1 = 0 ... h8 = 63. It
// answers from the side to move's view: 1 a win, -1 a loss, 0 a draw (also a win or a
// loss that the fifty-move rule turns into a draw), 99999 when no table covers the
// position. The position is taken without castling rights, en-passant square or
// half-move clock. Loading a directory maps all of its tables; probes from several
// threads at once are then safe without taking turns (until then they take turns).
#pragma once

#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))

EGBB_EXPORT int load_egbb_5men(char* path, int cache_size, int load_mode);
EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1,
                                int piece2, int square2, int piece3, int square3);
