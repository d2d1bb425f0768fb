// The `analyse` run: reading the games, analysing them in order, writing the annotated
// games and the report, and the exit status.
#include "analysis/analyse_run.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "analysis/analyse_progress.h"
#include "analysis/analysis_report.h"
#include "analysis/annotate_pgn.h"
#include "analysis/pgn.h"
#include "ground/platform.h"
#include "search/request.h"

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

}  // namespace

int analyse_run(const analyse_request& request) {
  analyse_progress progress;
  run_report report(request, progress);
  FILE* output = request.output;
  const std::string output_name = request.output_path.empty() ? "standard output" : request.output_path;
  // Standard output is closed here too, whatever becomes of the run: its errors count.
  auto close_output = [&] {
    if (output == nullptr) return WRITE_DONE;
    FILE* file = output;
    output = nullptr;
    return close_file(file);
  };
  std::string text;
  if (!pgn_read_file(request.input.c_str(), text)) {
    report.message("cannot read " + request.input);
    close_output();
    return 2;
  }
  std::vector<pgn_game> games = pgn_read_games(text);
  text.clear();
  if (games.empty()) {
    report.message("no game in " + request.input);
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

  std::vector<game_line> lines(games.size());
  for (size_t i = 0; i < games.size(); i++) {
    game_line_read(games[i], lines[i]);
    if (request.settings.book) game_line_mark_book(lines[i]);
    progress.positions_total += game_line_searches(lines[i]);
  }
  progress.games_total = static_cast<int>(games.size());

  int status = 0;
  bool reader_gone = false;
  std::vector<game_analysis> analyses(games.size());
  size_t analysed = 0;
  for (size_t i = 0; i < games.size(); i++) {
    const pgn_game& game = games[i];
    const double start = report.seconds();
    int searched = 0;
    // A fresh table and fresh evaluation caches for each game, as a new game in play gets:
    // a game's analysis does not depend on the games before it in the file.
    search_new_game();
    analyse_game(lines[i], request.settings, analyses[i], [&] {
      searched++;
      report.position_done();
    });
    analysed++;
    const std::string named = "game " + std::to_string(game.number) + " (" + players(game) + "): ";
    for (const std::string& note : game.notes) report.message(named + note);
    if (!lines[i].problem.empty()) {
      status = 1;
      report.message(named + lines[i].problem + "; the game is analysed up to there");
    }
    report.clear_bar();
    const write_outcome written = write_all(output, annotate_game(game, analyses[i], request.annotator));
    if (written == WRITE_READER_GONE) {
      // A pipe's reader that has gone (`| head`) wants no more: the run ends quietly.
      reader_gone = true;
      break;
    }
    if (written == WRITE_FAILED) {
      report.message(write_error(output_name));
      status = 2;
      break;
    }
    report.game_done(game, searched, report.seconds() - start);
  }
  report.finish();
  const write_outcome closed = close_output();
  if (closed == WRITE_FAILED && status != 2 && !reader_gone) {
    report.message(write_error(output_name));
    status = 2;
  }
  if (html != nullptr) {
    // The report holds the games analysed, all of them unless the reader went away.
    games.resize(analysed);
    analyses.resize(analysed);
    if (status != 2) {
      const write_outcome report_written =
          write_all(html, analysis_report_html(games, analyses, request.annotator));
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
