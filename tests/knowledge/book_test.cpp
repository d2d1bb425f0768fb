/*
 * Checks the opening book through its public calls: books are built in memory as 16-byte
 * big-endian entries, written to the temp directory, opened, and then queried for counts, lookups
 * and moves. The open book is state shared by the whole process, so the fixture resets it around
 * every test. Messages on standard output are part of the contract and are compared word for word.
 * Entries are listed in ascending unsigned key order, with entries for one position side by side.
 */
#include "knowledge/book.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/squares.h"
#include "board/values.h"
#include "ground/options.h"
#include "shell/protocol.h"

namespace {

// Has to equal the engine's hash of START_FEN, or the lookups from that position find nothing. The
// keys one below and one above it serve as neighbours that must not match.
constexpr uint64_t START_KEY = 0x463b96181691fc9cull;

// Widths follow the file layout: 8 + 2 + 2 + 4 = 16 bytes. The struct itself is never written out,
// so its padding and the host's byte order do not matter.
struct raw_entry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
  uint32_t learn;
};

// Book moves: origin * 64 + destination in 64-square numbers, promotion in bits 12-14.
constexpr uint16_t book_move(int from64, int to64) {
  // The largest result is 63 * 64 + 63 = 4095, so the promotion bits stay zero.
  return static_cast<uint16_t>(from64 * 64 + to64);
}
// Squares count from a1 = 0 along the ranks, so e2 is 12, e4 is 28 and the code is 12 * 64 + 28 =
// 796.
constexpr uint16_t E2E4 = book_move(12, 28);
constexpr uint16_t D2D4 = book_move(11, 27);
constexpr uint16_t G1F3 = book_move(6, 21);
// A Black move, so it is not legal from START_FEN, where White is to move.
constexpr uint16_t A7A5 = book_move(48, 32);

// Goes from the highest byte to the lowest: 0x0A0B with count 2 pushes 0x0A, then 0x0B. A count
// above 8 would shift past the width of the value.
void put_big_endian(std::string& bytes, uint64_t value, int count) {
  for (int i = count - 1; i >= 0; i--) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Keeps the order given and does not sort, so the caller must list the keys ascending.
std::string book_bytes(const std::vector<raw_entry>& entries) {
  std::string bytes;
  for (const raw_entry& e : entries) {
    put_big_endian(bytes, e.key, 8);
    put_big_endian(bytes, e.move, 2);
    put_big_endian(bytes, e.weight, 2);
    put_big_endian(bytes, e.learn, 4);
  }
  return bytes;
}

class BookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_tables_init();
  }

  void SetUp() override { book_reset(); }
  void TearDown() override {
    book_reset();
    // A name that a loop wrote several times is listed several times; removing a path that is
    // already gone only returns false.
    for (const std::string& path : written) std::filesystem::remove(path);
  }

  std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = testing::TempDir() + "quorvel_book_" + name;
    // Mode "wb" truncates, so a second call with the same name replaces the earlier book.
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    written.push_back(path);
    return path;
  }

  // Opens a book and returns what it reported.
  static std::string open(const std::string& path) {
    // The capture spans book_open alone. Captures of one stream cannot nest, so a test that
    // captures later output starts its own after this returns.
    testing::internal::CaptureStdout();
    book_open(path.c_str());
    return testing::internal::GetCapturedStdout();
  }

  static board position(const char* fen) {
    board b;
    board_from_fen(b, fen);
    return b;
  }

  std::vector<std::string> written;
};

// A directory would pass for a book of huge size, a FIFO would block the open, a
// device cannot seek: only a regular file is a book.
TEST_F(BookTest, AnythingButARegularFileIsABookNotFound) {
  std::string directory = testing::TempDir() + "quorvel_book_directory";
  std::string fifo = testing::TempDir() + "quorvel_book_fifo";
  // Leftovers of an interrupted run would make create_directory return false and mkfifo fail.
  std::filesystem::remove_all(directory);
  std::filesystem::remove(fifo);
  ASSERT_TRUE(std::filesystem::create_directory(directory));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  written.push_back(directory);
  written.push_back(fifo);
  board b = position(START_FEN);
  for (const std::string& path : {directory, fifo, std::string("/dev/null"),
                                  std::string("/dev/zero")}) {
    EXPECT_EQ(open(path), "info string book '" + path + "' not found\n");
    EXPECT_EQ(book_entries(), 0) << path;
    EXPECT_EQ(book_pick_move(b), NO_MOVE) << path;
  }
}

TEST_F(BookTest, MissingFileIsReportedAndLeavesBookClosed) {
  std::string path = testing::TempDir() + "quorvel_no_such_book.bin";
  EXPECT_EQ(open(path), "info string book '" + path + "' not found\n");
  EXPECT_EQ(book_entries(), 0);
  board b = position(START_FEN);
  EXPECT_EQ(book_pick_move(b), NO_MOVE);
}

