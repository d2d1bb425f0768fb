// The PGN reader: games cut from a whole file with their tags, moves, comments, glyphs
// and variations, and what in a game could not be read.
#include "analysis/pgn.h"

#include <cstdio>
#include <cstring>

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

// Whether a word looks like a move in SAN or in coordinates (e4, Nbxd7+, exd8=Q#, O-O,
// e7e8q): what may begin a game that has no tags.
bool looks_like_move(const std::string& word) {
  std::string move = word;
  while (!move.empty() && (move.back() == '+' || move.back() == '#')) move.pop_back();
  if (move == "O-O" || move == "O-O-O" || move == "0-0" || move == "0-0-0") return true;
  if (move.size() < 2) return false;
  const std::string PIECES = "KQRBN";
  size_t at = PIECES.find(move[0]) != std::string::npos ? 1 : 0;
  bool square = false;
  for (; at < move.size(); at++) {
    const char c = move[at];
    const bool file = c >= 'a' && c <= 'h';
    const bool rank = c >= '1' && c <= '8';
    if (file && at + 1 < move.size() && move[at + 1] >= '1' && move[at + 1] <= '8') square = true;
    const bool promotion = std::string("QRBNqrbn").find(c) != std::string::npos && at + 1 == move.size();
    if (!file && !rank && c != 'x' && c != ':' && c != '-' && c != '=' && !promotion) return false;
  }
  return square;
}

bool is_null_move(const std::string& word) { return word == "Z0" || word == "0000"; }

// Windows-1252's characters for the bytes 0x80 to 0x9F (0 for the five it leaves out,
// kept as Latin-1's control characters).
constexpr unsigned WINDOWS_1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The length of the UTF-8 sequence at `at` (1 for ASCII), 0 when the bytes there are no
// UTF-8: a stray continuation byte, a sequence cut short, an overlong form, a surrogate
// or a code past U+10FFFF.
size_t utf8_sequence_length(const std::string& text, size_t at) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return 1;
  size_t length;
  unsigned code;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; i++) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000)) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

