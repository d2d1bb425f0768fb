// The `analyse` run: reading the games, analysing them in order or in worker processes,
// writing the annotated games in order and the report, and the exit status.
#include "analysis/analyse_run.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cinttypes>
#include <cstring>
#include <map>
#include <vector>

#include "analysis/analyse_progress.h"
#include "analysis/analysis_report.h"
#include "analysis/annotate_pgn.h"
#include "analysis/pgn.h"
#include "ground/platform.h"
#include "ground/platform_workers.h"
#include "search/request.h"
#include "search/trans.h"

namespace {

constexpr int PROGRESS_BAR_WIDTH = 30;

// A player's name, "?" when the tag is missing or empty.
std::string player(const pgn_game& game, const char* side) {
  const std::string name = pgn_tag_value(game, side);
  return name.empty() ? std::string("?") : name;
}

std::string players(const pgn_game& game) { return player(game, "White") + " - " + player(game, "Black"); }

// Writes the messages and the progress: on a terminal the bar is redrawn in place and
// a message takes the bar's line, the bar coming back below it; the bar's line is
// cleared before a game is written, as the games may go to the same terminal.
class run_report {
 public:
  run_report(const analyse_request& request, analyse_progress& progress)
      : out_(request.messages), bar_(request.progress_bar), progress_(progress), start_(clock_wall()) {}

  void message(const std::string& text) {
    if (out_ == nullptr) return;
    if (bar_) fputs("\r\033[K", out_);
    fprintf(out_, "quorvel analyse: %s\n", text.c_str());
    if (bar_) draw();
    fflush(out_);
  }

  // Clears the bar's line, for the next game written; the next position drawing it
  // again below the game.
  void clear_bar() {
    if (out_ == nullptr || !bar_) return;
    fputs("\r\033[K", out_);
    fflush(out_);
  }

  void position_done() {
    progress_.positions_done++;
    if (bar_) draw();
  }

  void game_done(const pgn_game& game, int searched, double seconds) {
    progress_.games_done++;
    if (out_ == nullptr) return;
    if (bar_) {
      draw();
      return;
    }
    fprintf(out_, "game %d/%d analysed: %s, %d positions in %.1f s\n", progress_.games_done, progress_.games_total,
            players(game).c_str(), searched, seconds);
    fflush(out_);
  }

  void finish() {
    if (out_ != nullptr && bar_) {
      draw();
      fputc('\n', out_);
      fflush(out_);
    }
  }

  double seconds() const { return clock_wall() - start_; }

 private:
  FILE* out_;
  bool bar_;
  analyse_progress& progress_;
  double start_;

  void draw() {
    progress_.seconds = seconds();
    fprintf(out_, "\r%s\033[K", progress_bar_text(progress_, PROGRESS_BAR_WIDTH).c_str());
    fflush(out_);
  }
};

// What became of a write: done, refused by the system (errno says why), or refused
// because the reader of a pipe has gone (EPIPE: nobody wants the rest).
enum write_outcome { WRITE_DONE, WRITE_FAILED, WRITE_READER_GONE };

write_outcome write_outcome_now(bool done) {
  if (done) return WRITE_DONE;
  return errno == EPIPE ? WRITE_READER_GONE : WRITE_FAILED;
}

write_outcome write_all(FILE* file, const std::string& text) {
  errno = 0;
  return write_outcome_now(fwrite(text.data(), 1, text.size(), file) == text.size() && fflush(file) == 0);
}

write_outcome close_file(FILE* file) {
  errno = 0;
  return write_outcome_now(fclose(file) == 0);
}

std::string write_error(const std::string& name) {
  const int error = errno;
  return "cannot write " + name + (error != 0 ? std::string(": ") + strerror(error) : std::string());
}


// What the analysis of one game gives the run: all of it text, so that a worker can
// send it whole.
struct game_outcome {
  std::string annotated;              // the game as annotated PGN
  std::string report;                 // its section of the report; empty without one
  std::vector<std::string> messages;  // what standard error says of it
  bool whole = true;                  // read whole
  int searched = 0;                   // positions searched
  double seconds = 0.0;
};

void put_text(std::string& bytes, const std::string& text) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
  bytes += text;
}

bool take_text(const std::string& bytes, size_t& at, std::string& text) {
  uint32_t size = 0;
  if (at + sizeof size > bytes.size()) return false;
  memcpy(&size, bytes.data() + at, sizeof size);
  at += sizeof size;
  if (at + size > bytes.size()) return false;
  text.assign(bytes, at, size);
  at += size;
  return true;
}

// The outcome of game `index` as a worker sends it.
std::string outcome_bytes(int index, const game_outcome& outcome) {
  std::string bytes;
  put_text(bytes, std::to_string(index));
  put_text(bytes, outcome.annotated);
  put_text(bytes, outcome.report);
  put_text(bytes, outcome.whole ? "1" : "0");
  put_text(bytes, std::to_string(outcome.searched));
  char seconds[32];
  snprintf(seconds, sizeof seconds, "%.6f", outcome.seconds);
  put_text(bytes, seconds);
  put_text(bytes, std::to_string(outcome.messages.size()));
  for (const std::string& message : outcome.messages) put_text(bytes, message);
  return bytes;
}

