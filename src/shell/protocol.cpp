// The command loop: one line at a time, dispatched through the command table.
#include "shell/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "ground/options.h"
#include "ground/platform.h"
#include "ground/util.h"
#include "knowledge/bitbase.h"
#include "knowledge/book.h"
#include "knowledge/tablebase.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"

bool engine_initialised = false;
bool search_running = false;
bool hold_bestmove = false;
bool bestmove_owed = false;

namespace {

// When a command may act at all; finer conditions live in the handlers.
enum command_when {
  ANY_TIME,  // even while a search runs or a best move is owed
  IDLE,      // only when neither: read earlier, it waits for that moment
};

// A line read while a search runs or a best move is owed, of a command that acts only
// when the engine is idle, with the moment it was read.
struct waiting_command {
  std::string line;
  double read_wall;
};
// The waiting lines in the order they came; carried out once the engine is idle again.
std::deque<waiting_command> waiting_commands;
// Beyond this many waiting lines, a line is dropped with an error line.
constexpr size_t WAITING_COMMANDS_MAX = 256;
// When the line being carried out was read.
double line_read_wall = 0.0;
// The end of standard input was met: what is owed is given, then the engine ends.
bool input_ended = false;
// How deep handle_command is nested: the search reads its input from inside a "go".
int command_depth = 0;

struct command_row {
  const char* text;
  bool prefix;  // the line begins with the text (blank included), else equals it
  command_when when;
  void (*run)(char* line);
};

void command_debug(char* line) { parse_debug(line); }

void command_isready(char*) {
  if (!search_running && !bestmove_owed) {
    engine_init_once();
    // Ready means the hash table is backed with memory: no search pays for it.
    table_memory_wait();
  }
  send_line("readyok");
}

[[noreturn]] void command_quit(char*) {
  // During a multi-threaded search the process ends at once; otherwise the
  // transposition table is freed and the helper threads ended with the libraries.
  search_quit();
  egtb_unload();
  egbb_unload();
  threads_quit();
  exit(0);
}

void command_go(char* line) { handle_go(line); }
void command_ponderhit(char*) { handle_ponderhit(); }
void command_stop(char*) { handle_stop(); }
void command_ucinewgame(char*) { handle_ucinewgame(); }

void command_position(char* line) {
  engine_init_once();
  handle_position(line);
}

void command_setoption(char* line) { handle_setoption(line); }

void command_uci(char*) {
  send_line("id name Quorvel %s", version_text());
  send_line("id author %s", ENGINE_CREDIT);
  options_declare();
  send_line("uciok");
}

// Tested in this order; the first row that matches decides.
const command_row command_table[] = {
    {"debug ", true, IDLE, command_debug},
    {"go ", true, IDLE, command_go},
    {"isready", false, ANY_TIME, command_isready},
    {"ponderhit", false, ANY_TIME, command_ponderhit},
    {"position ", true, IDLE, command_position},
    {"quit", false, ANY_TIME, command_quit},
    {"setoption ", true, IDLE, command_setoption},
    {"stop", false, ANY_TIME, command_stop},
    {"uci", false, ANY_TIME, command_uci},
    {"ucinewgame", false, IDLE, command_ucinewgame},
    {nullptr, false, ANY_TIME, nullptr},
};

bool command_matches(const command_row& row, const char* line) {
  if (!row.prefix) return strcmp(line, row.text) == 0;
  if (strncmp(line, row.text, strlen(row.text)) == 0) return true;
  // "go" alone searches without limits, like "go" followed by no known word.
  return row.run == command_go && strcmp(line, "go") == 0;
}

bool command_allowed(command_when when) {
  switch (when) {
    case ANY_TIME:
      return true;
    case IDLE:
      return !search_running && !bestmove_owed;
  }
  return false;
}

void command_dispatch(char* line) {
  for (const command_row* row = command_table; row->text != nullptr; row++) {
    if (!command_matches(*row, line)) continue;
    if (command_allowed(row->when)) {
      row->run(line);
    } else if (waiting_commands.size() < WAITING_COMMANDS_MAX) {
      waiting_commands.push_back({line, line_read_wall});
    } else {
      const int name_length = static_cast<int>(strcspn(row->text, " "));
      send_line("info string error: %zu commands already wait for the search, this %.*s is dropped",
                WAITING_COMMANDS_MAX, name_length, row->text);
    }
    return;
  }
}

// Carries out the waiting lines in order while the engine is idle; a waiting "go" that
// holds its best move stops the run, and the lines after it wait on.
void run_waiting_commands() {
  while (!waiting_commands.empty() && command_allowed(IDLE)) {
    waiting_command command = std::move(waiting_commands.front());
    waiting_commands.pop_front();
    line_read_wall = command.read_wall;
    command_dispatch(command.line.data());
  }
}

// The end of input: nobody will send "stop" any more. A running search ends as on
// "stop" (poll_commands ends each later one the same way); once the engine is idle, the
// owed best move is given and the waiting lines are carried out in order, then the
// engine ends.
void input_end() {
  input_ended = true;
  if (search_running) handle_stop();
  if (search_running || command_depth > 0) return;
  command_depth++;
  for (;;) {
    if (bestmove_owed) handle_stop();
    if (waiting_commands.empty()) break;
    run_waiting_commands();
  }
  exit(0);
}

}  // namespace

void handle_command(const char* text) {
  // Its own line per call: the search re-enters here to read "stop" while the line
  // of its "go" is still in use. A line is read whole, whatever its length.
  std::string line;
  if (text != nullptr) {
    line = text;
    size_t feed = line.find('\n');
    if (feed != std::string::npos) line.resize(feed);
  } else if (!stdin_read_line(line)) {
    input_end();
    return;
  }
  const double read_wall = clock_wall();
  log_line('<', line.c_str());
  text_tokenise_command(line.data());
  // Only the outermost call carries out waiting lines: the calls from inside a search
  // may only add to them.
  command_depth++;
  if (command_depth == 1) run_waiting_commands();
  line_read_wall = read_wall;
  command_dispatch(line.data());
  if (command_depth == 1) run_waiting_commands();
  command_depth--;
}

void commands_waiting_clear() { waiting_commands.clear(); }

double command_read_wall() { return line_read_wall; }

bool command_input_ended() { return input_ended; }

bool command_number(char** cursor, const char* command, const char* keyword, const char* noun,
                    int64_t& value) {
  char* word = text_next_word(cursor);
  if (word == nullptr) {
    send_line("info string error: %s: %s without its %s, the command is ignored", command,
              keyword, noun);
    return false;
  }
  if (!text_read_int64(word, value)) {
    char shown[24];
    snprintf(shown, sizeof shown, "%s", word);
    text_make_printable(shown);
    send_line("info string error: %s: %s %s is not a number, the command is ignored", command,
              keyword, shown);
    return false;
  }
  return true;
}

void protocol_loop() {
  engine_initialised = false;
  search_running = false;
  hold_bestmove = false;
  bestmove_owed = false;
  commands_waiting_clear();
  search_reset();
  board_from_fen(protocol_board, START_FEN);
  threads_init();
  for (;;) handle_command(nullptr);
}

void engine_init_once(bool with_table) {
  if (engine_initialised) return;
  engine_initialised = true;
  if (option_is_on("OwnBook")) book_open(option_text("BookFile"));
  if (with_table) trans_allocate();
  pawn_table_init();
  material_table_init();
  pst_build();
  evaluation_init();
  egtb_set_cache(option_int("NalimovCache"));
}