void utf8_append(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Walks a text, keeping count of lines, and cuts it into games.
class pgn_reader {
 public:
  explicit pgn_reader(const std::string& text) : text_(text) {}

  std::vector<pgn_game> read() {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;  // a byte-order mark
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
  bool result_read_ = false;  // the token just read was a result, after which a tag may come
  bool unclosed_ = false;    // a comment or variation ran into the next game's tags or the end
  // Nothing but blanks, tags and results so far on this line: a tag may begin here.
  bool tag_place_ = true;

  char peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

  char take() {
    char c = text_[at_++];
    if (c == '\n') {
      line_++;
      tag_place_ = true;
    }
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

  // A game has tags or moves: a result or comments alone are none.
  void finish_game() {
    if (!open_) return;
    open_ = false;
    if (game_.tags.empty() && game_.moves.empty()) return;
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
      return;
    }
    if (c == '[' && tag_place_) {
      read_tag();
      return;
    }
    if (c == '{') {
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
    } else if ((c == '-' && peek(1) == '-') || text_.compare(at_, 4, "@@@@") == 0) {
      const std::string null_move = c == '-' ? "--" : "@@@@";
      for (size_t i = 0; i < null_move.size(); i++) take();
      note_null_move(null_move);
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
    // A tag may follow results and tags on a line, and nothing else.
    if (!result_read_ && !line_start_) tag_place_ = false;
    result_read_ = false;
    if (unclosed_) {
      // The game ends with the comment or variation; the tags that stopped it begin the
      // next one.
      unclosed_ = false;
      finish_game();
    }
  }

  void note_null_move(const std::string& word) {
    if (open_) in_moves_ = true;
    note_problem("a null move (" + word + ")");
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

  // A result outside a game begins none.
  void end_with_result(const std::string& result) {
    result_read_ = true;
    tag_place_ = true;
    if (!open_) return;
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
    if (!open_) {
      // Between games only the first move begins one: a run of stray words is no game.
      if (word != "1" || !first_move_follows()) return;
      open_game();
    }
    in_moves_ = true;
    if (is_null_move(word) && peek() != '.') {
      note_null_move(word);
      return;
    }
    if (all_digits(word)) return;  // a move number; its dots follow
    if (!reading_moves()) return;
    pgn_move move;
    move.san = word;
    move.line = line;
    game_.moves.push_back(std::move(move));
  }

  // After "1": its dot, blanks, and a word that looks like a move.
  bool first_move_follows() const {
    size_t at = at_;
    if (at >= text_.size() || text_[at] != '.') return false;
    while (at < text_.size() && text_[at] == '.') at++;
    while (at < text_.size() && is_blank(text_[at])) at++;
    std::string word;
    while (at < text_.size() && is_symbol_char(text_[at])) word += text_[at++];
    return looks_like_move(word);
  }

  // A tag: [, its name, blanks and the value in quotes. A tag whose value is not
  // written as PGN writes it (doubled or unescaped quotes inside, no closing quote)
  // is read from the rest of its line as well as it can be, and noted; a line that
  // has no name and quote is no tag, and is passed over (noted when in a game).
  void read_tag() {
    const int line = line_;
    if (!at_tag_line()) {
      while (at_ < text_.size() && peek() != '\n') take();
      if (open_) game_.notes.push_back("line " + std::to_string(line) + " is no tag; it is left out");
      return;
    }
    if (open_ && in_moves_) finish_game();  // the previous game had no result
    open_game();
    const size_t start = at_;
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
    // Back to the [ (on the same line) to read the whole line as one tag.
    at_ = start;
    std::string raw;
    while (at_ < text_.size() && peek() != '\n') raw += take();
    tag = tag_from_line(raw);
    game_.tags.push_back(tag);
    game_.notes.push_back("the tag on line " + std::to_string(line) + " is not written as PGN writes it; read as " +
                          tag.name + " \"" + tag.value + "\"");
  }

  // A tag line whose value does not read: the value runs from the first quote to the
  // line's last ] (blanks trimmed), its outer quotes removed, doubled ones too.
  static pgn_tag tag_from_line(const std::string& raw) {
    pgn_tag tag;
    size_t at = raw.find_first_not_of(" \t", 1);
    while (at < raw.size() && is_symbol_char(raw[at])) tag.name += raw[at++];
    std::string value = raw.substr(raw.find('"', at) + 1);
    const size_t close = value.rfind(']');
    if (close != std::string::npos) value.resize(close);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (!value.empty() && value.back() == '"') value.pop_back();
    while (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    for (size_t i = 0; i < value.size(); i++) {
      if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == '"' || value[i + 1] == '\\')) i++;
      tag.value += value[i];
    }
    return tag;
  }

  // A tag from here to the line's end: [, a name, blanks, a quote, and no control
  // character on the line (which a binary file has, and no text).
  bool at_tag_line() const {
    size_t at = at_;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) at++;
    if (at >= text_.size() || text_[at] != '[') return false;
    at++;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) at++;
    if (at >= text_.size() || !is_symbol_start(text_[at])) return false;
    while (at < text_.size() && is_symbol_char(text_[at])) at++;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) at++;
    if (at >= text_.size() || text_[at] != '"') return false;
    for (; at < text_.size() && text_[at] != '\n'; at++) {
      const unsigned char c = static_cast<unsigned char>(text_[at]);
      if ((c < 32 && c != '\t' && c != '\r') || c == 127) return false;
    }
    return true;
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
  // comments become brace comments and its escape lines are dropped. A variation that
  // reaches a line beginning with a tag, or the end of the text, was never closed: its
  // game ends there (unclosed_), and the tags begin the next game.
  std::string read_variation() {
    const int line = line_;
    take();  // (
    std::string inside;
    int depth = 1;
    while (at_ < text_.size()) {
      const char c = peek();
      if (line_start_ && at_tag_line()) break;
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
    unclosed_ = true;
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
    if (!reading_moves()) return;
    if (game_.moves.empty()) {
      note_problem("an annotation before the first move");
      return;
    }
    game_.moves.back().nags.push_back(nag);
  }
};

}  // namespace

std::vector<pgn_game> pgn_read_games(const std::string& text) {
  const std::string utf8 = pgn_text_utf8(text);
  return pgn_reader(utf8).read();
}

std::string pgn_text_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8_sequence_length(text, at);
    if (length > 0) {
      out.append(text, at, length);
      at += length;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(text[at++]);
    const unsigned code = byte >= 0x80 && byte < 0xA0 && WINDOWS_1252[byte - 0x80] != 0 ? WINDOWS_1252[byte - 0x80] : byte;
    utf8_append(out, code);
  }
  return out;
}

bool pgn_read_file(const char* path, std::string& text) {
  text.clear();
  const bool standard_input = strcmp(path, "-") == 0;
  FILE* file = standard_input ? stdin : file_open_regular(path);
  if (file == nullptr) return false;
  char buffer[1 << 16];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const bool good = ferror(file) == 0;
  if (!standard_input) fclose(file);
  return good;
}

std::string pgn_tag_value(const pgn_game& game, const char* name) {
  for (const pgn_tag& tag : game.tags) {
    if (tag.name == name) return tag.value;
  }
  return "";
}

bool pgn_is_null_move(const std::string& word) { return word == "--" || word == "@@@@" || is_null_move(word); }

int pgn_mark_nag(const std::string& marks) {
  static const char* const MARKS[] = {"!", "?", "!!", "??", "!?", "?!"};
  for (int i = 0; i < 6; i++) {
    if (marks == MARKS[i]) return i + 1;
  }
  return 0;
}
