// The board record: FEN reading and checking, the piece lists and keys, the key history.
#include "board/board.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/move.h"
#include "board/piece_square.h"
#include "board/values.h"
#include "ground/util.h"

board protocol_board;

namespace {

// The readers of the FEN fields return the offset after their field, or, for text
// that does not read, fen_bad of the offending character's offset.
constexpr int fen_bad(int position) { return -position - 1; }
constexpr int fen_bad_offset(int result) { return -result - 1; }

// Why a colour's men are not a position, by colour.
const char* const NO_KING[2] = {"White has no king", "Black has no king"};
const char* const KINGS[2] = {"White has more than one king", "Black has more than one king"};
const char* const TOO_MANY_MEN[2] = {"White has more than 16 men", "Black has more than 16 men"};
const char* const TOO_MANY_PAWNS[2] = {"White has more than 8 pawns", "Black has more than 8 pawns"};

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
        if (file > 12) return fen_bad(pos);
      } else {
        int piece = piece_of_char(c);
        if (piece == EMPTY) return fen_bad(pos);
        b.piece_at[square_make(file, rank)] = piece;
        file++;
      }
      pos++;
    }
    if (text[pos] != (rank > 4 ? '/' : ' ')) return fen_bad(pos);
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
    return fen_bad(pos);
  }
  if (text[pos + 1] != ' ') return fen_bad(pos + 1);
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
      if (found == nullptr) return fen_bad(pos);
      int letter = static_cast<int>(found - LETTERS);
      b.castle_rights |= castle_right_of(b, letter);
      next = letter + 1;
      pos++;
    } while (text[pos] != ' ');
  }
  if (text[pos] != ' ') return fen_bad(pos);
  return pos + 1;
}

// The castling geometry of standard chess: king on e1/e8, rooks in the corners.
void castle_standard(board& b) {
  static const int ROOKS[4] = {H1, A1, H8, A8};
  b.chess960 = false;
  for (int right = 0; right < 4; right++) {
    b.castle_rook[right] = ROOKS[right];
    b.castle_empty[right] = 0;
    b.castle_cross[right] = 0;
  }
  for (uint8_t& keep : b.castle_keep) keep = 15;
  b.castle_keep[square_to_sq64[E1]] = 12;
  b.castle_keep[square_to_sq64[H1]] = 14;
  b.castle_keep[square_to_sq64[A1]] = 13;
  b.castle_keep[square_to_sq64[E8]] = 3;
  b.castle_keep[square_to_sq64[H8]] = 11;
  b.castle_keep[square_to_sq64[A8]] = 7;
}

// The colour's king square when the king stands on its first rank, else 0.
int home_king_square(const board& b, int colour) {
  const int rank = colour == WHITE ? 4 : 11;
  for (int file = 4; file < 12; file++) {
    const int s = square_make(file, rank);
    if (b.piece_at[s] == (KING_BIT | colour_flag(colour))) return s;
  }
  return 0;
}

// The sq64 bits of the squares from a to b on one rank, both included.
uint64_t rank_span(int a, int b) {
  if (a > b) std::swap(a, b);
  uint64_t bits = 0;
  for (int s = a; s <= b; s++) bits |= uint64_t{1} << square_to_sq64[s];
  return bits;
}

// Grants the right of `colour` on the side of the rook standing on `file` of its first
// rank; a file letter without the colour's king and rook on that rank grants nothing.
void castle_grant_file(board& b, int colour, int file) {
  const int king = home_king_square(b, colour);
  if (king == 0 || square_file(king) == file) return;
  const int rook = square_make(file, square_rank(king));
  if (b.piece_at[rook] != (ROOK_BIT | colour_flag(colour))) return;
  const int right = 2 * colour + (file > square_file(king) ? 0 : 1);
  if (b.castle_rights & (1 << right)) return;  // the first letter for a side holds
  b.castle_rights |= 1 << right;
  b.castle_rook[right] = rook;
}

// K or Q (k or q): the outermost rook of the colour on that side of its king.
void castle_grant_outermost(board& b, int colour, bool king_side) {
  const int king = home_king_square(b, colour);
  if (king == 0) return;
  const int rook = ROOK_BIT | colour_flag(colour);
  const int step = king_side ? -1 : 1;
  for (int file = king_side ? 11 : 4; file != square_file(king); file += step) {
    if (b.piece_at[square_make(file, square_rank(king))] == rook) {
      castle_grant_file(b, colour, file);
      return;
    }
  }
}

