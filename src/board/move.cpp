// Move codes in coordinate text, and move lists.
#include "board/move.h"

#include "board/board.h"

// The colour comes from the destination: sq64 56 and up is White's last rank. Meaningful only for
// promotions, where bits 12 and 13 pick the piece.
int move_promotion_piece(int move) {
  static const int CLASS_BITS[4] = {KNIGHT_BIT, BISHOP_BIT, ROOK_BIT, QUEEN_BITS};
  int colour = move_to64(move) >= 56 ? WHITE_FLAG : BLACK_FLAG;
  return CLASS_BITS[(move >> 12) & 3] | colour;
}

// The twelve square bits move up by two and bits 12 and 13 drop to the bottom, so the key stays
// within 0..16383 and its negative fits int16_t.
int move_order_key(int move) { return ((move * 4) & 0x3FFF) | ((move >> 12) & 3); }

bool move_text(int move, char* buffer, int size) {
  static const char PROMOTION_LETTERS[] = "nbrq";
  if (size < 6) return false;
  if (move == NO_MOVE || move == NULL_MOVE) {
    buffer[0] = 'n', buffer[1] = 'u', buffer[2] = 'l', buffer[3] = 'l', buffer[4] = '\0';
    return true;
  }
  square_text(move_from(move), buffer, 3);
  square_text(move_to(move), buffer + 2, 3);
  if (move_is_promotion(move)) {
    buffer[4] = PROMOTION_LETTERS[(move >> 12) & 3];
    buffer[5] = '\0';
  }
  return true;
}

namespace {

// A standard king castles by a two-file step, e to g being 8 to 10; a Chess960 king is sent onto
// its own rook.
bool move_names_castle(const board& b, int king, int from, int to) {
  if (!b.chess960) return to - from == 2 || to - from == -2;
  return b.piece_at[to] == (ROOK_BIT | (king & 3));
}

}  // namespace

// Malformed text gives NO_MOVE. Whether the piece can make the move is not checked, so a caller
// must still test that.
int move_parse(const char* text, const board& b) {
  for (int i = 0; i < 4; i++) {
    if (text[i] == '\0') return NO_MOVE;
  }
  const char from_text[3] = {text[0], text[1], '\0'};
  const char to_text[3] = {text[2], text[3], '\0'};
  int from = square_parse(from_text);
  int to = square_parse(to_text);
  if (from == 0 || to == 0) return NO_MOVE;
  int move = move_make(square_to_sq64[from], square_to_sq64[to]);
  if (text[4] != '\0') {
    switch (text[4]) {
      case 'n': move |= MOVE_PROMOTION | 0x0000; break;
      case 'b': move |= MOVE_PROMOTION | 0x1000; break;
      case 'r': move |= MOVE_PROMOTION | 0x2000; break;
      case 'q': move |= MOVE_PROMOTION | 0x3000; break;
      default: return NO_MOVE;
    }
    if (text[5] != '\0') return NO_MOVE;
  }
  int piece = b.piece_at[from];
  if ((piece & PAWN_BITS) != 0 && to == b.ep_target) {
    move = (move & 0x0FFF) | MOVE_EN_PASSANT;
  } else if ((piece & KING_BIT) != 0 && move_names_castle(b, piece, from, to)) {
    move = (move & 0x0FFF) | MOVE_CASTLE;
  }
  return move;
}

void list_copy(move_list& destination, const move_list& source) {
  destination.count = source.count;
  for (int i = 0; i < source.count; i++) {
    destination.moves[i] = source.moves[i];
    destination.scores[i] = source.scores[i];
  }
}

bool list_contains(const move_list& list, int move) {
  for (int i = 0; i < list.count; i++) {
    if (list.moves[i] == move) return true;
  }
  return false;
}

// Kept moves slide down in place and keep their order; kept never passes i, so no unread entry is
// overwritten.
void list_keep_if(move_list& list, board& b, move_test test, bool keep) {
  int kept = 0;
  for (int i = 0; i < list.count; i++) {
    int move = list.moves[i];
    if (test(move, b) != keep) continue;
    list.moves[kept] = list.moves[i];
    list.scores[kept] = list.scores[i];
    kept++;
  }
  list.count = kept;
}

// Negated because list_sort puts high scores first: the smallest order key leads.
void list_score_by_order(move_list& list) {
  for (int i = 0; i < list.count; i++) list.scores[i] = static_cast<int16_t>(-move_order_key(list.moves[i]));
}

void list_sort(move_list& list) {
  const int n = list.count;
  list.scores[n] = -32768;
  if (n < 2) return;
  // Each move's key is unique: its score above, its place in the list below (an
  // earlier move ranks higher among equal scores). A move's place in the sorted list is
  // the number of keys above its own: no branch on the values, and the order is that of
  // a stable sort from the highest score down.
  constexpr int BLOCK = 16;
  uint32_t keys[MOVE_LIST_SIZE + BLOCK];
  uint16_t moves[MOVE_LIST_SIZE];
  int16_t scores[MOVE_LIST_SIZE];
  for (int i = 0; i < n; i++) {
    keys[i] = (static_cast<uint32_t>(list.scores[i] + 32768) << 8) | static_cast<uint32_t>(255 - i);
    moves[i] = list.moves[i];
    scores[i] = list.scores[i];
  }
  // The keys are counted in whole blocks (which the compiler does side by side); the
  // padding keys are 0, above no key.
  const int padded = (n + BLOCK - 1) / BLOCK * BLOCK;
  for (int i = n; i < padded; i++) keys[i] = 0;
  for (int i = 0; i < n; i++) {
    const uint32_t key = keys[i];
    int place = 0;
    for (int j = 0; j < padded; j += BLOCK) {
      for (int k = 0; k < BLOCK; k++) place += keys[j + k] > key ? 1 : 0;
    }
    list.moves[place] = moves[i];
    list.scores[place] = scores[i];
  }
}
