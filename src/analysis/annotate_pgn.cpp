// Writing analysed games back as PGN: evaluations, marks, better lines and the summary.
#include "analysis/annotate_pgn.h"

#include <cstdio>
#include <vector>

#include "board/notation.h"
#include "board/values.h"

namespace {

std::string tag_line(const std::string& name, const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "[" + name + " \"" + escaped + "\"]\n";
}

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* mark_word(int nag) {
  switch (nag) {
    case NAG_INACCURACY: return "Inaccuracy.";
    case NAG_MISTAKE: return "Mistake.";
    default: return "Blunder.";
  }
}

std::string side_name(const pgn_game& game, int side) {
  const std::string name = pgn_tag_value(game, side == WHITE ? "White" : "Black");
  const std::string colour = side == WHITE ? "White" : "Black";
  if (name.empty() || name == "?") return colour;
  return colour + " (" + name + ")";
}

// The move-text words, wrapped into lines.
class movetext {
 public:
  void word(const std::string& text) {
    if (text.empty()) return;
    if (line_.empty()) {
      line_ = text;
      return;
    }
    if (line_.size() + 1 + text.size() <= PGN_LINE_WIDTH) {
      line_ += ' ';
      line_ += text;
      return;
    }
    // A line may not begin with % (an escape line) nor with [ (taken for a tag by
    // some readers): such a word takes the words before it down with it, back to one
    // that may begin a line; with none, it stays on the line, however long it gets.
    std::string carried = text;
    while (!may_begin_line(carried)) {
      const size_t space = line_.rfind(' ');
      if (space == std::string::npos) {
        line_ += ' ' + carried;
        return;
      }
      carried = line_.substr(space + 1) + ' ' + carried;
      line_.resize(space);
    }
    flush();
    line_ = carried;
  }
  // A text of words separated by blanks, each wrapped on its own; a [%...] command
  // counts as one word with the text it is glued to, blanks and all.
  void words(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = word_end(text, start);
      word(text.substr(start, end - start));
      start = end + 1;
    }
  }
  void comment(const std::string& text) {
    std::string clean;
    for (char c : text) clean += c == '}' ? ')' : c;
    words("{" + clean + "}");
  }
  std::string finish() {
    flush();
    return text_;
  }

 private:
  std::string text_;
  std::string line_;
  static bool may_begin_line(const std::string& word) { return word[0] != '%' && word[0] != '['; }
  // Where the word from `start` ends: at the next blank, but for the blanks within a
  // [%...] command, which readers find with a plain blank between its name and
  // value and so is never cut across lines. A command without its ] is cut as text.
  static size_t word_end(const std::string& text, size_t start) {
    size_t at = start;
    for (;;) {
      const size_t blank = text.find(' ', at);
      if (blank == std::string::npos) return text.size();
      const size_t command = text.find("[%", at);
      if (command == std::string::npos || command > blank) return blank;
      const size_t close = text.find(']', command);
      if (close == std::string::npos) return blank;
      at = close + 1;
    }
  }
  void flush() {
    if (line_.empty()) return;
    text_ += line_ + "\n";
    line_.clear();
  }
};

// The moves of a line from a ply of the game, numbered as a variation: the first
// with its number, White's moves with theirs, and the move after a comment with its
// number again.
std::string variation_text(const game_line& line, int ply, const better_line& better) {
  std::string text;
  for (size_t i = 0; i < better.sans.size(); i++) {
    const int at = ply + static_cast<int>(i);
    const bool white = (line.start_side == WHITE) == (at % 2 == 0);
    if (i == 0 || i == 1 || white) {
      if (!text.empty()) text += ' ';
      text += notation_move_prefix(line.start_number, line.start_side, at) + better.sans[i];
    } else {
      text += " " + better.sans[i];
    }
    if (i == 0) text += " {[%eval " + annotate_eval_text(better.eval) + "]}";
  }
  return "(" + text + ")";
}

}  // namespace

