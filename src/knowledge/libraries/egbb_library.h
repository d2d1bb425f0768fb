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
// half-move clock. Probes from several threads at once are safe: loading a directory
// maps its win/draw/loss tables of up to five men, and these probes then run side by
// side; until then, and for the whole-position probes, they take turns.
//
// probe_egbb_position takes a whole position: the side to move, the en-passant target
// square (-1: none), the half-move clock and `men` (piece, square) pairs, kings
// included (king 1 and 7, other pieces as above). With `men` 0 it answers the number of
// men of the largest table loaded (0: none). Without the move arrays it answers the
// position's win/draw/loss as probe_egbb_5men does, for any number of men the tables
// cover. With them (room for 256 moves each) it answers for every legal move, and
// `move_count` of them: the move (destination + 64 x origin + 4096 x promotion piece,
// queen 2 ... knight 5), its result for the side to move under the fifty-move rule
// counted from the given clock (1 win, 0 draw, -1 loss) and its distance to zeroing in
// plies, the move itself counted, from the distance-to-zero tables (*.rtbz beside the
// *.rtbw); without those the results come from the win/draw/loss tables alone, with a
// fresh clock, and every distance is -1. It then returns the best of the move results.
// 99999 when no table covers the position, or it is no position, or it has no move.
//
// Both entry points answer 99999, and never stop the process, for whatever they cannot
// probe: men that are no position (two on a square, a pawn on the first or last rank,
// not one king a side, an unknown piece or square), the side not to move in check
// (kings that touch included), and an en-passant square other than -1 that does not
// fit: it must lie on the sixth rank with White to move (the third with Black), be
// empty, and have the square the pawn came from empty and the pawn that just passed it
// right in front. The clock is read as it is, without wrapping, and held to 0..101: a
// negative clock counts as 0, and every clock past 100 answers alike.
#pragma once

#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))

EGBB_EXPORT int load_egbb_5men(char* path, int cache_size, int load_mode);
EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1,
                                int piece2, int square2, int piece3, int square3);
EGBB_EXPORT int probe_egbb_position(int side, int en_passant, int fifty, int men,
                                    const int* pieces, const int* squares, int* move_count,
                                    int* moves, int* results, int* distances);