// The castling field of a Chess960 board: "-", or KQkq and rook file letters in any
// order and mix.
int fen_castling_960(board& b, const char* text, int pos) {
  if (text[pos] == '-') {
    pos++;
  } else {
    do {
      const char c = text[pos];
      if (c == 'K' || c == 'Q') {
        castle_grant_outermost(b, WHITE, c == 'K');
      } else if (c == 'k' || c == 'q') {
        castle_grant_outermost(b, BLACK, c == 'k');
      } else if (c >= 'A' && c <= 'H') {
        castle_grant_file(b, WHITE, c - 'A' + 4);
      } else if (c >= 'a' && c <= 'h') {
        castle_grant_file(b, BLACK, c - 'a' + 4);
      } else {
        return fen_bad(pos);
      }
      pos++;
    } while (text[pos] != ' ');
  }
  if (text[pos] != ' ') return fen_bad(pos);
  return pos + 1;
}

// The masks of the granted rights of a Chess960 board: the king ends on the g- or
// c-file, the rook on the f- or d-file of its first rank.
void castle_masks_960(board& b) {
  b.chess960 = true;
  for (uint8_t& keep : b.castle_keep) keep = 15;
  for (int right = 0; right < 4; right++) {
    b.castle_empty[right] = 0;
    b.castle_cross[right] = 0;
    if ((b.castle_rights & (1 << right)) == 0) {
      b.castle_rook[right] = 0;
      continue;
    }
    const int colour = right >> 1;
    const bool king_side = (right & 1) == 0;
    const int king = home_king_square(b, colour);
    const int rook = b.castle_rook[right];
    const int rank = square_rank(king);
    const int king_to = square_make(king_side ? 10 : 6, rank);
    const int rook_to = square_make(king_side ? 9 : 7, rank);
    const uint64_t men = (uint64_t{1} << square_to_sq64[king]) | (uint64_t{1} << square_to_sq64[rook]);
    b.castle_empty[right] = (rank_span(king, king_to) | rank_span(rook, rook_to)) & ~men;
    b.castle_cross[right] = rank_span(king, king_to) & ~(uint64_t{1} << square_to_sq64[king]) &
                            ~(uint64_t{1} << square_to_sq64[king_to]);
    b.castle_keep[square_to_sq64[rook]] &= static_cast<uint8_t>(~(1 << right));
    b.castle_keep[square_to_sq64[king]] &= static_cast<uint8_t>(~(3 << (2 * colour)));
  }
}

int fen_en_passant(board& b, const char* text, int pos) {
  if (text[pos] == '-') return pos + 1;
  if (text[pos] < 'a' || text[pos] > 'h') return fen_bad(pos);
  if (text[pos + 1] != (b.side_to_move == WHITE ? '6' : '3')) return fen_bad(pos + 1);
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

// The half-move clock and the move number, each optional after a blank; nothing but
// blanks may follow them.
int fen_counters(board& b, const char* text, int pos) {
  for (int field = 0; field < 2 && text[pos] == ' ' && is_digit(text[pos + 1]); field++) {
    pos++;
    if (field == 0) b.fifty_clock = fen_clock(text + pos);
    while (is_digit(text[pos])) pos++;
  }
  int end = pos;
  while (text[end] == ' ') end++;
  return text[end] == '\0' ? end : fen_bad(end);
}

const char* list_colour_pieces(board& b, int colour) {
  int flag = colour_flag(colour);
  int count = 0;
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    int code = b.piece_at[s];
    if (code == EMPTY) continue;
    if (!piece_valid(code)) return "a square holds no man the engine knows";
    if ((code & flag) == 0 || (code & PAWN_BITS) != 0) continue;
    if (count >= 16) return TOO_MANY_MEN[colour];
    b.piece_squares[colour][count] = s;
    b.list_index[s] = count++;
    b.total_men++;
    b.kind_count[piece_to_kind[code]]++;
  }
  const int kings = b.kind_count[piece_to_kind[WHITE_KING] + colour];
  if (kings != 1) return kings == 0 ? NO_KING[colour] : KINGS[colour];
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
  return nullptr;
}

const char* list_colour_pawns(board& b, int colour) {
  int pawn = pawn_of_colour[colour];
  int count = 0;
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    if (b.piece_at[s] != pawn) continue;
    if (promotion_rank[s]) return "a pawn stands on the first or last rank";
    if (count >= 8) return TOO_MANY_PAWNS[colour];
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
  if (b.piece_count[colour] + count > 16) return TOO_MANY_MEN[colour];
  return nullptr;
}

}  // namespace

void board_empty(board& b) {
  for (int& code : b.piece_at) code = EDGE;
  for (int q = 0; q < 64; q++) b.piece_at[sq64_to_square[q]] = EMPTY;
  b.pawn_map[WHITE] = b.pawn_map[BLACK] = 0;
  b.occupied = 0;
  b.colour_map[WHITE] = b.colour_map[BLACK] = 0;
  for (uint64_t& men : b.kind_map) men = 0;
  b.side_to_move = -1;
  b.castle_rights = 0;
  b.ep_target = 0;
  b.fifty_clock = 0;
  castle_standard(b);
}