std::string annotate_eval_text(int white_value) {
  char text[32];
  if (score_is_mate(white_value)) {
    // Plies to the mate, whichever side is to move: a value seen from White may be the
    // negation of the side to move's, so the odd and even plies both count here.
    const int plies = SCORE_MATE - (white_value > 0 ? white_value : -white_value);
    const int moves = (plies + 1) / 2;
    snprintf(text, sizeof text, "#%d", white_value > 0 ? moves : -moves);
  } else {
    snprintf(text, sizeof text, "%.2f", white_value / 100.0);
  }
  return text;
}

std::string annotate_strip_evals(const std::string& comment) {
  std::string kept;
  size_t at = 0;
  for (;;) {
    const size_t found = comment.find("[%eval", at);
    if (found == std::string::npos) break;
    const size_t close = comment.find(']', found);
    kept += comment.substr(at, found - at);
    if (close == std::string::npos) {
      at = comment.size();
      break;
    }
    at = close + 1;
  }
  kept += comment.substr(at);
  // Blanks as single spaces, ends trimmed.
  std::string out;
  for (char c : kept) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string annotate_summary(const pgn_game& game, const game_analysis& analysis) {
  std::string text;
  for (int side = WHITE; side <= BLACK; side++) {
    const side_summary& summary = analysis.sides[side];
    char loss[32];
    snprintf(loss, sizeof loss, "%.0f", side_average_loss(summary));
    char accuracy[32];
    snprintf(accuracy, sizeof accuracy, "%.0f", side_accuracy(summary));
    if (!text.empty()) text += " ";
    text += side_name(game, side) + ": " + plural(summary.inaccuracies, "inaccuracy", "inaccuracies") +
            ", " + plural(summary.mistakes, "mistake", "mistakes") + ", " +
            plural(summary.blunders, "blunder", "blunders") + ", average centipawn loss " + loss +
            ", accuracy " + accuracy + "%.";
  }
  return text;
}

std::string annotate_game(const pgn_game& game, const game_analysis& analysis, const std::string& annotator) {
  std::string text;
  bool annotator_written = false;
  for (const pgn_tag& tag : game.tags) {
    if (tag.name == "Annotator") {
      if (!annotator_written) text += tag_line("Annotator", annotator);
      annotator_written = true;
      continue;
    }
    text += tag_line(tag.name, tag.value);
  }
  if (!annotator_written) text += tag_line("Annotator", annotator);
  text += "\n";

  const game_line& line = analysis.line;
  movetext moves;
  for (const std::string& comment : game.comments_before) {
    const std::string kept = annotate_strip_evals(comment);
    if (!kept.empty()) moves.comment(kept);
  }
  for (size_t ply = 0; ply < line.moves.size(); ply++) {
    const pgn_move& read = game.moves[ply];
    const move_verdict& verdict = analysis.verdicts[ply];
    moves.words(game_move_label(line, static_cast<int>(ply)));
    std::vector<int> nags = read.nags;
    bool marked = verdict.nag == 0;
    for (int nag : nags) marked |= nag == verdict.nag;
    if (!marked) nags.push_back(verdict.nag);
    for (int nag : nags) {
      char glyph[16];
      snprintf(glyph, sizeof glyph, "$%d", nag);
      moves.word(glyph);
    }
    std::string own;
    if (verdict.has_eval) own = "[%eval " + annotate_eval_text(verdict.eval) + "]";
    if (verdict.book) own += std::string(own.empty() ? "" : " ") + "book";
    if (verdict.nag != 0) {
      own += std::string(own.empty() ? "" : " ") + mark_word(verdict.nag);
      if (!verdict.best_san.empty()) own += " " + verdict.best_san + " was best.";
    }
    if (!own.empty()) moves.comment(own);
    for (const std::string& comment : read.comments) {
      const std::string kept = annotate_strip_evals(comment);
      if (!kept.empty()) moves.comment(kept);
    }
    for (const std::string& variation : read.variations) moves.words("(" + variation + ")");
    for (const better_line& better : verdict.better) {
      if (!better.sans.empty()) moves.words(variation_text(line, static_cast<int>(ply), better));
    }
  }
  if (!line.problem.empty()) {
    moves.comment("Quorvel could not read this game further: " + line.problem +
                  ". The moves from there on are left out.");
  }
  moves.comment(annotate_summary(game, analysis));
  moves.word(game.result);
  return text + moves.finish() + "\n";
}
