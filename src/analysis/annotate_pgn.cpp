// Writing analysed games back as PGN: evaluations, marks, better lines and the summary.
#include "analysis/annotate_pgn.h"

#include <cstdio>
#include <vector>

#include "board/notation.h"
#include "board/values.h"

namespace {

// A tag with its value between quotes, a backslash escaped; a double quote inside the
// value is written as a single one, as some readers (chess.js) refuse the escaped one.
std::string tag_line(const std::string& name, const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '\\') escaped += '\\';
    escaped += c == '"' ? '\'' : c;
  }
  return "[" + name + " \"" + escaped + "\"]\n";
}

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* mark_word(int nag) {
  switch (nag) {
    case NAG_INACCURACY: return "Inaccuracy";
    case NAG_MISTAKE: return "Mistake";
    default: return "Blunder";
  }
}

// The move assessments, $1 to $6, as the marks they stand for.
bool is_assessment(int nag) { return nag >= 1 && nag <= 6; }

const char* assessment_marks(int nag) {
  static const char* const MARKS[] = {"!", "?", "!!", "??", "!?", "?!"};
  return MARKS[nag - 1];
}

// Texts joined by single spaces, the empty ones left out.
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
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
    if (i == 0) text += " {" + annotate_eval_comment(better.eval) + "}";
  }
  return "(" + text + ")";
}

// A comment with the closing words after it: a full stop ends the comment's last
// sentence first when it has none, so that the words do not read as part of it.
std::string with_closing(const std::string& comment, const std::string& closing) {
  if (comment.empty()) return closing;
  const char last = comment.back();
  const bool ended = last == '.' || last == '!' || last == '?' || last == ')' || last == ']' || last == '"';
  return comment + (ended ? " " : ". ") + closing;
}

// "(text)".
std::string parenthesised(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '(';
  out += text;
  out += ')';
  return out;
}

// A variation's text cut into words, brace comments (braces kept) and parentheses.
std::vector<std::string> variation_tokens(const std::string& text) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ') {
      at++;
    } else if (c == '{') {
      size_t close = text.find('}', at);
      if (close == std::string::npos) close = text.size() - 1;
      tokens.push_back(text.substr(at, close - at + 1));
      at = close + 1;
    } else if (c == '(' || c == ')') {
      tokens.push_back(std::string(1, c));
      at++;
    } else {
      const size_t end = text.find_first_of(" {()", at);
      tokens.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? text.size() : end;
    }
  }
  return tokens;
}

// The words from `at` to the matching ) or the end, written back with each move's
// comments joined in one before its variations; `at` is left after the ).
std::string variation_level(const std::vector<std::string>& tokens, size_t& at) {
  std::vector<std::string> out;
  std::string comment;  // the comments after the last word, joined, without braces
  std::vector<std::string> variations;
  auto flush = [&] {
    if (!comment.empty()) out.push_back("{" + comment + "}");
    for (const std::string& variation : variations) out.push_back(variation);
    comment.clear();
    variations.clear();
  };
  while (at < tokens.size()) {
    const std::string& token = tokens[at++];
    if (token == ")") break;
    if (token == "(") {
      variations.push_back(parenthesised(variation_level(tokens, at)));
    } else if (token[0] == '{') {
      const std::string inside = token.substr(1, token.back() == '}' ? token.size() - 2 : std::string::npos);
      comment = joined({comment, inside});
    } else {
      flush();
      out.push_back(token);
    }
  }
  flush();
  return joined(out);
}

}  // namespace

std::string annotate_variation(const std::string& variation) {
  const std::vector<std::string> tokens = variation_tokens(variation);
  size_t at = 0;
  std::string text;
  // A stray ) (the reader keeps them balanced) would end the level early: the rest
  // follows as it is.
  while (at < tokens.size()) text = joined({text, variation_level(tokens, at)});
  return text;
}

bool annotate_variation_null_move(const std::string& variation) {
  for (std::string token : variation_tokens(variation)) {
    if (token[0] == '{') continue;
    // A move number may be glued to its move (1...--).
    const size_t dots = token.find_last_of('.');
    if (dots != std::string::npos) token.erase(0, dots + 1);
    while (!token.empty() && (token.back() == '+' || token.back() == '#')) token.pop_back();
    if (pgn_is_null_move(token)) return true;
  }
  return false;
}