void board_clone(board& destination, const board& source) { memcpy(&destination, &source, sizeof(board)); }

void board_copy_position(board& destination, const board& source) {
  static_assert(offsetof(board, key_history) + sizeof board::key_history == sizeof(board),
                "the key history ends the record");
  int used = source.history_len;
  if (used < 0) used = 0;
  if (used > KEY_HISTORY_SIZE) used = KEY_HISTORY_SIZE;
  memcpy(&destination, &source, offsetof(board, key_history) + sizeof(uint64_t) * static_cast<size_t>(used));
}

namespace {

// Sets the board from the FEN, or says why it cannot: problem.bad_at is the offset of a
// character that does not read, problem.illegal what makes the position impossible.
bool fen_fill(board& b, const char* text, bool chess960, fen_problem& problem) {
  problem.bad_at = -1;
  problem.illegal = nullptr;
  board_empty(b);
  int pos = fen_placement(b, text);
  if (pos >= 0) pos = fen_side(b, text, pos);
  if (pos >= 0 && chess960) {
    pos = fen_castling_960(b, text, pos);
    if (pos >= 0) castle_masks_960(b);
  } else if (pos >= 0) {
    pos = fen_castling(b, text, pos);
  }
  if (pos >= 0) pos = fen_en_passant(b, text, pos);
  if (pos >= 0) pos = fen_counters(b, text, pos);
  if (pos < 0) {
    problem.bad_at = fen_bad_offset(pos);
    return false;
  }
  problem.illegal = board_list_men(b);
  return problem.illegal == nullptr;
}

}  // namespace

void board_from_fen(board& b, const char* text, bool chess960) {
  fen_problem problem;
  if (fen_fill(b, text, chess960, problem)) return;
  if (problem.bad_at >= 0) fatal_error("board_from_fen(): bad FEN (pos=%d)\n", problem.bad_at);
  fatal_error("board_init_list(): illegal position\n");
}

bool board_read_fen(board& b, const char* text, bool chess960, fen_problem& problem) {
  board scratch;
  if (!fen_fill(scratch, text, chess960, problem)) return false;
  board_clone(b, scratch);
  return true;
}

void board_init_list(board& b) {
  if (board_list_men(b) != nullptr) fatal_error("board_init_list(): illegal position\n");
}

const char* board_list_men(board& b) {
  if (b.side_to_move != WHITE && b.side_to_move != BLACK) return "no side is to move";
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
    if (const char* why = list_colour_pieces(b, colour)) return why;
    if (const char* why = list_colour_pawns(b, colour)) return why;
  }
  b.occupied = 0;
  b.colour_map[WHITE] = b.colour_map[BLACK] = 0;
  for (uint64_t& men : b.kind_map) men = 0;
  for (int q = 0; q < 64; q++) {
    const int code = b.piece_at[sq64_to_square[q]];
    if (code == EMPTY) continue;
    b.occupied |= uint64_t{1} << q;
    b.colour_map[(code & 3) - 1] |= uint64_t{1} << q;
    b.kind_map[piece_to_kind[code]] |= uint64_t{1} << q;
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
  b.history_root = b.history_len;
  b.hash_key = key_position(b);
  b.pawn_hash_key = key_pawns(b);
  b.material_hash_key = key_material(b);
  if (!board_opponent_safe(b)) return "the side not to move is in check";
  return nullptr;
}

void board_trim_history(board& b) {
  if (b.fifty_clock > FIFTY_CLOCK_CAP) b.fifty_clock = FIFTY_CLOCK_CAP;
  if (b.history_len <= KEY_HISTORY_SIZE - SEARCH_HISTORY_RESERVE) return;
  int keep = b.fifty_clock;
  memmove(b.key_history, b.key_history + b.history_len - keep, sizeof(uint64_t) * keep);
  b.history_root -= b.history_len - keep;
  if (b.history_root < 0) b.history_root = 0;
  b.history_len = keep;
}

bool board_mate_impossible(const board& b) {
  if (b.pawn_count[WHITE] + b.pawn_count[BLACK] > 0) return false;
  int minors = 0;
  int knights = 0;
  int bishop_square_colours = 0;  // bit 0: a bishop on a dark square, bit 1: on a light one
  for (int side = WHITE; side <= BLACK; side++) {
    for (int i = 0; i < b.piece_count[side]; i++) {
      const int square = b.piece_squares[side][i];
      const int code = b.piece_at[square];
      if (code & KING_BIT) continue;
      if (code & ROOK_BIT) return false;  // a rook or a queen
      if (code & KNIGHT_BIT) {
        knights++;
      } else {
        bishop_square_colours |= 1 << square_colour(square);
      }
      minors++;
    }
  }
  return minors <= 1 || (knights == 0 && bishop_square_colours != 3);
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
