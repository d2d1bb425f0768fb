// The material table: endgame codes, flags, scaling factors, phase and the
// weighted balance of each configuration, and the per-thread cache.
#include <gtest/gtest.h>

#include "eval/material.h"
#include "eval_fixture.h"
#include "ground/options.h"

namespace {

// Expected entry for one position. Balances are from White's view, multipliers are sixteenths
// applied to the side that is ahead, and phase runs from 0 (opening figures only) to 256 (endgame
// figures only).
struct material_case {
  const char* name;
  const char* fen;
  int code, flags, cflags_white, cflags_black, mul_white, mul_black, phase, opening, endgame;
};

// The balances can be checked by hand at weight 100: pawn 80/90, knight 320/330, bishop 325/335,
// rook 500/500, queen 975/1000, and 50/50 for a bishop pair. Two bishops against a knight give 650
// + 50 - 320 = 380 and 670 + 50 - 330 = 390. The phases fit a count of 1 for a minor piece, 2 for
// a rook and 4 for a queen out of 24: queen against rook leaves 18/24 of 256, which is 192. The
// extra-queen row exceeds 24 and stays at 0.
const material_case MATERIAL_CASES[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 8, 8, 16, 16, 0,
     0, 0},
    {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 1, 0, 0, 2, 2, 256, 0, 0},
    {"knight", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", 4, 1, 0, 0, 0, 2, 245, 320, 330},
    {"two knights", "4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", 0, 0, 0, 0, 0, 2, 235, 640, 660},
    {"two knights v pawn", "4k3/4p3/8/8/8/8/8/3NKN2 w - - 0 1", 0, 0, 0, 3, 1, 8, 235, 560,
     570},
    {"two bishops v knight", "4k3/4n3/8/8/8/8/8/2B1KB2 w - - 0 1", 0, 0, 0, 0, 8, 0, 224, 380,
     390},
    {"two bishops", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 23, 0, 0, 0, 16, 2, 235, 700, 720},
    {"rook v bishop", "4k3/4b3/8/8/8/8/8/4KR2 w - - 0 1", 0, 0, 0, 0, 2, 0, 224, 175, 165},
    {"rook and pawn v bishop", "4k3/4b3/8/8/8/8/4P3/4KR2 w - - 0 1", 0, 0, 0, 0, 16, 0, 224,
     255, 255},
    {"bishop and pawn v knight", "4k3/4n3/8/8/8/8/4P3/4KB2 w - - 0 1", 0, 0, 3, 0, 4, 0, 235,
     85, 95},
    {"queens", "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 12, 0, 0, 0, 0, 0, 171, 0, 0},
    {"rooks", "3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", 17, 0, 0, 0, 0, 0, 213, 0, 0},
    {"queen v rook", "3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 13, 0, 0, 0, 16, 2, 192, 475, 500},
    {"rook pawn v rook", "3rk3/8/8/8/8/8/4P3/3RK3 w - - 0 1", 38, 0, 0, 0, 16, 2, 213, 80, 90},
    {"bishops, pawn difference 1", "4k3/3bp3/8/8/8/8/3PP3/4KB2 w - - 0 1", 0, 2, 3, 3, 16, 4,
     235, 80, 90},
    {"bishops, pawn difference 3", "4k3/3bp3/8/8/8/8/2PPPP2/4KB2 w - - 0 1", 0, 0, 3, 3, 16, 4,
     235, 240, 270},
    {"three bishops: one pair", "4k3/8/8/8/8/8/8/2BBKB2 w - - 0 1", 0, 0, 0, 0, 16, 2, 224,
     1025, 1055},
    {"extra queen: phase floor", "rnbqkbnr/pppppppp/8/8/Q7/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1", 0,
     0, 8, 8, 16, 16, 0, 895, 910},
    {"knight and pawn v bishop", "4k3/4b3/8/8/8/8/4P3/4KN2 w - - 0 1", 0, 0, 4, 0, 4, 0, 235,
     75, 85},
    {"bishop and pawn v king", "4k3/8/8/8/8/8/4P3/4KB2 w - - 0 1", 27, 1, 1, 0, 16, 2, 245, 405,
     425},
    {"pawn v king", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 6, 1, 1, 0, 16, 2, 256, 80, 90},
    {"bishops only", "4k3/4b3/8/8/8/8/8/4KB2 w - - 0 1", 22, 3, 0, 0, 0, 0, 235, 0, 0},
    {"queen and knight against the king", "4k3/8/8/8/8/8/8/3QKN2 b - - 0 1", 0, 0, 0, 8, 16, 2,
     203, 1295, 1330},
};

// Inherits the set-up and tear-down, so each test starts at default weights with empty caches.
class material_table_test : public eval_test {};

TEST_F(material_table_test, entries_of_configurations) {
  for (const material_case& c : MATERIAL_CASES) {
    SCOPED_TRACE(c.name);
    auto b = board_of(c.fen);
    material_entry e;
    // Computing directly, with no thread index, keeps these figures independent of what a cache
    // holds.
    material_compute(e, *b);
    EXPECT_EQ(e.endgame_code, c.code);
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.cflags[0], c.cflags_white);
    EXPECT_EQ(e.cflags[1], c.cflags_black);
    EXPECT_EQ(e.mul[0], c.mul_white);
    EXPECT_EQ(e.mul[1], c.mul_black);
    EXPECT_EQ(e.phase, c.phase);
    EXPECT_EQ(e.opening, c.opening);
    EXPECT_EQ(e.endgame, c.endgame);
  }
}

// Black's material gives the same entry with the sides exchanged: codes in
// their Black form, per-side fields swapped and the balance negated.
TEST_F(material_table_test, colours_exchanged) {
  // Indexed by a code from the case table and giving the code of the colour-swapped position. The
  // mapping is its own inverse: 13 (White queen against rook) and 14 (Black queen against rook)
  // point at each other, while symmetric configurations such as 12 (queen each) map to themselves.
  // A new code above 41 needs this array extended before a case may use it.
  const int twin_code[42] = {0,  1,  3,  2,  5,  4,  7,  6,  9,  8,  11, 10, 12, 14,
                             13, 16, 15, 17, 19, 18, 21, 20, 22, 24, 23, 26, 25, 28,
                             27, 29, 31, 30, 33, 32, 34, 35, 36, 37, 39, 38, 41, 40};
  for (const material_case& c : MATERIAL_CASES) {
    SCOPED_TRACE(c.name);
    auto b = board_of(fen_mirror(c.fen));
    material_entry e;
    material_compute(e, *b);
    EXPECT_EQ(e.endgame_code, twin_code[c.code]);
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.cflags[1], c.cflags_white);
    EXPECT_EQ(e.cflags[0], c.cflags_black);
    EXPECT_EQ(e.mul[1], c.mul_white);
    EXPECT_EQ(e.mul[0], c.mul_black);
    EXPECT_EQ(e.phase, c.phase);
    EXPECT_EQ(e.opening, -c.opening);
    EXPECT_EQ(e.endgame, -c.endgame);
  }
}

// Covers codes that the main table does not reach. The last two rows mark the limits: one extra
// queen has code 10 and one extra pawn code 6, but two queens or two pawns against a bare king
// have none and expect 0.
TEST_F(material_table_test, small_endgame_codes) {
  const struct {
    const char* fen;
    int code;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 2},     {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", 8},
      {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", 10},    {"4k3/4p3/8/8/8/8/8/4KQ2 w - - 0 1", 15},
      {"4k3/4p3/8/8/8/8/8/4KR2 w - - 0 1", 18},  {"4k3/8/8/8/8/8/8/3NKB2 w - - 0 1", 20},
      {"4k3/4p3/8/8/8/8/8/4KB2 w - - 0 1", 25},  {"4k3/4n3/8/8/8/8/8/4KN2 w - - 0 1", 29},
      {"4k3/4p3/8/8/8/8/8/4KN2 w - - 0 1", 30},  {"4k3/8/8/8/8/8/4P3/4KN2 w - - 0 1", 32},
      {"4k3/4b3/8/8/8/8/4P3/4KB2 w - - 0 1", 40}, {"4k3/4n3/8/8/8/8/4P3/4K3 w - - 0 1", 31},
      {"3qk3/8/8/8/8/8/8/3RK3 w - - 0 1", 14},   {"4k3/8/8/8/8/8/8/3QKQ2 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    auto b = board_of(c.fen);
    material_entry e;
    material_compute(e, *b);
    EXPECT_EQ(e.endgame_code, c.code);
  }
}

TEST_F(material_table_test, material_weight_zero_keeps_everything_but_the_balance) {
  // At weight 100 this position has a balance of 380/390. The multiplier 8 and phase 224 equal
  // those of the main table's row, so they must not be derived from the weighted balance.
  eval_set_option("Material", "0");
  auto b = board_of("4k3/4n3/8/8/8/8/8/2B1KB2 w - - 0 1");
  material_entry e;
  material_compute(e, *b);
  EXPECT_EQ(e.opening, 0);
  EXPECT_EQ(e.endgame, 0);
  EXPECT_EQ(e.mul[0], 8);
  EXPECT_EQ(e.phase, 224);
}

// Each piece term and the final weighting truncate toward zero, for White's
// surplus and for Black's alike.
TEST_F(material_table_test, weights_scale_with_truncation_toward_zero) {
  // Percentages become 256ths with the fraction dropped: 33 x 256 / 100 gives 84 and 50 gives 128,
  // so a queen at 50 is 975 x 128 / 256 = 487.5, stored as 487. The negative rows matter because
  // an arithmetic shift would turn -26.25 into -27 instead of -26.
  const struct {
    const char* option;
    const char* value;
    const char* fen;
    int opening, endgame;
  } cases[] = {
      // Pawn 33: weight 84; 80 x 84 / 256 = 26.25, 90 x 84 / 256 = 29.53.
      {"Pawn", "33", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 26, 29},
      {"Pawn", "33", "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", -26, -29},
      // Two pawns are one term: 160 x 84 / 256 = 52.5.
      {"Pawn", "33", "4k3/3pp3/8/8/8/8/4P3/4K3 w - - 0 1", -26, -30},
      // Material 33: (320 + 80) x 84 / 256 = 131.25 and (330 + 90) x 84 / 256 = 137.8.
      {"Material", "33", "4k3/8/8/8/8/8/4P3/4KN2 w - - 0 1", 131, 137},
      {"Material", "33", "4kn2/4p3/8/8/8/8/8/4K3 w - - 0 1", -131, -137},
      {"Knight", "0", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", 0, 0},
      {"Knight", "200", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", 640, 660},
      {"Rook", "400", "4k3/8/8/8/8/8/8/4KR2 w - - 0 1", 2000, 2000},
      {"Queen", "50", "4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", 487, 500},
      {"Bishop", "50", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 162, 167},
      {"Bishop Pair", "0", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 650, 670},
      {"Bishop Pair", "200", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 750, 770},
      {"Bishop Pair", "200", "2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", -750, -770},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value + " " + c.fen);
    // The lone knight and the bishop pair recur under different weights in the same thread's
    // cache, so this step must also keep entries computed under the old weight from being
    // returned.
    eval_set_option(c.option, c.value);
    auto b = board_of(c.fen);
    material_entry e;
    material_lookup(e, *b, 0);
    EXPECT_EQ(e.opening, c.opening);
    EXPECT_EQ(e.endgame, c.endgame);
    // Each row assumes that all other weights are 100, so the changed one is put back before the
    // next row.
    eval_set_option(c.option, "100");
  }
}

// The balance is stored in 16 bits; a huge surplus at the heaviest weights
// saturates instead of wrapping round to a loss.
TEST_F(material_table_test, balance_saturates_in_sixteen_bits) {
  // Seven queens at 4 x 4 times their value come to 6825 x 16 = 109200 in the opening and 7000 x
  // 16 = 112000 in the endgame. Wrapped to 16 bits, the first would read as -21872.
  eval_set_option("Material", "400");
  eval_set_option("Queen", "400");
  auto b = board_of("QQQ1k3/8/8/8/8/8/8/QQQQK3 b - - 0 1");
  material_entry e;
  material_compute(e, *b);
  EXPECT_EQ(e.opening, 32767);
  EXPECT_EQ(e.endgame, 32767);
}

// The bishop-pair weight follows "setoption" only; the start-up set-up reads
// the other weights from the options but leaves that one alone.
TEST_F(material_table_test, table_init_does_not_read_bishop_pair) {
  // Assigning the options directly bypasses the setoption handler, so only the table set-up below
  // can carry these zeros into the weights.
  option_assign("Bishop Pair", "0");
  option_assign("Knight", "0");
  material_table_init();
  // The options return to 100 without another set-up, so the results below show what the set-up
  // itself read: the pair still adds its 50 to 650, while the knight counts 0.
  option_assign("Bishop Pair", "100");
  option_assign("Knight", "100");
  material_entry e;
  material_compute(e, *board_of("4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1"));
  EXPECT_EQ(e.opening, 700);
  material_compute(e, *board_of("4k3/8/8/8/8/8/8/4KN2 w - - 0 1"));
  EXPECT_EQ(e.opening, 0);
  // The Knight option already reads 100, so the default-weight reset would skip it and leave the
  // knight weight at 0 for later tests. Running the set-up again reads the restored value.
  material_table_init();
}

TEST_F(material_table_test, set_piece_weight_ignores_unknown_pieces) {
  auto b = board_of("4k3/8/8/8/8/8/4P3/4KN2 w - - 0 1");
  // Had either call reached a real weight, its 0 would take the knight's 320 or the pawn's 80 out
  // of the expected 400.
  material_set_piece_weight(0, 6);
  material_set_piece_weight(0, -1);
  material_entry e;
  material_compute(e, *b);
  EXPECT_EQ(e.opening, 400);
}

// The cache is keyed by the material key: a board posing with another
// configuration's key gets that configuration's stored entry in the same
// thread, while another thread computes its own.
TEST_F(material_table_test, lookup_caches_per_thread) {
  auto rook = board_of("4k3/8/8/8/8/8/8/4KR2 w - - 0 1");
  auto start = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  material_entry e;
  material_lookup(e, *rook, 0);
  EXPECT_EQ(e.endgame_code, 8);
  // The entry keeps the upper half of the key to recognise its owner, so the poser below needs the
  // whole key copied.
  EXPECT_EQ(e.key_check, static_cast<uint32_t>(rook->material_hash_key >> 32));

  // Only the key changes; the pieces remain those of the start position. Code 8 therefore shows a
  // stored entry, and code 0 a fresh computation.
  start->material_hash_key = rook->material_hash_key;
  material_lookup(e, *start, 0);
  EXPECT_EQ(e.endgame_code, 8);
  // Nothing was stored for thread 15, so the entry comes from the actual pieces and matches the
  // start row of the case table.
  material_lookup(e, *start, 15);
  EXPECT_EQ(e.endgame_code, 0);
  EXPECT_EQ(e.cflags[0], 8);

  // Thread 0 held the rook's entry until here, so getting code 0 afterwards shows that clearing
  // reached it.
  material_table_clear();
  material_lookup(e, *start, 0);
  EXPECT_EQ(e.endgame_code, 0);
}

}  // namespace
