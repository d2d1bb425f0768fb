// "debug": the engine's own test commands, found word by word.
#include <cstdint>
#include <cstring>
#include <vector>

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

const debug_command* debug_find(const debug_command* table, const char* word) {
  for (const debug_command* row = table; row->word != nullptr; row++) {
    if (strcmp(row->word, word) == 0) return row;
  }
  return nullptr;
}

}  // namespace

void debug_walk(char* line, const debug_command* table) {
  struct debug_run {
    const debug_command* command;
    int arguments[DEBUG_MAX_ARGUMENTS];
  };
  // Every sub-command is read before any runs: a line with a number missing or not
  // reading is refused as a whole.
  std::vector<debug_run> runs;
  char* cursor = line;
  if (text_next_word(&cursor) == nullptr) return;  // "debug" itself
  while (char* word = text_next_word(&cursor)) {
    const debug_command* command = debug_find(table, word);
    if (command == nullptr) continue;
    debug_run run = {command, {}};
    int count = command->argument_count;
    if (count > DEBUG_MAX_ARGUMENTS) count = DEBUG_MAX_ARGUMENTS;
    for (int i = 0; i < count; i++) {
      int64_t value = 0;
      if (!command_number(&cursor, "debug", command->word, "numbers", value)) return;
      run.arguments[i] = int_saturated(value);
    }
    runs.push_back(run);
  }
  for (const debug_run& run : runs) {
    engine_init_once();
    run.command->run(run.arguments);
  }
}

void parse_debug(char* line) { debug_walk(line, debug_commands); }
