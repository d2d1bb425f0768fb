/*
 * Checks the table of random keys against a data file, entry by entry, and then the functions that
 * pick and combine its entries. The expected indices fix the layout: 768 piece entries, four for
 * castling, eight for en passant files and the last for the turn. The fixture runs
 * test_tables_init before each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/test_tables.h"

namespace {

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
};

TEST_F(KeysTest, TableMatchesThePublishedKeyFile) {
  FILE* file = fopen(QUORVEL_TEST_DATA "/book_keys.txt", "r");
  ASSERT_NE(file, nullptr);
  char line[128];
  int n = 0;
  while (fgets(line, sizeof line, file) != nullptr) {
    // Comment and blank lines do not advance n, which is also the table index.
    if (line[0] == '#' || line[0] == '\n') continue;
    // Stops before a surplus key in the file would index past the table.
    ASSERT_LT(n, 781);
    EXPECT_EQ(random_keys[n], strtoull(line, nullptr, 16)) << "entry " << n;
    n++;
  }
  fclose(file);
  EXPECT_EQ(n, 781);
  EXPECT_EQ(random_keys[0], 0x9D39247E33776D41ULL);
  EXPECT_EQ(random_keys[780], 0xF8D626AAAF278509ULL);
}

TEST_F(KeysTest, ComponentsUseTheBookOrder) {
  // The book orders black pawn before white pawn: a white pawn on a1 is entry 64.
  EXPECT_EQ(piece_key(WHITE_PAWN, A1), random_keys[64]);
  EXPECT_EQ(piece_key(BLACK_PAWN, H8), random_keys[63]);
  // E1 is square 4 in block 11, so the entry is 704 + 4 = 708.
  EXPECT_EQ(piece_key(WHITE_KING, E1), random_keys[64 * 11 + 4]);
  EXPECT_EQ(piece_key(BLACK_KING, E8), random_keys[64 * 10 + 60]);
  EXPECT_EQ(ep_key(A3), random_keys[772]);
  EXPECT_EQ(ep_key(H6), random_keys[779]);
  EXPECT_EQ(turn_key(WHITE), 0xF8D626AAAF278509ULL);
  EXPECT_EQ(turn_key(BLACK), 0u);
}

TEST_F(KeysTest, CastleKeysCombineTheirBits) {
  EXPECT_EQ(castle_key(0), 0u);
  EXPECT_EQ(castle_key(1), random_keys[768]);
  EXPECT_EQ(castle_key(8), random_keys[771]);
  // Rights 5, for example, must give entries 768 and 770 xored.
  for (int rights = 0; rights < 16; rights++) {
    uint64_t expected = 0;
    for (int bit = 0; bit < 4; bit++) {
      if (rights & (1 << bit)) expected ^= random_keys[768 + bit];
    }
    EXPECT_EQ(castle_key_table[rights], expected) << rights;
    EXPECT_EQ(castle_key(rights), expected) << rights;
  }
}

TEST_F(KeysTest, MaterialKeys) {
  for (int kind = 0; kind < 12; kind++) EXPECT_EQ(material_kind_key(kind, 0), 0u);
  EXPECT_EQ(material_kind_key(10, 1), random_keys[160]);
  EXPECT_EQ(material_kind_key(11, 1), random_keys[176]);
  EXPECT_EQ(material_kind_key(0, 3), random_keys[0] ^ random_keys[1] ^ random_keys[2]);
  // Sixteen pieces combine entries 176 to 191, fifteen stop at 190, so only 191 survives the xor.
  EXPECT_EQ(material_kind_key(11, 16) ^ material_kind_key(11, 15), random_keys[191]);
}

}  // namespace
