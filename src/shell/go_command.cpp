// "go" and the commands that steer a running search: "stop", "ponderhit",
// "ucinewgame" and the search side of "quit"; the final "bestmove" report.
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/move.h"
#include "ground/platform.h"
#include "ground/util.h"
#include "search/level.h"
#include "search/records.h"
#include "search/request.h"
#include "search/threads.h"
#include "search/trans.h"
#include "shell/protocol.h"

namespace {

constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr int MIN_NODE_LIMIT = 1000;

struct go_words {
  int depth = -1;
  int mate = -1;
  int moves_to_go = -1;
  int64_t nodes = -1;
  bool has_time[2] = {false, false};
  double time[2] = {-1.0, -1.0};       // wtime, btime
  double increment[2] = {-1.0, -1.0};  // winc, binc
  double move_time = -1.0;
  bool infinite = false;
  bool ponder = false;
};

// The keywords that take a number, and where it goes.
enum go_number { GO_WTIME, GO_BTIME, GO_WINC, GO_BINC, GO_MOVETIME, GO_DEPTH, GO_MATE,
                 GO_MOVESTOGO, GO_NODES, GO_NUMBERS };
const char* const GO_NUMBER_WORDS[GO_NUMBERS] = {"wtime", "btime", "winc", "binc", "movetime",
                                                 "depth", "mate", "movestogo", "nodes"};

void store_number(go_words& words, int which, int64_t value) {
  const double seconds = static_cast<double>(value) / 1000.0;
  switch (which) {
    case GO_WTIME: words.time[WHITE] = seconds; words.has_time[WHITE] = true; break;
    case GO_BTIME: words.time[BLACK] = seconds; words.has_time[BLACK] = true; break;
    case GO_WINC: words.increment[WHITE] = seconds; break;
    case GO_BINC: words.increment[BLACK] = seconds; break;
    // A move time of zero or less answers at once; a depth or mate count below one
    // searches one ply, the least search there is.
    case GO_MOVETIME: words.move_time = seconds > 0.0 ? seconds : 0.0; break;
    case GO_DEPTH: words.depth = value < 1 ? 1 : static_cast<int>(value); break;
    case GO_MATE: words.mate = value < 1 ? 1 : static_cast<int>(value); break;
    case GO_MOVESTOGO: words.moves_to_go = static_cast<int>(value); break;
    default: words.nodes = value < MIN_NODE_LIMIT ? MIN_NODE_LIMIT : value; break;
  }
}

// Reads the words of a "go" line; false, said with an error line, when a keyword's
// number is missing or does not read.
bool read_go_words(char* line, go_words& words) {
  char* cursor = line;
  text_next_word(&cursor);  // "go"
  while (char* word = text_next_word(&cursor)) {
    if (strcmp(word, "infinite") == 0) {
      words.infinite = true;
      continue;
    }
    if (strcmp(word, "ponder") == 0) {
      words.ponder = true;
      continue;
    }
    for (int which = 0; which < GO_NUMBERS; which++) {
      if (strcmp(word, GO_NUMBER_WORDS[which]) != 0) continue;
      int64_t value;
      if (!command_number(&cursor, "go", word, "number", value)) return false;
      store_number(words, which, which == GO_NODES ? value : int_saturated(value));
      break;
    }
    // "searchmoves" and its moves, like every other word, are skipped.
  }
  return true;
}

// The search the words ask for: the side to move's clock, a move time, a depth (from a
// mate count too), a node count, and whether it is held until "stop" or "ponderhit".
search_request request_of(const go_words& words) {
  search_request request;
  request.position = &protocol_board;
  request.made_at = command_read_wall();
  if (words.depth >= 0) {
    request.depth = words.depth;
  } else if (words.mate >= 0) {
    // Beyond the deepest iteration every mate depth searches alike.
    request.depth = words.mate > 1000 ? 1999 : 2 * words.mate - 1;
  }
  request.nodes = words.nodes > 0 ? words.nodes : 0;
  int side = protocol_board.side_to_move == BLACK ? BLACK : WHITE;
  int moves_to_go = words.moves_to_go;
  if (moves_to_go < 1 || moves_to_go > DEFAULT_MOVES_TO_GO) moves_to_go = DEFAULT_MOVES_TO_GO;
  if (words.move_time >= 0.0) {
    request.time_rule = SEARCH_TIME_MOVE;
    request.move_time = words.move_time;
  } else if (words.has_time[side]) {
    // A clock that has run below zero still limits the search: it counts as empty.
    request.time_rule = SEARCH_TIME_CLOCK;
    request.clock = words.time[side] < 0.0 ? 0.0 : words.time[side];
    request.increment = words.increment[side] < 0.0 ? 0.0 : words.increment[side];
    request.moves_to_go = moves_to_go;
  }
  request.infinite = words.infinite || words.ponder;
  return request;
}

// The answer of the last search, given at its end or, when held, at "stop" or
// "ponderhit".
search_result last_search;

}  // namespace

void parse_go(char* line) {
  go_words words;
  // Refused as a whole: no search, so no best move is owed.
  if (!read_go_words(line, words)) return;
  const search_request request = request_of(words);
  search_running = true;
  hold_bestmove = request.infinite;
  bestmove_owed = false;
  search_go(request, last_search);
  search_running = false;
  bestmove_owed = hold_bestmove;
  if (!bestmove_owed) report_bestmove();
}

void report_bestmove() {
  const search_result& result = last_search;
  send_line("info time %.0f nodes %" PRId64 " nps %.0f cpuload %.0f", result.seconds * 1000.0,
            result.nodes, result.nps, result.cpu_load * 1000.0);
  trans_send_hashfull();
  if (result.move == NO_MOVE) {
    // No legal move: the protocol's null move.
    send_line("bestmove 0000");
    return;
  }
  char move[MOVE_TEXT_SIZE];
  char ponder[MOVE_TEXT_SIZE];
  move_text(result.move, move, sizeof move);
  if (result.ponder != NO_MOVE && move_text(result.ponder, ponder, sizeof ponder)) {
    send_line("bestmove %s ponder %s", move, ponder);
  } else {
    send_line("bestmove %s", move);
  }
}

void handle_go(char* line) {
  // The clock of the move runs from when the line was read (request_of), whatever the
  // initialisation costs or however long it waited for an earlier search.
  engine_init_once();
  parse_go(line);
}

void handle_stop() {
  if (search_running) {
    search_control.stop_requested = true;
    hold_bestmove = false;
  } else if (bestmove_owed) {
    report_bestmove();
    bestmove_owed = false;
  }
}

void handle_ponderhit() {
  if (search_running) {
    search_ponderhit();
    hold_bestmove = false;
  } else if (bestmove_owed) {
    report_bestmove();
    bestmove_owed = false;
  }
}

void handle_ucinewgame() {
  if (!engine_initialised || search_running || bestmove_owed) return;
  search_new_game();
  // Each game of a limited level draws its errors afresh.
  level_seed_from_clock();
}

void search_end_if_shared() {
  // Helpers may be deep in their share of the tree, and would meet freed tables and
  // unloaded libraries: with several threads at work the process ends at once.
  if (search_running && thread_count.load() > 1) {
    search_control.stop_requested = true;
    hold_bestmove = false;
    search_stop_now();
    process_exit_now(0);
  }
}

void search_quit() {
  search_end_if_shared();
  trans_release();
}