TEST_F(BookTest, OpenCountsWholeEntriesAndReadsBigEndianFields) {
  // The bytes of the first entry all differ, so a swapped or shifted field shows up. The last four
  // split into two halves, high one first: 0x0E0F and 0x1011.
  std::string bytes =
      book_bytes({{0x0102030405060708ull, 0x0A0B, 0x0C0D, 0x0E0F1011u}, {START_KEY, E2E4, 7, 0}});
  std::string path = write_file("two.bin", bytes);
  EXPECT_EQ(open(path), "info string book '" + path + "' opened, entries=2\n");
  EXPECT_EQ(book_entries(), 2);
  book_entry e = read_entry(0);
  EXPECT_EQ(e.key, 0x0102030405060708ull);
  EXPECT_EQ(e.move, 0x0A0B);
  EXPECT_EQ(e.weight, 0x0C0D);
  EXPECT_EQ(e.learn[0], 0x0E0F);
  EXPECT_EQ(e.learn[1], 0x1011);
  EXPECT_EQ(read_entry(1).key, START_KEY);
}

TEST_F(BookTest, EmptyFileHasNoEntries) {
  // Zero is a multiple of 16, so an empty file opens as a book without entries instead of being
  // refused.
  std::string path = write_file("empty.bin", "");
  EXPECT_EQ(open(path), "info string book '" + path + "' opened, entries=0\n");
  board b = position(START_FEN);
  EXPECT_EQ(book_pick_move(b), NO_MOVE);
}

TEST_F(BookTest, FindFirstReturnsLowestIndexOfKeyOrCount) {
  // Key 3 fills indexes 1 to 3 and must be found at 1. The last key has its top bit set and would
  // sort first if compared as signed.
  std::vector<raw_entry> entries = {
      {1, E2E4, 1, 0}, {3, E2E4, 1, 0}, {3, D2D4, 1, 0},
      {3, G1F3, 1, 0}, {7, E2E4, 1, 0}, {0x8000000000000000ull, E2E4, 1, 0}};  // compared unsigned
  open(write_file("keys.bin", book_bytes(entries)));
  struct find_case {
    uint64_t key;
    int index;
  };
  // The misses lie below the first key, in the gaps and above the last; all answer 6, the number
  // of entries, which is no valid index.
  const find_case cases[] = {{1, 0}, {3, 1}, {7, 4}, {0x8000000000000000ull, 5},
                             {0, 6}, {2, 6}, {8, 6}, {0xFFFFFFFFFFFFFFFFull, 6}};
  for (const find_case& c : cases) EXPECT_EQ(book_find_first(c.key), c.index) << c.key;
}

TEST_F(BookTest, ChoiceFollowsWeights) {
  // The neighbours weigh 500 each, so a scan that strays past the position's own entries would
  // soon play G1F3. The weights that count are 1 and 3 of 4.
  open(write_file("weights.bin", book_bytes({{START_KEY - 1, G1F3, 500, 0},
                                             {START_KEY, E2E4, 1, 0},
                                             {START_KEY, A7A5, 0, 0},  // weight 0: never
                                             {START_KEY, D2D4, 3, 0},
                                             {START_KEY + 1, G1F3, 500, 0}})));
  board b = position(START_FEN);
  // A fixed seed lets a choice drawn from rand repeat from run to run.
  srand(20240601);
  int e4 = 0, d4 = 0;
  const int draws = 4000;
  for (int i = 0; i < draws; i++) {
    // An ordinary move comes back as the same number its entry holds, so the two compare directly.
    int move = book_pick_move(b);
    if (move == E2E4) {
      e4++;
    } else if (move == D2D4) {
      d4++;
    } else {
      ADD_FAILURE() << "unexpected book move " << move;
    }
  }
  // About 1000 draws in 4000 are expected, with a standard deviation near 0.007 of the total, so
  // 0.04 leaves ample room for chance.
  EXPECT_NEAR(e4 / static_cast<double>(draws), 0.25, 0.04);
  EXPECT_NEAR(d4 / static_cast<double>(draws), 0.75, 0.04);
}

TEST_F(BookTest, UnplayableEntriesGiveNoMove) {
  struct unplayable_case {
    const char* name;
    uint16_t move;
    uint16_t weight;
  };
  // Every entry is stored under the right key, so the lookup succeeds and the weight or the move
  // itself must rule it out.
  const unplayable_case cases[] = {
      {"all weights zero", E2E4, 0},
      {"key collision: move not legal here", A7A5, 5},
      {"promotion field set", static_cast<uint16_t>(E2E4 | 0x4000), 5},
  };
  board b = position(START_FEN);
  for (const unplayable_case& c : cases) {
    // Comes before write_file, which truncates the very file the previous case opened.
    book_reset();
    open(write_file("unplayable.bin", book_bytes({{START_KEY, c.move, c.weight, 0}})));
    EXPECT_EQ(book_pick_move(b), NO_MOVE) << c.name;
  }
}

