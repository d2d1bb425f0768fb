// SAN read and written, and the move numbers of a game's text.
#include "board/notation.h"

#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/squares.h"

namespace {

// Turns move text into a legal move of a board and a legal move back into text. Reading strips the
// trailing marks, then tries castling, then SAN, then coordinate form, and each candidate is
// matched against the list of legal moves, so no text can yield an illegal move. The SAN parser
// fills a request without looking at the board, and a separate test compares that request with
// each legal move. Writing uses the same legal list to find rivals, then plays the move and takes
// it back to learn whether it checks or mates.
constexpr int PIECE_CLASS_MASK = 0xF0;  // knight, bishop, rook, queen or king bits

// What the text asks for: a piece class (0 for a pawn), the origin's file and rank
// when given (0 when not), the destination and the promotion class (0 for none).
struct san_request {
  int piece_class;
  // File and rank use the padded coordinates 4 to 11, which leaves 0 free to mean "not given".
  int from_file;
  int from_rank;
  int to;
  int promotion_class;
};

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

// Only capitals count, because a small b is a file: "Bxc3" is a bishop move and "bxc3" a pawn
// move.
int piece_class_of_letter(char c) {
  switch (c) {
    case 'N': return KNIGHT_BIT;
    case 'B': return BISHOP_BIT;
    case 'R': return ROOK_BIT;
    case 'Q': return QUEEN_BITS;
    case 'K': return KING_BIT;
    default: return 0;
  }
}

char letter_of_piece_class(int piece_class) {
  switch (piece_class) {
    case KNIGHT_BIT: return 'N';
    case BISHOP_BIT: return 'B';
    case ROOK_BIT: return 'R';
    case QUEEN_BITS: return 'Q';
    default: return 'K';
  }
}

// White pawns (5) and black pawns (10) share no bit with each other, but each has one of the bits
// in 12, and no other piece has.
bool is_pawn(int piece) { return (piece & PAWN_BITS) != 0; }

// The text without what follows the move proper: check and mate signs, annotation
// marks and an "e.p." after an en-passant capture.
std::string move_core(const std::string& text) {
  std::string core = text;
  // Comes before the loop so that the blank in "exd6 e.p." is then stripped as well, leaving
  // "exd6".
  if (core.size() > 4 && core.compare(core.size() - 4, 4, "e.p.") == 0) core.resize(core.size() - 4);
  while (!core.empty() && (core.back() == '+' || core.back() == '#' || core.back() == '!' ||
                           core.back() == '?' || core.back() == ' ')) {
    core.pop_back();
  }
  return core;
}

// 1 for king-side castling, 2 for queen-side, 0 for anything else.
int castle_side_of(const std::string& core) {
  if (core == "O-O" || core == "0-0" || core == "o-o") return 1;
  if (core == "O-O-O" || core == "0-0-0" || core == "o-o-o") return 2;
  return 0;
}

// Comparing files works in both codings of castling, since the king's two-square move and the
// castling rook's square both lie on the side castled to.
bool castles_king_side(int move) { return square_file(move_to(move)) > square_file(move_from(move)); }

// Reads the SAN of a piece or pawn move into `request`; false when it is not one.
bool read_request(const std::string& core, san_request& request) {
  request = san_request{0, 0, 0, 0, 0};
  size_t begin = 0;
  size_t end = core.size();
  if (end == 0) return false;
  // The rest is read from the end backwards, because the destination is always there while the
  // origin's file and rank may be absent.
  if (int piece_class = piece_class_of_letter(core[0]); piece_class != 0) {
    request.piece_class = piece_class;
    begin = 1;
  } else if (core[0] == 'P') {
    begin = 1;
  }
  // The promotion: "=Q", "=q", or the letter right after the destination's rank.
  if (request.piece_class == 0 && end - begin >= 3) {
    // A small letter is raised first, so "e8q" reads like "e8Q". A king is refused, and the letter
    // must follow a rank digit or "=".
    char last = core[end - 1];
    int promotion = piece_class_of_letter(static_cast<char>(last >= 'a' ? last - 'a' + 'A' : last));
    bool after_rank = is_rank(core[end - 2]) || (core[end - 2] == '=' && end - begin >= 4);
    if (promotion != 0 && promotion != KING_BIT && after_rank) {
      request.promotion_class = promotion;
      end -= core[end - 2] == '=' ? 2 : 1;
    }
  }
  if (end - begin < 2) return false;
  if (!is_file(core[end - 2]) || !is_rank(core[end - 1])) return false;
  // For "e4" the file is 8 and the rank 7, giving 8 + 16 * 7 = 120.
  request.to = square_make(core[end - 2] - 'a' + 4, core[end - 1] - '1' + 4);
  end -= 2;
  // The sign is dropped without being recorded, so "Nxf3" also matches a quiet knight move to f3.
  if (end > begin && (core[end - 1] == 'x' || core[end - 1] == ':' || core[end - 1] == '-')) end--;
  // Rank before file, since the reading runs backwards: "Ng1f3" yields the 1, then the g.
  if (end > begin && is_rank(core[end - 1])) {
    request.from_rank = core[end - 1] - '1' + 4;
    end--;
  }
  if (end > begin && is_file(core[end - 1])) {
    request.from_file = core[end - 1] - 'a' + 4;
    end--;
  }
  // Anything left unread makes the text invalid, as the first x in "Nxxe5" does.
  return end == begin;
}

bool fits(int move, const board& b, const san_request& request) {
  // Castling has its own notation; without this test a king move such as "Kg1" could match it.
  if (move_is_castle(move)) return false;
  const int from = move_from(move);
  const int piece = b.piece_at[from];
  // The mask drops the colour bits, so 65 and 66 both become 64. Colour needs no test, as the
  // moves come from the side to move's legal list.
  if (request.piece_class == 0 ? !is_pawn(piece) : (is_pawn(piece) || (piece & PIECE_CLASS_MASK) != request.piece_class)) {
    return false;
  }
  if (move_to(move) != request.to) return false;
  if (request.from_file != 0 && square_file(from) != request.from_file) return false;
  if (request.from_rank != 0 && square_rank(from) != request.from_rank) return false;
  if (move_is_promotion(move)) {
    // A promotion without a named piece has class 0 and fits nothing, so a bare "e8" is not taken
    // as a queen.
    return (move_promotion_piece(move) & PIECE_CLASS_MASK) == request.promotion_class;
  }
  return request.promotion_class == 0;
}

// A coordinate move ("e2e4", "e7e8q"): four or five characters naming two squares.
bool looks_like_coordinates(const std::string& core) {
  if (core.size() != 4 && core.size() != 5) return false;
  if (!is_file(core[0]) || !is_rank(core[1]) || !is_file(core[2]) || !is_rank(core[3])) return false;
  return core.size() == 4 || core[4] == 'q' || core[4] == 'r' || core[4] == 'b' || core[4] == 'n';
}

int single_match(int found, int count, san_problem& problem) {
  if (count == 1) {
    problem = SAN_OK;
    return found;
  }
  problem = count == 0 ? SAN_ILLEGAL : SAN_AMBIGUOUS;
  return NO_MOVE;
}

}  // namespace

