// `quorvel bench [depth]` and `quorvel analyse ...` from the command line.
#include "shell/command_line.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/analyse_options.h"
#include "analysis/analyse_run.h"
#include "board/board.h"
#include "ground/options.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "ground/platform_machine.h"
#include "knowledge/bitbase.h"
#include "knowledge/book.h"
#include "knowledge/tablebase.h"
#include "search/contention.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"
#include "shell/protocol.h"
#include "tools/bench.h"

namespace {

constexpr int COMMAND_LINE_DEPTH = 10;

void analyse_message(const std::string& text) { fprintf(stderr, "quorvel analyse: %s\n", text.c_str()); }

// Sets an option as "setoption" does, with what a change of it sets in motion.
void set_option(const char* name, const std::string& value) {
  std::string line = std::string("setoption name ") + name + " value " + value;
  handle_setoption(line.data());
}

// The engine's own set-up for an analysis: the tables and libraries of start-up
// without its banner, the options, the hash table, the book and the threads.
void analyse_engine_start(const analyse_options& options) {
  engine_tables_init();
  egtb_load_library();
  egbb_load_library();
  option_assign("OwnBook", "false");  // the search never answers from the book
  option_assign("Ponder", "false");
  option_assign("Hash", std::to_string(options.hash).c_str());
  option_assign("Threads", std::to_string(options.threads).c_str());
  option_assign("MultiPV", std::to_string(options.settings.lines).c_str());
  // The table comes with the first search (analyse_start_searching): with several jobs
  // each worker makes its own, and this process, which forks them, runs no thread.
  engine_init_once(false);
  if (!options.tables.empty()) {
    set_option("SyzygyPath", options.tables);
    if (egbb_table_men() == 0) {
      analyse_message("no endgame table could be loaded from " + options.tables + ": analysing without them");
    }
  }
  if (options.settings.book) {
    book_open(option_text("BookFile"));
    if (book_entries() == 0) {
      analyse_message(std::string("no opening book (") + option_text("BookFile") + "): every move is analysed");
    }
  }
  search_reset();
  board_from_fen(protocol_board, START_FEN);
}

// The search threads, started in the process that searches: the run's own, or each of
// its workers (a process made by fork has only the thread that made it).
bool threads_started = false;

void analyse_start_searching() {
  trans_allocate();
  threads_init();
  threads_started = true;
}

}  // namespace

int bench_command_line(const char* depth_text) {
  int depth = depth_text != nullptr ? atoi(depth_text) : COMMAND_LINE_DEPTH;
  option_assign("Hash", "16");
  option_assign("Threads", "1");
  engine_init_once();
  search_reset();
  board_from_fen(protocol_board, START_FEN);
  threads_init();
  bench_run(depth);
  int64_t nodes = bench_total_nodes();
  double seconds = bench_total_seconds();
  send_line("%" PRId64 " nodes %.0f nps", nodes,
            seconds > 0.0 ? static_cast<double>(nodes) / seconds : 0.0);
  trans_release();
  egtb_unload();
  egbb_unload();
  threads_quit();
  return 0;
}

int analyse_command_line(int count, char** words) {
  // A reader of standard output that goes away (`| head`) ends the run quietly
  // (analyse_run), not through a signal.
  process_ignore_broken_pipe();
  analyse_options options;
  std::string error;
  if (!analyse_options_read(std::vector<std::string>(words, words + count), options, error,
                            !file_is_terminal(stdin))) {
    analyse_message(error);
    fprintf(stderr, "(quorvel analyse --help lists the options)\n");
    return 2;
  }
  if (options.help) {
    fputs(analyse_usage(), stdout);
    return 0;
  }
  if (!options.tables.empty() && !path_is_directory(options.tables.c_str())) {
    analyse_message("--tables: " + options.tables + " is not a directory");
    return 2;
  }
  // The annotated games may go to standard output: the engine's own lines must not.
  // With an output file, standard output is not needed, open or closed.
  FILE* output = nullptr;
  if (options.output.empty()) output = stdout_take_over();
  const bool ready = options.output.empty() ? output != nullptr : stdout_to_null_device();
  if (!ready) {
    analyse_message("cannot set up standard output");
    return 2;
  }
  analyse_engine_start(options);
  analyse_request request;
  request.input = options.input;
  request.output_path = options.output;
  request.output = output;
  request.report_path = options.report;
  request.annotator = std::string("Quorvel ") + version_text();
  request.settings = options.settings;
  request.messages = stderr;
  request.progress_bar = file_is_terminal(stderr);
  // "auto": the processors the engine may use, within its CPU quota too.
  request.jobs = options.jobs == ANALYSE_JOBS_AUTO
                     ? contention_processors(processor_count(), machine_quota())
                     : options.jobs;
  request.start_searching = analyse_start_searching;
  const int status = analyse_run(request);  // closes `output`
  trans_release();
  egtb_unload();
  egbb_unload();
  if (threads_started) threads_quit();
  return status;
}
