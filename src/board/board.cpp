#include "board/board.h"

#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/move.h"
#include "board/piece_square.h"
#include "board/values.h"
#include "ground/util.h"

board protocol_board;

namespace {

[[noreturn]] void fen_error(int position) { fatal_error("board_from_fen(): bad FEN (pos=%d)\n", position); }

[[noreturn]] void illegal_position() { fatal_error("board_init_list(): illegal position\n"); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the eight ranks of the placement field; returns the offset after its blank.
int fen_placement(board& b, const char* text) {
  int pos = 0;
  for (int rank = 11; rank >= 4; rank--) {
    int file = 4;
    while (file < 12) {
      char c = text[pos];
      if (c >= '1' && c <= '8') {
        file += c - '0';
        if (file > 12) fen_error(pos);
      } else {
        int piece = piece_of_char(c);
        if (piece == EMPTY) fen_error(pos);
        b.piece_at[square_make(file, rank)] = piece;
        file++;
      }
      pos++;
    }
    if (text[pos] != (rank > 4 ? '/' : ' ')) fen_error(pos);
    pos++;
  }
  return pos;
}

int fen_side(board& b, const char* text, int pos) {
  if (text[pos] == 'w') {
    b.side_to_move = WHITE;
  } else if (text[pos] == 'b') {
    b.side_to_move = BLACK;
  } else {
    fen_error(pos);
  }
  if (text[pos + 1] != ' ') fen_error(pos + 1);
  return pos + 2;
}

// A castling letter grants its right only with king and rook on their starting squares.
int castle_right_of(const board& b, int letter) {
  switch (letter) {
    case 0: return b.piece_at[E1] == WHITE_KING && b.piece_at[H1] == WHITE_ROOK ? 1 : 0;
    case 1: return b.piece_at[E1] == WHITE_KING && b.piece_at[A1] == WHITE_ROOK ? 2 : 0;
    case 2: return b.piece_at[E8] == BLACK_KING && b.piece_at[H8] == BLACK_ROOK ? 4 : 0;
    default: return b.piece_at[E8] == BLACK_KING && b.piece_at[A8] == BLACK_ROOK ? 8 : 0;
  }
}

int fen_castling(board& b, const char* text, int pos) {
  static const char LETTERS[] = "KQkq";
  if (text[pos] == '-') {
    pos++;
  } else {
    int next = 0;
    do {
      const char* found = text[pos] != '\0' ? strchr(LETTERS + next, text[pos]) : nullptr;
      if (found == nullptr) fen_error(pos);
      int letter = static_cast<int>(found - LETTERS);
      b.castle_rights |= castle_right_of(b, letter);
      next = letter + 1;
      pos++;
    } while (text[pos] != ' ');
  }
  if (text[pos] != ' ') fen_error(pos);
  return pos + 1;
}

int fen_en_passant(board& b, const char* text, int pos) {
  if (text[pos] == '-') return pos + 1;
  if (text[pos] < 'a' || text[pos] > 'h') fen_error(pos);
  if (text[pos + 1] != (b.side_to_move == WHITE ? '6' : '3')) fen_error(pos + 1);
  int target = square_make(text[pos] - 'a' + 4, text[pos + 1] - '1' + 4);
  int passed = target - pawn_push[b.side_to_move];
  int own_pawn = pawn_of_colour[b.side_to_move];
  if (b.piece_at[target] == EMPTY && b.piece_at[passed] == pawn_of_colour[b.side_to_move ^ 1] &&
      (b.piece_at[passed - 1] == own_pawn || b.piece_at[passed + 1] == own_pawn)) {
    b.ep_target = target;
  }
  return pos + 2;
}

// The half-move clock, saturated: anything above the cap behaves the same for the draw rule.
int fen_clock(const char* text) {
  int clock = 0;
  for (; is_digit(*text); text++) {
    clock = clock * 10 + (*text - '0');
    if (clock > FIFTY_CLOCK_CAP) clock = FIFTY_CLOCK_CAP;
  }
  return clock;
}

void list_colour_pieces(board& b, int colour) {
  int flag = colour_flag(colour);
  int count = 0;
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    int code = b.piece_at[s];
    if (code == EMPTY) continue;
    if (!piece_valid(code)) illegal_position();
    if ((code & flag) == 0 || (code & PAWN_BITS) != 0) continue;
    if (count >= 16) illegal_position();
    b.piece_squares[colour][count] = s;
    b.list_index[s] = count++;
    b.total_men++;
    b.kind_count[piece_to_kind[code]]++;
  }
  if (b.kind_count[piece_to_kind[WHITE_KING] + colour] != 1) illegal_position();
  b.piece_squares[colour][count] = 0;
  b.piece_count[colour] = count;
  // Stable insertion sort by falling piece class: king, queens, rooks, bishops, knights.
  int* list = b.piece_squares[colour];
  for (int i = 1; i < count; i++) {
    int s = list[i];
    int j = i;
    for (; j > 0 && piece_class[b.piece_at[list[j - 1]]] < piece_class[b.piece_at[s]]; j--) {
      list[j] = list[j - 1];
      b.list_index[list[j]] = j;
    }
    list[j] = s;
    b.list_index[s] = j;
  }
}

void list_colour_pawns(board& b, int colour) {
  int pawn = pawn_of_colour[colour];
  int count = 0;
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    if (b.piece_at[s] != pawn) continue;
    if (count >= 8 || promotion_rank[s]) illegal_position();
    b.pawn_squares[colour][count] = s;
    b.list_index[s] = count++;
    b.total_men++;
    b.kind_count[piece_to_kind[pawn]]++;
    int r = colour == WHITE ? square_rank(s) - 4 : 11 - square_rank(s);
    b.pawn_rank_bits[colour][square_file(s)] |= 1 << r;
    b.pawn_map[colour] |= 1ULL << q;
  }
  b.pawn_squares[colour][count] = 0;
  b.pawn_count[colour] = count;
  if (b.piece_count[colour] + count > 16) illegal_position();
}

}  // namespace