int san_read(board& b, const std::string& text, san_problem& problem) {
  const std::string core = move_core(text);
  move_list legal;
  list_legal(legal, b);
  int found = NO_MOVE;
  int count = 0;
  if (int side = castle_side_of(core); side != 0) {
    for (int i = 0; i < legal.count; i++) {
      const int move = legal.moves[i];
      if (move_is_castle(move) && castles_king_side(move) == (side == 1)) {
        found = move;
        count++;
      }
    }
    return single_match(found, count, problem);
  }
  san_request request;
  if (read_request(core, request)) {
    for (int i = 0; i < legal.count; i++) {
      if (fits(legal.moves[i], b, request)) {
        found = legal.moves[i];
        count++;
      }
    }
    // "g1f3" parses as a pawn move from g1 and finds no match, so text shaped like coordinates
    // gets a second try below. Other text ends here as illegal or ambiguous.
    if (count > 0 || !looks_like_coordinates(core)) return single_match(found, count, problem);
  }
  if (looks_like_coordinates(core)) {
    const int move = move_parse(core.c_str(), b);
    // Coordinates name one move at most, so the count is 1 or 0 and ambiguity cannot arise.
    // Membership in the legal list is what makes the parsed move acceptable.
    return single_match(move, move != NO_MOVE && list_contains(legal, move) ? 1 : 0, problem);
  }
  problem = SAN_UNREADABLE;
  return NO_MOVE;
}