// The book writes castling as the king going to its own rook's square, while the engine uses the
// king's real destination plus MOVE_CASTLE: entry 4 to 7 must come back as 4 to 6 with the flag.
TEST_F(BookTest, CastlingEntriesAnswerWithCastlingMoves) {
  struct castle_case {
    const char* fen;
    uint16_t entry;
    int from64, to64;
  };
  const castle_case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_move(4, 7), 4, 6},      // e1h1: e1g1
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_move(4, 0), 4, 2},      // e1a1: e1c1
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_move(60, 63), 60, 62},  // e8h8: e8g8
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_move(60, 56), 60, 58},  // e8a8: e8c8
  };
  for (const castle_case& c : cases) {
    board b = position(c.fen);
    book_reset();
    open(write_file("castle.bin", book_bytes({{b.hash_key, c.entry, 1, 0}})));
    int move = book_pick_move(b);
    EXPECT_EQ(move, move_make(c.from64, c.to64) | MOVE_CASTLE) << c.fen << " " << c.entry;
  }
  // Without the right, the king cannot go to its rook: nothing is played.
  board b = position("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1");
  book_reset();
  // Stored under this position's own key, so the entry is found and only the missing right can
  // reject it.
  open(write_file("castle.bin", book_bytes({{b.hash_key, book_move(4, 7), 1, 0}})));
  EXPECT_EQ(book_pick_move(b), NO_MOVE);
}

// The analysis asks whether a move played is one the book could have chosen.
TEST_F(BookTest, HasMoveOnlyForEntriesOfThePositionWithWeight) {
  board b = position(START_FEN);
  EXPECT_FALSE(book_has_move(b, E2E4));  // no book open
  open(write_file("has.bin", book_bytes({{START_KEY - 1, G1F3, 500, 0},
                                         {START_KEY, E2E4, 1, 0},
                                         {START_KEY, A7A5, 0, 0},
                                         {START_KEY, D2D4, 0, 0},
                                         {START_KEY + 1, G1F3, 500, 0}})));
  EXPECT_TRUE(book_has_move(b, E2E4));
  EXPECT_FALSE(book_has_move(b, D2D4));  // weight 0: never chosen
  EXPECT_FALSE(book_has_move(b, G1F3));  // another position's
  board castle = position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  book_reset();
  open(write_file("has_castle.bin", book_bytes({{castle.hash_key, book_move(4, 7), 1, 0}})));
  // The question is put in the engine's form, so the entry e1h1 has to match e1g1 with the
  // castling flag.
  EXPECT_TRUE(book_has_move(castle, move_make(4, 6) | MOVE_CASTLE));
  EXPECT_FALSE(book_has_move(castle, move_make(4, 2) | MOVE_CASTLE));
}

// A file whose size is not a whole number of entries is no book: said once, not used.
TEST_F(BookTest, AFileOfPartEntriesIsRefusedOnce) {
  std::string bytes = book_bytes({{START_KEY, E2E4, 1, 0}});
  board b = position(START_FEN);
  // Sizes 17, 15 and 7: one byte over an entry, one byte short, and less than half of one.
  for (size_t size : {bytes.size() + 1, bytes.size() - 1, size_t{7}}) {
    // Doubling the 16 bytes gives substr enough to cut 17 from.
    std::string path = write_file("odd.bin", std::string(bytes + bytes).substr(0, size));
    EXPECT_EQ(open(path), "info string error: book '" + path +
                              "' is not a book (its size is not a multiple of 16 bytes), "
                              "playing without it\n")
        << size;
    EXPECT_EQ(book_entries(), 0) << size;
    // The refusal was already printed by the open, so asking for a move must add nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(book_pick_move(b), NO_MOVE) << size;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << size;
  }
}

// A book cut short after it was opened: the read that fails closes it with one line.
TEST_F(BookTest, ABookThatCannotBeReadIsClosedWithOneLine) {
  board b = position(START_FEN);
  // Large enough that the open buffers no more than the file's last block.
  std::vector<raw_entry> entries;
  // Keys 1 to 1023 and then START_KEY make 1024 entries, with the wanted one at the very end of
  // the file.
  for (uint64_t key = 1; key < 1024; key++) entries.push_back({key, E2E4, 1, 0});
  entries.push_back({START_KEY, D2D4, 1, 0});
  std::string path = write_file("cut.bin", book_bytes(entries));
  EXPECT_EQ(open(path), "info string book '" + path + "' opened, entries=1024\n");
  // Leaves 1604 bytes, which is 100 whole entries and a fragment, while the open book still counts
  // 1024. The search for START_KEY must therefore read beyond the new end.
  std::filesystem::resize_file(path, 16 * 100 + 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(book_pick_move(b), NO_MOVE);
  // The second call finds the book already closed, so the message is not repeated.
  EXPECT_EQ(book_pick_move(b), NO_MOVE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info string error: book '" + path + "' could not be read, playing without it\n");
  EXPECT_EQ(book_entries(), 0);
  // The shortened file still holds entry 0 with key 1; a zero key shows that a closed book is no
  // longer read.
  EXPECT_EQ(read_entry(0).key, 0u);
}

}  // namespace
