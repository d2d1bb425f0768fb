// "position": the protocol board from "startpos" or "fen ...", then the moves.
#include "shell/position_command.h"

#include <cstring>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "ground/options.h"
#include "ground/output.h"
#include "ground/util.h"
#include "shell/protocol.h"

namespace {

constexpr int MOVE_WORD_SIZE = 6;  // four or five characters and the terminator

void copy_word(char* destination, int size, const char* word, int length) {
  if (size <= 0) return;
  if (length > size - 1) length = size - 1;
  memcpy(destination, word, static_cast<size_t>(length));
  destination[length] = '\0';
}

// The legal move the word names, or NO_MOVE.
int legal_move_of(board& b, const char* word, int length) {
  if (length < 4 || length >= MOVE_WORD_SIZE) return NO_MOVE;
  char text[MOVE_WORD_SIZE];
  copy_word(text, sizeof text, word, length);
  int move = move_parse(text, b);
  if (move == NO_MOVE) return NO_MOVE;
  move_list legal;
  list_legal(legal, b);
  return list_contains(legal, move) ? move : NO_MOVE;
}

// The next word from the cursor, without changing the line; null at its end.
const char* next_word(const char*& cursor, int& length) {
  while (*cursor == ' ') cursor++;
  if (*cursor == '\0') return nullptr;
  const char* word = cursor;
  while (*cursor != ' ' && *cursor != '\0') cursor++;
  length = static_cast<int>(cursor - word);
  return word;
}

bool word_is(const char* word, int length, const char* text) {
  return word != nullptr && static_cast<int>(strlen(text)) == length && strncmp(word, text, length) == 0;
}

// Plays the move words from the cursor on, up to the first that is not a legal move.
position_outcome play_moves(board& b, const char* cursor, char* rejected, int size) {
  int length = 0;
  while (const char* word = next_word(cursor, length)) {
    int move = legal_move_of(b, word, length);
    if (move == NO_MOVE) {
      copy_word(rejected, size, word, length);
      return POSITION_MOVE_REFUSED;
    }
    undo_state undo;  // the game is never taken back
    make_move(b, move, undo);
    board_trim_history(b);
  }
  return POSITION_SET;
}

// A word where "startpos", "fen" or "moves" belongs.
position_outcome refuse_word(const char* word, int length, char* rejected, int size) {
  copy_word(rejected, size, word != nullptr ? word : "", word != nullptr ? length : 0);
  return POSITION_LINE_REFUSED;
}

}  // namespace

// position startpos [moves <move>...] | position fen <FEN> [moves <move>...]: "fen" and
// "moves" are keywords only there; a FEN runs up to the word "moves".
position_outcome position_apply(board& b, char* line, char* rejected, int size,
                                fen_problem& problem) {
  problem.bad_at = -1;
  problem.illegal = nullptr;
  const bool chess960 = option_is_on("UCI_Chess960");
  const char* cursor = line;
  int length = 0;
  next_word(cursor, length);  // "position"
  const char* kind = next_word(cursor, length);
  if (word_is(kind, length, "startpos")) {
    const char* after = cursor;
    const char* word = next_word(after, length);
    if (word != nullptr && !word_is(word, length, "moves")) {
      return refuse_word(word, length, rejected, size);
    }
    board_from_fen(b, START_FEN, chess960);
    return word == nullptr ? POSITION_SET : play_moves(b, after, rejected, size);
  }
  if (!word_is(kind, length, "fen")) return refuse_word(kind, length, rejected, size);
  while (*cursor == ' ') cursor++;
  char* fen = line + (cursor - line);
  const char* moves = nullptr;
  for (const char* word; (word = next_word(cursor, length)) != nullptr;) {
    if (word_is(word, length, "moves")) {
      moves = cursor;
      line[word - line] = '\0';
      break;
    }
  }
  if (!board_read_fen(b, fen, chess960, problem)) return POSITION_FEN_REFUSED;
  return moves == nullptr ? POSITION_SET : play_moves(b, moves, rejected, size);
}

void handle_position(char* line) {
  char rejected[REJECTED_WORD_SIZE];
  fen_problem problem;
  switch (position_apply(protocol_board, line, rejected, sizeof rejected, problem)) {
    case POSITION_SET:
      break;
    case POSITION_MOVE_REFUSED:
      text_make_printable(rejected);
      send_line("info string illegal move %s, the moves from it on are ignored", rejected);
      break;
    case POSITION_LINE_REFUSED:
      text_make_printable(rejected);
      if (rejected[0] == '\0') {
        send_line("info string error: position: startpos or fen is missing, the position is kept");
      } else {
        send_line("info string error: position: '%s' where startpos, fen or moves belongs, "
                  "the position is kept", rejected);
      }
      break;
    case POSITION_FEN_REFUSED:
      if (problem.bad_at >= 0) {
        send_line("info string error: bad FEN at offset %d, the position is kept", problem.bad_at);
      } else {
        send_line("info string error: illegal position (%s), the position is kept", problem.illegal);
      }
      break;
  }
}