bool outcome_read(const std::string& bytes, int& index, game_outcome& outcome) {
  size_t at = 0;
  std::string number, whole, searched, seconds, count;
  if (!take_text(bytes, at, number) || !take_text(bytes, at, outcome.annotated) ||
      !take_text(bytes, at, outcome.report) || !take_text(bytes, at, whole) || !take_text(bytes, at, searched) ||
      !take_text(bytes, at, seconds) || !take_text(bytes, at, count)) {
    return false;
  }
  index = atoi(number.c_str());
  outcome.whole = whole == "1";
  outcome.searched = atoi(searched.c_str());
  outcome.seconds = atof(seconds.c_str());
  outcome.messages.resize(static_cast<size_t>(atoi(count.c_str())));
  for (std::string& message : outcome.messages) {
    if (!take_text(bytes, at, message)) return false;
  }
  return true;
}

// The games and how they are read, as the run and its workers share them.
struct run_games {
  const analyse_request& request;
  std::vector<pgn_game> games;
  std::vector<game_line> lines;
};

game_outcome analyse_one(const run_games& run, size_t index, const std::function<void()>& position_done) {
  const pgn_game& game = run.games[index];
  const game_line& line = run.lines[index];
  const double start = clock_wall();
  game_outcome outcome;
  // A fresh table and fresh evaluation caches for each game, as a new game in play gets:
  // a game's analysis does not depend on the games before it in the file.
  search_new_game();
  game_analysis analysis;
  analyse_game(line, run.request.settings, analysis, [&] {
    outcome.searched++;
    position_done();
  });
  outcome.annotated = annotate_game(game, analysis, run.request.annotator);
  if (!run.request.report_path.empty()) outcome.report = analysis_report_section(game, analysis);
  const std::string named = "game " + std::to_string(game.number) + " (" + players(game) + "): ";
  for (const std::string& note : game.notes) outcome.messages.push_back(named + note);
  if (!line.problem.empty()) {
    outcome.whole = false;
    outcome.messages.push_back(named + line.problem + "; the game is analysed up to there");
  }
  outcome.seconds = clock_wall() - start;
  return outcome;
}

// A worker: analyses the games it is sent, by index, and sends each outcome back, with a
// message for each position searched (the run's progress).
int worker_body(const run_games& run, int input, int output) {
  if (run.request.start_searching) run.request.start_searching();
  char kind;
  std::string bytes;
  while (worker_receive(input, kind, bytes)) {
    const int index = atoi(bytes.c_str());
    if (index < 0 || static_cast<size_t>(index) >= run.games.size()) return 2;
    bool sent = true;
    const game_outcome outcome = analyse_one(run, static_cast<size_t>(index), [&] {
      sent = sent && worker_send(output, 'p', "");
    });
    if (!sent || !worker_send(output, 'g', outcome_bytes(index, outcome))) return 2;
  }
  return 0;
}

// How the run writes a game: its messages, then the game, then the progress.
enum emit_result { EMIT_DONE, EMIT_STOP };

// Runs the games through `jobs` workers, giving `emit` each outcome in the games'
// order; false, with `failure` set, when a worker could not be started or died.
bool run_in_workers(const run_games& run, int jobs, run_report& report,
                    const std::function<emit_result(size_t, game_outcome&)>& emit, std::string& failure) {
  std::vector<worker_link> workers(static_cast<size_t>(jobs));
  std::vector<int> working_on(workers.size(), -1);
  fflush(nullptr);  // nothing buffered is written twice by a worker
  size_t next_to_give = 0;
  auto give = [&](size_t w) {
    if (next_to_give >= run.games.size()) {
      worker_close(workers[w]);
      return true;
    }
    working_on[w] = static_cast<int>(next_to_give);
    return worker_send(workers[w].to_worker, 'i', std::to_string(next_to_give++));
  };
  auto stop_all = [&] {
    for (worker_link& worker : workers) worker_kill(worker);
  };
  for (size_t w = 0; w < workers.size(); w++) {
    if (!worker_start(workers[w], [&](int input, int output) { return worker_body(run, input, output); })) {
      failure = "cannot start a worker process";
      stop_all();
      return false;
    }
  }
  for (size_t w = 0; w < workers.size(); w++) give(w);
  std::map<size_t, game_outcome> waiting;
  size_t next_to_emit = 0;
  while (next_to_emit < run.games.size()) {
    std::vector<int> fds;
    for (const worker_link& worker : workers) fds.push_back(worker.from_worker);
    const int ready = worker_wait_readable(fds, -1);
    if (ready < 0) continue;
    const size_t w = static_cast<size_t>(ready);
    char kind;
    std::string bytes;
    if (!worker_receive(workers[w].from_worker, kind, bytes)) {
      const int game = working_on[w];
      const int status = worker_wait(workers[w]);
      failure = "a worker process ended unexpectedly (" +
                (status > 128 ? "signal " + std::to_string(status - 128) : "status " + std::to_string(status)) + ")";
      if (game >= 0) {
        const pgn_game& lost = run.games[static_cast<size_t>(game)];
        failure += " while analysing game " + std::to_string(lost.number) + " (" + players(lost) +
                   "); the games from there on are not written";
      }
      stop_all();
      return false;
    }
    if (kind == 'p') {
      report.position_done();
      continue;
    }
    int index = -1;
    game_outcome outcome;
    if (!outcome_read(bytes, index, outcome) || index != working_on[w]) {
      failure = "a worker process sent what it should not";
      stop_all();
      return false;
    }
    working_on[w] = -1;
    waiting.emplace(static_cast<size_t>(index), std::move(outcome));
    if (!give(w)) {
      failure = "a worker process stopped listening";
      stop_all();
      return false;
    }
    while (!waiting.empty() && waiting.begin()->first == next_to_emit) {
      const emit_result result = emit(next_to_emit, waiting.begin()->second);
      waiting.erase(waiting.begin());
      next_to_emit++;
      if (result == EMIT_STOP) {
        stop_all();
        return true;
      }
    }
  }
  for (worker_link& worker : workers) {
    worker_close(worker);
    worker_wait(worker);
  }
  return true;
}

}  // namespace

