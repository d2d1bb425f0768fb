// "debug": the engine's own test commands, found word by word.
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "eval/evaluate.h"
#include "ground/util.h"
#include "shell/protocol.h"
#include "tools/bench.h"
#include "tools/match.h"
#include "tools/perft.h"

namespace {

void debug_eval(const int*) { eval_trace(protocol_board); }
void debug_perft(const int* arguments) { perft_run(arguments[0]); }
void debug_bench(const int* arguments) { bench_run(arguments[0]); }
void debug_match(const int* arguments) {
  match_run(arguments[0], arguments[1], arguments[2], arguments[3]);
}

// "perft" with a depth, "bench" with a depth, "match" with a depth, a node count, a
// base time and an increment (seconds); "eval" traces the evaluation.
const debug_command debug_commands[] = {
    {"perft", 1, debug_perft},
    {"bench", 1, debug_bench},
    {"match", 4, debug_match},
    {"eval", 0, debug_eval},
    {nullptr, 0, nullptr},
};

// The standard decimal conversion: text without digits reads as 0; out-of-range
// numbers saturate.
int debug_number(const char* word) {
  long value = strtol(word, nullptr, 10);
  if (value > 2147483647L) return 2147483647;
  if (value < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(value);
}

const debug_command* debug_find(const debug_command* table, const char* word) {
  for (const debug_command* row = table; row->word != nullptr; row++) {
    if (strcmp(row->word, word) == 0) return row;
  }
  return nullptr;
}

}  // namespace

void debug_walk(char* line, const debug_command* table) {
  char* cursor = line;
  if (text_next_word(&cursor) == nullptr) return;  // "debug" itself
  while (char* word = text_next_word(&cursor)) {
    const debug_command* command = debug_find(table, word);
    if (command == nullptr) continue;
    int arguments[DEBUG_MAX_ARGUMENTS] = {};
    int count = command->argument_count;
    if (count > DEBUG_MAX_ARGUMENTS) count = DEBUG_MAX_ARGUMENTS;
    for (int i = 0; i < count; i++) {
      char* number = text_next_word(&cursor);
      if (number == nullptr) fatal_error("parse_debug(): missing argument\n");
      arguments[i] = debug_number(number);
    }
    engine_init_once();
    command->run(arguments);
  }
}

void parse_debug(char* line) { debug_walk(line, debug_commands); }