std::string annotate_eval_text(int white_value) {
  char text[32];
  if (score_is_mate(white_value)) {
    // Plies to the mate, whichever side is to move: a value seen from White may be the
    // negation of the side to move's, so the odd and even plies both count here.
    const int plies = SCORE_MATE - (white_value > 0 ? white_value : -white_value);
    const int moves = (plies + 1) / 2;
    snprintf(text, sizeof text, "#%d", white_value > 0 ? moves : -moves);
  } else if (score_is_decisive(white_value)) {
    snprintf(text, sizeof text, "%.2f", (white_value > 0 ? EVAL_WON : -EVAL_WON) / 100.0);
  } else {
    const int held = white_value > EVAL_HELD ? EVAL_HELD : (white_value < -EVAL_HELD ? -EVAL_HELD : white_value);
    snprintf(text, sizeof text, "%.2f", held / 100.0);
  }
  return text;
}

std::string annotate_eval_words(int white_value) {
  if (score_is_mate(white_value) || !score_is_decisive(white_value)) return "";
  return white_value > 0 ? "White has a won ending." : "Black has a won ending.";
}

std::string annotate_eval_comment(int white_value) {
  return joined({"[%eval " + annotate_eval_text(white_value) + "]", annotate_eval_words(white_value)});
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

std::string annotate_move_glyphs(const std::vector<int>& read, int mark, std::vector<int>& replaced) {
  std::vector<int> glyphs;
  replaced.clear();
  if (mark != 0) glyphs.push_back(mark);
  for (int nag : read) {
    if (mark != 0 && is_assessment(nag)) {
      if (nag != mark) replaced.push_back(nag);
      continue;
    }
    glyphs.push_back(nag);
  }
  std::string text;
  for (int nag : glyphs) {
    if (!text.empty()) text += ' ';
    text += '$';
    text += std::to_string(nag);
  }
  return text;
}

std::string annotate_move_comment(const pgn_move& read, const move_verdict& verdict) {
  std::vector<std::string> parts;
  if (verdict.has_eval) parts.push_back(annotate_eval_comment(verdict.eval));
  if (verdict.book) parts.push_back("book");
  std::vector<int> replaced;
  annotate_move_glyphs(read.nags, verdict.nag, replaced);
  if (verdict.nag != 0) {
    std::string verdict_words = mark_word(verdict.nag);
    if (!replaced.empty()) {
      std::string marks;
      for (int nag : replaced) marks += std::string(marks.empty() ? "" : ", ") + assessment_marks(nag);
      verdict_words += " (marked " + marks + " in the game)";
    }
    parts.push_back(verdict_words + ".");
    if (!verdict.best_san.empty()) parts.push_back(verdict.best_san + " was best.");
  }
  for (const std::string& comment : read.comments) parts.push_back(annotate_strip_evals(comment));
  for (const std::string& variation : read.variations) {
    if (!annotate_variation_null_move(variation)) continue;
    std::string line = parenthesised(variation);
    for (char& c : line) c = c == '{' ? '(' : (c == '}' ? ')' : c);
    parts.push_back("A line with a null move: " + line);
  }
  return joined(parts);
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
  // The closing words, where the game stopped being read and the summary, join the
  // last move's comment, before its variations: a comment after a variation at the
  // game's end is one that some readers refuse.
  std::string closing;
  if (!line.problem.empty()) {
    closing = "Quorvel could not read this game further: " + line.problem + ". The moves from there on are left out.";
  }
  closing = joined({closing, annotate_summary(game, analysis)});
  movetext moves;
  std::vector<std::string> before;
  for (const std::string& comment : game.comments_before) before.push_back(annotate_strip_evals(comment));
  std::string game_comment = joined(before);
  if (line.moves.empty()) game_comment = with_closing(game_comment, closing);
  if (!game_comment.empty()) moves.comment(game_comment);
  for (size_t ply = 0; ply < line.moves.size(); ply++) {
    const pgn_move& read = game.moves[ply];
    const move_verdict& verdict = analysis.verdicts[ply];
    moves.words(game_move_label(line, static_cast<int>(ply)));
    std::vector<int> replaced;
    moves.words(annotate_move_glyphs(read.nags, verdict.nag, replaced));
    std::string comment = annotate_move_comment(read, verdict);
    if (ply + 1 == line.moves.size()) comment = with_closing(comment, closing);
    if (!comment.empty()) moves.comment(comment);
    for (const std::string& variation : read.variations) {
      if (!annotate_variation_null_move(variation)) moves.words(parenthesised(annotate_variation(variation)));
    }
    for (const better_line& better : verdict.better) {
      if (!better.sans.empty()) moves.words(variation_text(line, static_cast<int>(ply), better));
    }
  }
  moves.word(game.result);
  return text + moves.finish() + "\n";
}
