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

}  // namespace

position_outcome position_apply(board& b, char* line, char* rejected, int size,
                                 fen_problem& problem) {
  problem.bad_at = -1;
  problem.illegal = nullptr;
  char* fen = strstr(line, "fen ");
  char* moves = strstr(line, "moves ");
  const bool chess960 = option_is_on("UCI_Chess960");
  const char* last_word = strrchr(line, ' ');
  if (fen == nullptr && last_word != nullptr && strcmp(last_word, " fen") == 0) {
    problem.bad_at = 0;  // "fen" without a FEN
    return POSITION_FEN_REFUSED;
  }
  if (fen != nullptr) {
    if (moves != nullptr && moves > line) moves[-1] = '\0';
    if (!board_read_fen(b, fen + 4, chess960, problem)) return POSITION_FEN_REFUSED;
  } else {
    board_from_fen(b, START_FEN, chess960);
  }
  if (moves == nullptr) return POSITION_SET;
  const char* cursor = moves + 6;
  for (;;) {
    while (*cursor == ' ') cursor++;
    if (*cursor == '\0') return POSITION_SET;
    const char* word = cursor;
    while (*cursor != ' ' && *cursor != '\0') cursor++;
    int length = static_cast<int>(cursor - word);
    int move = legal_move_of(b, word, length);
    if (move == NO_MOVE) {
      copy_word(rejected, size, word, length);
      return POSITION_MOVE_REFUSED;
    }
    undo_state undo;  // the game is never taken back
    make_move(b, move, undo);
    board_trim_history(b);
  }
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
    case POSITION_FEN_REFUSED:
      if (problem.bad_at >= 0) {
        send_line("info string error: bad FEN at offset %d, the position is kept", problem.bad_at);
      } else {
        send_line("info string error: illegal position (%s), the position is kept", problem.illegal);
      }
      break;
  }
}
