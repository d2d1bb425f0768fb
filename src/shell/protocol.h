// The UCI front end: start-up, the command loop and its handlers.
#pragma once
#include <cstdint>

#include "ground/output.h"

extern bool engine_initialised;
extern bool search_running;
extern bool hold_bestmove;
extern bool bestmove_owed;

// Who made the engine: shown in the banner, "id author" and UCI_EngineAbout.
constexpr const char* ENGINE_CREDIT = "the Quorvel developers";

// The fixed start-up sequence up to the command loop.
void engine_startup();
// Start-up without its input, output and libraries: both option sets (set 0 current),
// the constant tables in their order, the empty hash table and the closed book.
void engine_tables_init();
[[noreturn]] void protocol_loop();
// Reads (without a text) or takes one command line and carries it out. "go",
// "position", "setoption", "ucinewgame" and "debug" read while a search runs or a best
// move is owed wait, and are carried out in order once it has been given.
void handle_command(const char* text);
// Forgets the lines that wait for the search.
void commands_waiting_clear();
// When the command being carried out was read (clock_wall): a "go" that waited for
// the search before it counts its time from then.
double command_read_wall();
// Whether the end of standard input has been met.
bool command_input_ended();
void poll_commands();
// The engine's tables, once; the transposition table too, unless `with_table` is false
// (the analysis makes it in the process that searches).
void engine_init_once(bool with_table = true);

// Command handlers; each takes the whole line, which it may cut up.
void parse_go(char* line);
void parse_debug(char* line);
void handle_position(char* line);
void handle_setoption(char* line);
void report_bestmove();
// The rows that drive the search: "go " (deferred initialisation, then parse_go),
// "stop", "ponderhit", "ucinewgame", and the search's part of "quit" (end at once
// during a multi-threaded search, else release the transposition table).
void handle_go(char* line);
void handle_stop();
void handle_ponderhit();
void handle_ucinewgame();
void search_quit();
// Ends the process at once when a search with several threads is running.
void search_end_if_shared();

// The number after a command's keyword. When it is missing or does not read, says so
// with one error line ("<command>: <keyword> without its <noun>, ..." or
// "<command>: <keyword> <word> is not a number, ...") and answers false.
bool command_number(char** cursor, const char* command, const char* keyword, const char* noun,
                    int64_t& value);

// A "debug" sub-command: its word, how many integer arguments follow it, and what
// runs it. Tables of sub-commands end with a row whose word is null.
constexpr int DEBUG_MAX_ARGUMENTS = 4;
struct debug_command {
  const char* word;
  int argument_count;
  void (*run)(const int* arguments);
};
// Walks the words after "debug" and runs every sub-command of the table it finds, with
// the deferred initialisation done first; other words are skipped. A line in which a
// sub-command's number is missing or does not read runs nothing: it is answered with an
// error line.
void debug_walk(char* line, const debug_command* table);
