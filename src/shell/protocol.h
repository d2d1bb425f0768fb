// The UCI front end: start-up, the command loop and its handlers, output.
#pragma once

extern bool engine_initialised;
extern bool search_running;
extern bool hold_bestmove;
extern bool bestmove_owed;

constexpr int INPUT_LINE_SIZE = 65536;
constexpr int OUTPUT_LINE_SIZE = 4096;

[[noreturn]] void protocol_loop();
void handle_command(const char* text);
void poll_commands();
void engine_init_once();
void send_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* version_text();

// Command handlers; each takes the whole line, which it may cut up.
void parse_go(char* line);
void parse_debug(char* line);
void handle_position(char* line);
void handle_setoption(char* line);
void report_bestmove();