void board_empty(board& b) {
  for (int& code : b.piece_at) code = EDGE;
  for (int q = 0; q < 64; q++) b.piece_at[sq64_to_square[q]] = EMPTY;
  b.pawn_map[WHITE] = b.pawn_map[BLACK] = 0;
  b.occupied = 0;
  b.colour_map[WHITE] = b.colour_map[BLACK] = 0;
  b.side_to_move = -1;
  b.castle_rights = 0;
  b.ep_target = 0;
  b.fifty_clock = 0;
}

void board_clone(board& destination, const board& source) { memcpy(&destination, &source, sizeof(board)); }

void board_from_fen(board& b, const char* text) {
  board_empty(b);
  int pos = fen_placement(b, text);
  pos = fen_side(b, text, pos);
  pos = fen_castling(b, text, pos);
  pos = fen_en_passant(b, text, pos);
  if (text[pos] == ' ' && is_digit(text[pos + 1])) b.fifty_clock = fen_clock(text + pos + 1);
  board_init_list(b);
}

void board_init_list(board& b) {
  if (b.side_to_move != WHITE && b.side_to_move != BLACK) illegal_position();
  for (int& index : b.list_index) index = -1;
  // Entries past the end of each list stay 0, so equal positions have equal records.
  memset(b.piece_squares, 0, sizeof b.piece_squares);
  memset(b.pawn_squares, 0, sizeof b.pawn_squares);
  b.total_men = 0;
  for (int& count : b.kind_count) count = 0;
  for (auto& files : b.pawn_rank_bits) {
    for (int& bits : files) bits = 0;
  }
  b.pawn_map[WHITE] = b.pawn_map[BLACK] = 0;
  for (int colour = WHITE; colour <= BLACK; colour++) {
    list_colour_pieces(b, colour);
    list_colour_pawns(b, colour);
  }
  b.occupied = 0;
  b.colour_map[WHITE] = b.colour_map[BLACK] = 0;
  for (int q = 0; q < 64; q++) {
    const int code = b.piece_at[sq64_to_square[q]];
    if (code == EMPTY) continue;
    b.occupied |= uint64_t{1} << q;
    b.colour_map[(code & 3) - 1] |= uint64_t{1} << q;
  }
  b.capture_square = 0;
  b.last_move = NO_MOVE;
  b.stored_eval = SCORE_NONE;
  b.move_reduced = false;
  b.pst_opening = board_opening_sum(b);
  b.pst_endgame = board_endgame_sum(b);
  if (b.fifty_clock < 0) b.fifty_clock = 0;
  if (b.fifty_clock > FIFTY_CLOCK_CAP) b.fifty_clock = FIFTY_CLOCK_CAP;
  for (int i = 0; i < b.fifty_clock; i++) b.key_history[i] = 0;
  b.history_len = b.fifty_clock;
  b.hash_key = key_position(b);
  b.pawn_hash_key = key_pawns(b);
  b.material_hash_key = key_material(b);
  if (!board_opponent_safe(b)) illegal_position();
}

void board_trim_history(board& b) {
  if (b.fifty_clock > FIFTY_CLOCK_CAP) b.fifty_clock = FIFTY_CLOCK_CAP;
  if (b.history_len <= KEY_HISTORY_SIZE - SEARCH_HISTORY_RESERVE) return;
  int keep = b.fifty_clock;
  memmove(b.key_history, b.key_history + b.history_len - keep, sizeof(uint64_t) * keep);
  b.history_len = keep;
}

bool board_side_in_check(const board& b) {
  return square_attacked(b, b.piece_squares[b.side_to_move][0], b.side_to_move ^ 1);
}

bool board_opponent_safe(const board& b) {
  return !square_attacked(b, b.piece_squares[b.side_to_move ^ 1][0], b.side_to_move);
}

namespace {

int board_stage_sum(const board& b, int stage) {
  int sum = 0;
  for (int q = 0; q < 64; q++) {
    int code = b.piece_at[sq64_to_square[q]];
    if (code != EMPTY) sum += piece_square[piece_to_kind[code]][q][stage];
  }
  return sum;
}

}  // namespace

int board_opening_sum(const board& b) { return board_stage_sum(b, 0); }
int board_endgame_sum(const board& b) { return board_stage_sum(b, 1); }

uint64_t key_position(const board& b) {
  uint64_t key = 0;
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    if (b.piece_at[s] != EMPTY) key ^= piece_key(b.piece_at[s], s);
  }
  key ^= castle_key(b.castle_rights);
  if (b.ep_target != 0) key ^= ep_key(b.ep_target);
  return key ^ turn_key(b.side_to_move);
}

uint64_t key_pawns(const board& b) {
  uint64_t key = 0;
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    if (b.piece_at[s] & PAWN_BITS) key ^= piece_key(b.piece_at[s], s);
  }
  return key;
}

uint64_t key_material(const board& b) {
  uint64_t key = 0;
  for (int kind = 0; kind < 12; kind++) key ^= material_kind_key(kind, b.kind_count[kind]);
  return key;
}
