// The opening book: a file of 16-byte big-endian entries sorted by position key,
// read one entry at a time with a seek per entry.
#include "knowledge/book.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/legality.h"
#include "board/move.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "ground/util.h"

namespace {

constexpr int ENTRY_BYTES = 16;
constexpr int MOVE_SQUARES_MASK = 0xFFF;

FILE* book_file = nullptr;
int book_entry_count = 0;

// A castling move as the book codes it: the king moving onto its own rook
// (e1h1, e1a1, e8h8, e8a8).
int castle_book_code(int move) {
  int from64 = move_from64(move);
  int to64 = move_to64(move);
  int rook64 = (to64 & 7) == 6 ? to64 + 1 : to64 - 2;
  return move_make(from64, rook64);
}

bool move_matches(int move, int chosen) {
  if ((move & MOVE_SQUARES_MASK) == chosen) return true;
  return move_is_castle(move) && castle_book_code(move) == chosen;
}

uint64_t read_integer(FILE* file, int byte_count) {
  uint64_t value = 0;
  for (int i = 0; i < byte_count; i++) {
    int c = fgetc(file);
    if (c == EOF) {
      if (ferror(file)) fatal_error("read_integer(): fgetc(): %s\n", strerror(errno));
      fatal_error("read_integer(): fgetc(): EOF reached\n");
    }
    value = value << 8 | static_cast<unsigned>(c);
  }
  return value;
}

}  // namespace

void book_reset() {
  if (book_file != nullptr) fclose(book_file);
  book_file = nullptr;
  book_entry_count = 0;
}

void book_open(const char* path) {
  book_reset();
  // Only a regular file can be a book: a directory, a FIFO or a device is refused
  // like a missing file.
  FILE* file = file_open_regular(path);
  // A relative name missing from the working directory may be one of the engine's own
  // files: the default book lies beside the engine.
  if (file == nullptr) {
    std::string own = engine_file_find(path);
    if (!own.empty()) file = file_open_regular(own.c_str());
  }
  if (file == nullptr) {
    send_line("info string book '%s' not found", path);
    return;
  }
  if (fseek(file, 0, SEEK_END) != 0) fatal_error("book_open(): fseek(): %s\n", strerror(errno));
  long size = ftell(file);
  if (size < 0) fatal_error("book_open(): ftell(): %s\n", strerror(errno));
  long count = size / ENTRY_BYTES;
  book_file = file;
  book_entry_count = count > INT_MAX ? INT_MAX : static_cast<int>(count);
  send_line("info string book '%s' opened, entries=%d", path, book_entry_count);
}

int book_entries() { return book_entry_count; }

book_entry read_entry(int index) {
  long offset = static_cast<long>(index) * ENTRY_BYTES;
  if (fseek(book_file, offset, SEEK_SET) != 0) {
    fatal_error("read_entry(): fseek(): %s\n", strerror(errno));
  }
  book_entry entry;
  entry.key = read_integer(book_file, 8);
  entry.move = static_cast<uint16_t>(read_integer(book_file, 2));
  entry.weight = static_cast<uint16_t>(read_integer(book_file, 2));
  entry.learn[0] = static_cast<uint16_t>(read_integer(book_file, 2));
  entry.learn[1] = static_cast<uint16_t>(read_integer(book_file, 2));
  return entry;
}

int book_find_first(uint64_t key) {
  if (book_file == nullptr || book_entry_count == 0) return book_entry_count;
  int left = 0;
  int right = book_entry_count - 1;
  while (left < right) {
    int mid = left + (right - left) / 2;
    if (read_entry(mid).key < key) {
      left = mid + 1;
    } else {
      right = mid;
    }
  }
  return read_entry(left).key == key ? left : book_entry_count;
}

int book_pick_move(board& b) {
  if (book_file == nullptr || book_entry_count == 0) return NO_MOVE;
  int chosen = 0;
  int total = 0;
  for (int index = book_find_first(b.hash_key); index < book_entry_count; index++) {
    book_entry entry = read_entry(index);
    if (entry.key != b.hash_key) break;
    total += entry.weight;
    if (random_below(total) < entry.weight) chosen = entry.move;
  }
  if (chosen == 0) return NO_MOVE;
  move_list list;
  list_legal(list, b);
  for (int i = 0; i < list.count; i++) {
    if (move_matches(list.moves[i], chosen)) return list.moves[i];
  }
  return NO_MOVE;
}