int analyse_run(const analyse_request& request) {
  analyse_progress progress;
  run_report report(request, progress);
  FILE* output = request.output;
  const std::string output_name = request.output_path.empty() ? "standard output" : request.output_path;
  const std::string input_name = request.input == "-" ? "standard input" : request.input;
  // Standard output is closed here too, whatever becomes of the run: its errors count.
  auto close_output = [&] {
    if (output == nullptr) return WRITE_DONE;
    FILE* file = output;
    output = nullptr;
    return close_file(file);
  };
  run_games run{request, {}, {}};
  {
    std::string text;
    if (!pgn_read_file(request.input.c_str(), text)) {
      report.message("cannot read " + input_name);
      close_output();
      return 2;
    }
    run.games = pgn_read_games(text);
  }
  if (run.games.empty()) {
    report.message("no game in " + input_name);
    close_output();
    return 2;
  }
  if (!request.output_path.empty()) {
    close_output();
    output = fopen(request.output_path.c_str(), "w");
    if (output == nullptr) {
      report.message(write_error(request.output_path));
      return 2;
    }
  }
  FILE* html = nullptr;
  if (!request.report_path.empty()) {
    html = fopen(request.report_path.c_str(), "w");
    if (html == nullptr) {
      report.message(write_error(request.report_path));
      close_output();
      return 2;
    }
  }

  run.lines.resize(run.games.size());
  for (size_t i = 0; i < run.games.size(); i++) {
    game_line_read(run.games[i], run.lines[i]);
    if (request.settings.book) game_line_mark_book(run.lines[i]);
    progress.positions_total += game_line_searches(run.lines[i]);
  }
  progress.games_total = static_cast<int>(run.games.size());

  int status = 0;
  bool reader_gone = false;
  std::vector<std::string> sections;
  auto emit = [&](size_t index, game_outcome& outcome) {
    for (const std::string& message : outcome.messages) report.message(message);
    if (!outcome.whole) status = 1;
    report.clear_bar();
    // The report holds every game whose writing was tried: all of them, unless the
    // reader of standard output went away.
    sections.push_back(std::move(outcome.report));
    const write_outcome written = write_all(output, outcome.annotated);
    if (written == WRITE_READER_GONE) {
      // A pipe's reader that has gone (`| head`) wants no more: the run ends quietly.
      reader_gone = true;
      return EMIT_STOP;
    }
    if (written == WRITE_FAILED) {
      report.message(write_error(output_name));
      status = 2;
      return EMIT_STOP;
    }
    report.game_done(run.games[index], outcome.searched, outcome.seconds);
    return EMIT_DONE;
  };
  const int jobs = request.jobs < static_cast<int>(run.games.size()) ? request.jobs : static_cast<int>(run.games.size());
  if (jobs > 1) {
    // The workers make tables of their own: this process needs none, and a worker made
    // while a table is being backed would wait for a thread it does not have.
    trans_release();
    std::string failure;
    if (!run_in_workers(run, jobs, report, emit, failure)) {
      report.message(failure);
      status = 2;
    }
  } else {
    if (request.start_searching) request.start_searching();
    for (size_t i = 0; i < run.games.size(); i++) {
      game_outcome outcome = analyse_one(run, i, [&] { report.position_done(); });
      if (emit(i, outcome) == EMIT_STOP) break;
    }
  }
  report.finish();
  const write_outcome closed = close_output();
  if (closed == WRITE_FAILED && status != 2 && !reader_gone) {
    report.message(write_error(output_name));
    status = 2;
  }
  if (html != nullptr) {
    if (status != 2) {
      const write_outcome report_written = write_all(html, analysis_report_page(sections, request.annotator));
      if (report_written == WRITE_FAILED) {
        report.message(write_error(request.report_path));
        status = 2;
      }
    }
    if (close_file(html) == WRITE_FAILED && status != 2) {
      report.message(write_error(request.report_path));
      status = 2;
    }
  }
  return status;
}
