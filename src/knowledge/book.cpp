// The opening book: a file of 16-byte big-endian entries sorted by position key,
// read one entry at a time with a seek per entry.
#include "knowledge/book.h"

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
std::string book_name;  // as the option gave it, for messages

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

// A big-endian integer; false when the file ends or fails first.
bool read_integer(FILE* file, int byte_count, uint64_t& value) {
  value = 0;
  for (int i = 0; i < byte_count; i++) {
    int c = fgetc(file);
    if (c == EOF) return false;
    value = value << 8 | static_cast<unsigned>(c);
  }
  return true;
}

// A book that turns out not to be one is said so once and closed: the engine plays on
// without it.
void book_refuse(const char* why) {
  send_line("info string error: book '%s' %s, playing without it", book_name.c_str(), why);
  book_reset();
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
  book_name = path;
  book_file = file;
  long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
  if (size < 0) {
    book_refuse("cannot be read");
    return;
  }
  if (size % ENTRY_BYTES != 0) {
    book_refuse("is not a book (its size is not a multiple of 16 bytes)");
    return;
  }
  long count = size / ENTRY_BYTES;
  book_entry_count = count > INT_MAX ? INT_MAX : static_cast<int>(count);
  send_line("info string book '%s' opened, entries=%d", path, book_entry_count);
}

int book_entries() { return book_entry_count; }

book_entry read_entry(int index) {
  book_entry entry = {0, 0, 0, {0, 0}};
  if (book_file == nullptr) return entry;
  long offset = static_cast<long>(index) * ENTRY_BYTES;
  uint64_t fields[5];
  static const int FIELD_BYTES[5] = {8, 2, 2, 2, 2};
  bool read = fseek(book_file, offset, SEEK_SET) == 0;
  for (int i = 0; i < 5 && read; i++) read = read_integer(book_file, FIELD_BYTES[i], fields[i]);
  if (!read) {
    book_refuse("could not be read");
    return entry;
  }
  entry.key = fields[0];
  entry.move = static_cast<uint16_t>(fields[1]);
  entry.weight = static_cast<uint16_t>(fields[2]);
  entry.learn[0] = static_cast<uint16_t>(fields[3]);
  entry.learn[1] = static_cast<uint16_t>(fields[4]);
  return entry;
}

int book_find_first(uint64_t key) {
  if (book_file == nullptr || book_entry_count == 0) return book_entry_count;
  int left = 0;
  int right = book_entry_count - 1;
  while (left < right) {
    int mid = left + (right - left) / 2;
    uint64_t mid_key = read_entry(mid).key;
    if (book_file == nullptr) return book_entry_count;  // could not be read
    if (mid_key < key) {
      left = mid + 1;
    } else {
      right = mid;
    }
  }
  uint64_t found = read_entry(left).key;
  return book_file != nullptr && found == key ? left : book_entry_count;
}

int book_pick_move(board& b) {
  if (book_file == nullptr || book_entry_count == 0) return NO_MOVE;
  int chosen = 0;
  int total = 0;
  for (int index = book_find_first(b.hash_key); index < book_entry_count; index++) {
    book_entry entry = read_entry(index);
    if (book_file == nullptr) return NO_MOVE;  // could not be read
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

bool book_has_move(const board& b, int move) {
  if (book_file == nullptr || book_entry_count == 0) return false;
  for (int index = book_find_first(b.hash_key); index < book_entry_count; index++) {
    book_entry entry = read_entry(index);
    if (book_file == nullptr || entry.key != b.hash_key) return false;
    if (entry.weight > 0 && move_matches(move, entry.move)) return true;
  }
  return false;
}
