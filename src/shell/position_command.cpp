// "position": the protocol board from "startpos" or "fen ...", then the moves.
#include "shell/position_command.h"

#include <cstring>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "ground/options.h"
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

}  // namespace

bool position_apply(board& b, char* line, char* rejected, int size) {
  char* fen = strstr(line, "fen ");
  char* moves = strstr(line, "moves ");
  if (fen != nullptr) {
    if (moves != nullptr && moves > line) moves[-1] = '\0';
    board_from_fen(b, fen + 4, option_is_on("UCI_Chess960"));
  } else {
    board_from_fen(b, START_FEN, option_is_on("UCI_Chess960"));
  }
  if (moves == nullptr) return true;
  const char* cursor = moves + 6;
  for (;;) {
    while (*cursor == ' ') cursor++;
    if (*cursor == '\0') return true;
    const char* word = cursor;
    while (*cursor != ' ' && *cursor != '\0') cursor++;
    int length = static_cast<int>(cursor - word);
    int move = legal_move_of(b, word, length);
    if (move == NO_MOVE) {
      copy_word(rejected, size, word, length);
      return false;
    }
    undo_state undo;  // the game is never taken back
    make_move(b, move, undo);
    board_trim_history(b);
  }
}

void handle_position(char* line) {
  char rejected[REJECTED_WORD_SIZE];
  if (!position_apply(protocol_board, line, rejected, sizeof rejected)) {
    send_line("info string illegal move %s, the moves from it on are ignored", rejected);
  }
}
