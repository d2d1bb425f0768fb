// The PGN reader: games cut from a whole file with their tags, moves, comments, glyphs
// and variations, and what in a game could not be read.
#include "analysis/pgn.h"

#include <cstdio>

#include "ground/platform.h"

namespace {

constexpr int GLYPH_MAX = 255;
// How many digits of a glyph past GLYPH_MAX its message shows.
constexpr size_t GLYPH_DIGITS_SHOWN = 12;

bool is_symbol_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_symbol_char(char c) {
  return is_symbol_start(c) || c == '_' || c == '+' || c == '#' || c == '=' || c == ':' || c == '-' ||
         c == '/';
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool is_result(const std::string& word) {
  return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

bool all_digits(const std::string& word) {
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return !word.empty();
}

// Runs of blanks (line feeds included) as single spaces, ends trimmed.
std::string one_line(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (is_blank(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Walks a text, keeping count of lines, and cuts it into games.
class pgn_reader {
 public:
  explicit pgn_reader(const std::string& text) : text_(text) {}

  std::vector<pgn_game> read() {
    while (at_ < text_.size()) step();
    finish_game();
    return games_;
  }

 private:
  const std::string& text_;
  size_t at_ = 0;
  int line_ = 1;
  bool line_start_ = true;
  std::vector<pgn_game> games_;
  pgn_game game_;
  bool open_ = false;        // a game is being read
  bool in_moves_ = false;    // its movetext has begun
  bool unclosed_ = false;    // a comment ran into the next game's tags or the end

  char peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

  char take() {
    char c = text_[at_++];
    if (c == '\n') line_++;
    line_start_ = c == '\n';
    return c;
  }

  void open_game() {
    if (open_) return;
    game_ = pgn_game{};
    game_.number = static_cast<int>(games_.size()) + 1;
    game_.line = line_;
    open_ = true;
    in_moves_ = false;
  }

  void finish_game() {
    if (!open_) return;
    open_ = false;
    if (game_.tags.empty() && game_.moves.empty() && game_.result.empty() &&
        game_.comments_before.empty()) {
      return;
    }
    if (game_.result.empty()) {
      std::string tagged = pgn_tag_value(game_, "Result");
      game_.result = is_result(tagged) ? tagged : "*";
    }
    games_.push_back(std::move(game_));
  }

  void note_problem(const std::string& what) {
    if (!open_ || !game_.problem.empty()) return;
    game_.problem = what + " on line " + std::to_string(line_);
  }

  bool reading_moves() const { return open_ && game_.problem.empty(); }

  void step() {
    const char c = peek();
    if (line_start_ && c == '%') {
      while (at_ < text_.size() && peek() != '\n') take();
      return;
    }
    if (is_blank(c)) {
      take();
    } else if (c == '[') {
      read_tag();
    } else if (c == '{') {
      const std::string comment = read_brace_comment();
      if (!unclosed_) add_comment(comment);
    } else if (c == ';') {
      add_comment(read_line_comment());
    } else if (c == '(') {
      add_variation(read_variation());
    } else if (c == '$') {
      read_glyph();
    } else if (c == '!' || c == '?') {
      std::string marks;
      while (peek() == '!' || peek() == '?') marks += take();
      int nag = pgn_mark_nag(marks);
      if (nag == 0) {
        note_problem("the marks " + marks);
      } else {
        add_nag(nag);
      }
    } else if (c == '*') {
      take();
      end_with_result("*");
    } else if (c == '.') {
      take();  // after a move number
    } else if (is_symbol_start(c)) {
      read_symbol();
    } else {
      // Between games (a byte-order mark, stray text) nothing is lost: it is skipped.
      const bool printable = c > 32 && c < 127;
      note_problem(printable ? std::string("unexpected '") + c + "'"
                             : "unexpected byte " + std::to_string(static_cast<unsigned char>(c)));
      take();
    }
    if (unclosed_) {
      // The game ends with the comment; the tags that stopped it begin the next one.
      unclosed_ = false;
      finish_game();
    }
  }

  // $N, N from 0 to 255: a longer run of digits is no glyph, and is never turned into
  // a number that could overflow.
  void read_glyph() {
    take();  // $
    std::string digits;
    int nag = 0;
    while (peek() >= '0' && peek() <= '9') {
      const char digit = take();
      if (digits.size() < GLYPH_DIGITS_SHOWN) {
        digits += digit;
      } else if (digits.back() != '.') {
        digits += "...";
      }
      if (nag <= GLYPH_MAX) nag = nag * 10 + (digit - '0');
    }
    if (digits.empty()) {
      note_problem("a $ without its number");
    } else if (nag > GLYPH_MAX) {
      note_problem("a glyph past $" + std::to_string(GLYPH_MAX) + " ($" + digits + ")");
    } else {
      add_nag(nag);
    }
  }

  void end_with_result(const std::string& result) {
    open_game();
    game_.result = result;
    finish_game();
  }

  void read_symbol() {
    const int line = line_;
    std::string word;
    while (is_symbol_char(peek())) word += take();
    // An en-passant capture may be followed by "e.p.".
    if (text_.compare(at_, 4, "e.p.") == 0) {
      for (int i = 0; i < 4; i++) take();
    } else if (peek() == ' ' && text_.compare(at_ + 1, 4, "e.p.") == 0) {
      for (int i = 0; i < 5; i++) take();
    }
    if (is_result(word)) {
      end_with_result(word);
      return;
    }
    open_game();
    in_moves_ = true;
    if (all_digits(word)) return;  // a move number; its dots follow
    if (!reading_moves()) return;
    pgn_move move;
    move.san = word;
    move.line = line;
    game_.moves.push_back(std::move(move));
  }

  void read_tag() {
    if (open_ && in_moves_) finish_game();  // the previous game had no result
    open_game();
    const int line = line_;
    take();  // [
    while (peek() == ' ' || peek() == '\t') take();
    pgn_tag tag;
    while (is_symbol_char(peek())) tag.name += take();
    while (peek() == ' ' || peek() == '\t') take();
    bool good = !tag.name.empty() && peek() == '"';
    if (good) {
      take();
      for (;;) {
        char c = peek();
        if (c == '\0' || c == '\n') {
          good = false;
          break;
        }
        take();
        if (c == '"') break;
        if (c == '\\' && (peek() == '"' || peek() == '\\')) c = take();
        tag.value += c;
      }
    }
    while (good && (peek() == ' ' || peek() == '\t')) take();
    if (good && peek() == ']') {
      take();
      game_.tags.push_back(tag);
      return;
    }
    // The rest of the line is skipped: a broken tag spoils nothing beyond it.
    while (at_ < text_.size() && peek() != '\n') take();
    if (game_.problem.empty()) game_.problem = "a tag that does not read on line " + std::to_string(line);
  }

  // A comment that reaches a line beginning with an Event tag, or the end of the text,
  // was never closed: its game is not read further, and ends there (unclosed_), so
  // that the next game's tags begin a game of their own.
  std::string read_brace_comment() {
    const int line = line_;
    take();  // {
    std::string comment;
    while (at_ < text_.size() && peek() != '}' && !(line_start_ && at_event_tag())) comment += take();
    if (peek() == '}') {
      take();
      return one_line(comment);
    }
    if (open_ && game_.problem.empty()) {
      game_.problem = "a comment that is never closed, from line " + std::to_string(line);
    }
    unclosed_ = true;
    return std::string();
  }

  bool at_event_tag() const {
    if (text_.compare(at_, 6, "[Event") != 0) return false;
    const char after = peek(6);
    return after == '"' || after == ' ' || after == '\t';
  }

  std::string read_line_comment() {
    take();  // ;
    std::string comment;
    while (at_ < text_.size() && peek() != '\n') comment += take();
    // Written back between braces, which cannot hold a closing one.
    for (char& c : comment) {
      if (c == '}') c = ')';
    }
    return one_line(comment);
  }

  // The text between the parentheses, nested ones included, on one line: its line
  // comments become brace comments and its escape lines are dropped.
  std::string read_variation() {
    const int line = line_;
    take();  // (
    std::string inside;
    int depth = 1;
    while (at_ < text_.size()) {
      const char c = peek();
      if (line_start_ && c == '%') {
        while (at_ < text_.size() && peek() != '\n') take();
      } else if (c == '{') {
        inside += " {" + read_brace_comment() + "}";
        if (unclosed_) return one_line(inside);
      } else if (c == ';') {
        inside += " {" + read_line_comment() + "}";
      } else if (c == '(') {
        take();
        depth++;
        inside += '(';
      } else if (c == ')') {
        take();
        if (--depth == 0) return one_line(inside);
        inside += ')';
      } else {
        inside += take();
      }
    }
    if (open_ && game_.problem.empty()) {
      game_.problem = "a variation that is never closed, from line " + std::to_string(line);
    }
    return one_line(inside);
  }

  void add_comment(const std::string& comment) {
    if (!reading_moves()) return;  // comments between games belong to none
    if (game_.moves.empty()) {
      game_.comments_before.push_back(comment);
    } else {
      game_.moves.back().comments.push_back(comment);
    }
  }

  void add_variation(const std::string& variation) {
    if (!reading_moves()) return;
    if (game_.moves.empty()) {
      note_problem("a variation before the first move");
      return;
    }
    game_.moves.back().variations.push_back(variation);
  }

  void add_nag(int nag) {
    open_game();
    if (!reading_moves()) return;
    if (game_.moves.empty()) {
      note_problem("an annotation before the first move");
      return;
    }
    game_.moves.back().nags.push_back(nag);
  }
};

}  // namespace

std::vector<pgn_game> pgn_read_games(const std::string& text) { return pgn_reader(text).read(); }

bool pgn_read_file(const char* path, std::string& text) {
  text.clear();
  FILE* file = file_open_regular(path);
  if (file == nullptr) return false;
  char buffer[1 << 16];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const bool good = ferror(file) == 0;
  fclose(file);
  return good;
}

std::string pgn_tag_value(const pgn_game& game, const char* name) {
  for (const pgn_tag& tag : game.tags) {
    if (tag.name == name) return tag.value;
  }
  return "";
}

int pgn_mark_nag(const std::string& marks) {
  static const char* const MARKS[] = {"!", "?", "!!", "??", "!?", "?!"};
  for (int i = 0; i < 6; i++) {
    if (marks == MARKS[i]) return i + 1;
  }
  return 0;
}
