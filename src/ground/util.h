// Small services shared by the whole engine: fatal exit, checked allocation,
// line input, text tests, random numbers and 64-bit parsing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Largest number of search threads; per-thread tables are sized by it.
constexpr int MAX_THREADS = 16;

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void* my_malloc(size_t size);
void mem_free(void* pointer);
// Reads one whole line, whatever its length; false at end of file. The line feed and
// a carriage return in front of it are removed.
bool my_file_read_line(FILE* file, std::string& line);
bool text_is_empty(const char* text);
bool text_equal_nocase(const char* a, const char* b);
const char* text_find_char(const char* text, int c);
// Rewrites a command line in place as its words separated by single blanks: runs of
// blanks and tabs between words, and any at either end, are dropped. After the word
// "value" of a "setoption" line the rest is kept as typed, only its ends trimmed.
void text_tokenise_command(char* line);
// Splits a line at blanks: returns the next word, terminated in place, and moves the
// cursor past it; null when no word is left.
char* text_next_word(char** cursor);
void random_seed();
int random_below(int n);
int64_t parse_int64(const char* text);
// Reads a whole word as a decimal integer: an optional sign, then digits only; a number
// beyond the 64-bit range saturates. False for anything else (the value is then 0).
bool text_read_int64(const char* text, int64_t& value);
// The number, brought into the int range.
int int_saturated(int64_t value);
// Replaces every byte that is not printable ASCII by '?', so the text can be echoed in
// a protocol line.
void text_make_printable(char* text);