std::string san_write(board& b, int move) {
  std::string text;
  const int from = move_from(move);
  const int to = move_to(move);
  const int piece = b.piece_at[from];
  char square[3];
  if (move_is_castle(move)) {
    text = castles_king_side(move) ? "O-O" : "O-O-O";
  } else if (is_pawn(piece)) {
    // The destination of an en-passant capture is empty, so the test asks for the captured man and
    // not for the man on the target square.
    if (move_captured_piece(move, b) != EMPTY) {
      text += static_cast<char>('a' + square_file(from) - 4);
      text += 'x';
    }
    square_text(to, square, sizeof square);
    text += square;
    if (move_is_promotion(move)) {
      text += '=';
      text += letter_of_piece_class(move_promotion_piece(move) & PIECE_CLASS_MASK);
    }
  } else {
    text += letter_of_piece_class(piece & PIECE_CLASS_MASK);
    // Other pieces of the same kind that can go to the same square.
    move_list legal;
    // Using legal moves means that a pinned piece of the same kind does not count as a rival.
    list_legal(legal, b);
    bool rivals = false;
    bool same_file = false;
    bool same_rank = false;
    for (int i = 0; i < legal.count; i++) {
      const int other = legal.moves[i];
      const int other_from = move_from(other);
      // Castling is skipped because on Chess960 boards its destination is a rook's square, not
      // where the king lands.
      if (move_is_castle(other) || other_from == from || move_to(other) != to) continue;
      if (b.piece_at[other_from] != piece) continue;
      rivals = true;
      same_file |= square_file(other_from) == square_file(from);
      same_rank |= square_rank(other_from) == square_rank(from);
    }
    // The file is enough unless a rival shares it; then the rank is used, and both if another
    // rival shares the rank. Knights on b1 and f3 give "Nbd2", rooks on a1 and a5 give "R1a3", and
    // a queen on h4 with others on e4 and h1 gives "Qh4e1".
    if (rivals && (!same_file || same_rank)) text += static_cast<char>('a' + square_file(from) - 4);
    if (rivals && same_file) text += static_cast<char>('1' + square_rank(from) - 4);
    if (move_captured_piece(move, b) != EMPTY) text += 'x';
    square_text(to, square, sizeof square);
    text += square;
  }
  undo_state undo;
  // Must follow all the reads above, which need the position before the move.
  make_move(b, move, undo);
  // Replies are listed only under check, so a stalemating move gets no sign.
  if (board_side_in_check(b)) {
    move_list replies;
    list_legal(replies, b);
    text += replies.count == 0 ? '#' : '+';
  }
  unmake_move(b, move, undo);
  return text;
}

const char* san_problem_text(san_problem problem) {
  switch (problem) {
    case SAN_OK: return "is legal";
    case SAN_UNREADABLE: return "is not a move";
    case SAN_ILLEGAL: return "is illegal here";
    default: return "is ambiguous here";
  }
}

// A start with Black to move counts as half a move already made: from 12 with Black, ply 0 gives
// 12 and ply 1 gives 13.
int notation_move_number(int start_number, int start_side, int ply) {
  return start_number + (ply + (start_side == BLACK ? 1 : 0)) / 2;
}

std::string notation_move_prefix(int start_number, int start_side, int ply) {
  // The side alternates with each ply, so White moves at even plies after a White start and at odd
  // plies after a Black one.
  const bool white = (start_side == WHITE) == (ply % 2 == 0);
  return std::to_string(notation_move_number(start_number, start_side, ply)) + (white ? ". " : "... ");
}
