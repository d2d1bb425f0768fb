// Fatal exit, checked allocation, text helpers and random numbers.
#include "ground/util.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Gives the engine its basic services: ending the program with a message, allocation that does not
// return null, line input, word splitting, random numbers and integer parsing. A failed allocation
// or file read ends in fatal_error, which exits with status 1, so callers of the line reader test
// only for end of file. The tokeniser and the word splitter work inside the caller's buffer
// without allocating, so that text must be writable.
void fatal_error(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
  fflush(stderr);
  fflush(stdout);
  exit(1);
}

void* my_malloc(size_t size) {
  void* pointer = malloc(size > 0 ? size : 1);  // a null result always means failure
  if (pointer == nullptr) fatal_error("my_malloc(): malloc(): %s\n", strerror(errno));
  return pointer;
}

void mem_free(void* pointer) { free(pointer); }

bool my_file_read_line(FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = getc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == EOF) {
    if (ferror(file)) fatal_error("my_file_read_line(): fgets(): %s\n", strerror(errno));
    if (line.empty()) return false;  // a last line without a line feed still counts
  }
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

namespace {

bool text_is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// ASCII letters in lower case, every other byte as it is: what tolower() does in the
// "C" locale the engine runs in, without a library call for each character (options are
// looked up by name at the start of every search).
int ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

void text_tokenise_command(char* line) {
  // The output never overtakes the input, since each blank written stands for at least one already
  // skipped, so one buffer serves both.
  char* out = line;
  const char* in = line;
  bool setoption = false;
  for (int words = 0;; words++) {
    while (text_is_blank(*in)) in++;
    if (*in == '\0') break;
    if (out != line) *out++ = ' ';
    char* word = out;
    while (*in != '\0' && !text_is_blank(*in)) *out++ = *in++;
    size_t length = static_cast<size_t>(out - word);
    if (words == 0) {
      setoption = length == 9 && strncmp(word, "setoption", 9) == 0;
    } else if (setoption && length == 5 && strncmp(word, "value", 5) == 0) {
      // The value keeps its inner blanks and tabs: a path may hold them.
      while (text_is_blank(*in)) in++;
      // A value left blank ends the line at the word itself, with no blank after it.
      if (*in == '\0') break;
      *out++ = ' ';
      char* value = out;
      while (*in != '\0') *out++ = *in++;
      while (out > value && text_is_blank(out[-1])) out--;
      break;
    }
  }
  *out = '\0';
}

bool text_is_empty(const char* text) { return text == nullptr || text[0] == '\0'; }

bool text_equal_nocase(const char* a, const char* b) {
  for (;; a++, b++) {
    int ca = ascii_lower(static_cast<unsigned char>(*a));
    int cb = ascii_lower(static_cast<unsigned char>(*b));
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

const char* text_find_char(const char* text, int c) { return strchr(text, c); }

char* text_next_word(char** cursor) {
  char* start = *cursor;
  while (*start == ' ') start++;
  if (*start == '\0') {
    *cursor = start;
    return nullptr;
  }
  char* end = start;
  while (*end != ' ' && *end != '\0') end++;
  // Stepping past the new terminator puts the cursor on the rest; after the last word it stays on
  // the line's own terminator, and the next call returns null.
  if (*end == ' ') *end++ = '\0';
  *cursor = end;
  return start;
}

void random_seed() { srand(static_cast<unsigned>(time(nullptr))); }

int random_below(int n) {
  int r = rand() & 32767;
  // r is at most 32767, so the quotient stays below 1: for n = 6 the largest result is 5.
  return static_cast<int>(r / 32768.0 * n);
}

int64_t parse_int64(const char* text) { return strtoll(text, nullptr, 10); }

bool text_read_int64(const char* text, int64_t& value) {
  value = 0;
  const char* cursor = text;
  bool negative = *cursor == '-';
  if (*cursor == '-' || *cursor == '+') cursor++;
  if (*cursor == '\0') return false;
  int64_t magnitude = 0;
  bool saturated = false;
  for (; *cursor != '\0'; cursor++) {
    if (*cursor < '0' || *cursor > '9') return false;
    int digit = *cursor - '0';
    // Tested before multiplying, as signed overflow is undefined: after 922337203685477580 a digit
    // 8 lowers the bound to 922337203685477579, so the number saturates. The loop still runs on,
    // so that a later letter is refused.
    if (magnitude > (INT64_MAX - digit) / 10) saturated = true;
    if (!saturated) magnitude = magnitude * 10 + digit;
  }
  if (saturated) {
    value = negative ? INT64_MIN : INT64_MAX;
  } else {
    value = negative ? -magnitude : magnitude;
  }
  return true;
}

int int_saturated(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

void text_make_printable(char* text) {
  for (; *text != '\0'; text++) {
    unsigned char c = static_cast<unsigned char>(*text);
    if (c < 0x20 || c >= 0x7f) *text = '?';
  }
}
