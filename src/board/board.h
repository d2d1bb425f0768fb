// The position record, FEN set-up and the check tests of a position.
#pragma once
#include <cstdint>

#include "board/squares.h"

constexpr int KEY_HISTORY_SIZE = 4096;
// Room kept free on the key history for the deepest search line (256 plies plus null moves).
constexpr int SEARCH_HISTORY_RESERVE = 1024;
// Every half-move clock above 100 rules the same way (a draw), so larger clocks are
// held at 101; the key history then never needs more than 101 keys of the game.
constexpr int FIFTY_CLOCK_CAP = 101;

struct board {
  int piece_at[256];
  int list_index[256];
  int piece_squares[2][32];
  int piece_count[2];
  int pawn_squares[2][16];
  int pawn_count[2];
  int total_men;
  int kind_count[12];
  int pawn_rank_bits[2][16];
  uint64_t pawn_map[2];
  // Every square that holds a man, as sq64 bits: lines are scanned to their first man
  // with one bit search instead of square by square.
  uint64_t occupied;
  // The men of each colour, pawns and king included, as sq64 bits.
  uint64_t colour_map[2];
  // The men of each kind (indexed as kind_count: piece_to_kind of the code), as sq64 bits.
  uint64_t kind_map[12];
  int side_to_move;
  int castle_rights;
  int ep_target;
  int fifty_clock;
  int history_len;
  // Where the search's root stands in key_history: the keys before it are the game's
  // past, those from it on the line being searched (see board_is_draw_by_rule).
  int history_root;
  int capture_square;
  int last_move;
  int stored_eval;
  bool move_reduced;
  int pst_opening;
  int pst_endgame;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  uint64_t material_hash_key;
  // The castling rules of the game, fixed when the position is set up. Standard boards
  // code castling as the king's two-square move from e1 or e8; Chess960 boards as the
  // king taking its own rook, from any king and rook squares of the first rank.
  bool chess960;
  // Per right (bit number: white king side, white queen side, black king side, black
  // queen side): the square of its rook, 0 for a right the game never had.
  int castle_rook[4];
  // Per right, for Chess960 boards: the squares (sq64 bits) that must be empty apart
  // from the king and the rook, and those the king crosses between start and destination.
  uint64_t castle_empty[4];
  uint64_t castle_cross[4];
  // Per sq64 square, the rights a move from or to it keeps: the king's square clears
  // both rights of its colour, a castling rook's square its own right.
  uint8_t castle_keep[64];
  uint64_t key_history[KEY_HISTORY_SIZE];
};

// The position the protocol sets with "position" and the search searches.
extern board protocol_board;

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

void board_empty(board& b);
void board_clone(board& destination, const board& source);
// The same position and game history, copied without the unused end of the key history
// (nearly all of the record): what a search's set-up needs, at a fraction of a clone's
// cost. The destination's keys past history_len are left as they were.
void board_copy_position(board& destination, const board& source);
// With chess960 set, the castling field may also name the rooks' files (A-H for White,
// a-h for Black) and K/Q mean the outermost rook on that side of the king.
// A FEN that does not read, or a position that cannot arise, is fatal: for the
// engine's own positions.
void board_from_fen(board& b, const char* text, bool chess960 = false);

// Why a FEN was refused: the offset of the first character that does not read (-1 when
// the text reads), or what makes the position impossible (null when nothing does).
struct fen_problem {
  int bad_at;
  const char* illegal;
};
// For FENs from outside: sets the board and answers true, or leaves it as it was and
// answers false with the problem.
bool board_read_fen(board& b, const char* text, bool chess960, fen_problem& problem);
// Builds the lists, counts and keys from the squares; fatal for an impossible position.
void board_init_list(board& b);
// The same, answering what makes the position impossible, or null.
const char* board_list_men(board& b);
bool board_side_in_check(const board& b);
// No sequence of legal moves can mate either king: no pawn, rook or queen, and at most
// one minor piece, or bishops only, all on squares of one colour.
bool board_mate_impossible(const board& b);
bool board_opponent_safe(const board& b);
int board_opening_sum(const board& b);
int board_endgame_sum(const board& b);
uint64_t key_position(const board& b);
uint64_t key_pawns(const board& b);
uint64_t key_material(const board& b);
// For a game of any length: caps fifty_clock and, when the key history is filling up,
// drops the keys older than fifty_clock plies, which no repetition can match.
void board_trim_history(board& b);
// Makes the position the root of a search: the positions played before it count as
// the game's past.
inline void board_mark_root(board& b) { b.history_root = b.history_len; }
