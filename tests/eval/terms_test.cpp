// The dynamic terms one by one: piece activity, king safety, passed pawns and
// pawn threats, patterns and promotion threats, each in White's view.
#include <gtest/gtest.h>

#include <string>

#include "eval/evaluate.h"
#include "eval/terms.h"
#include "eval_fixture.h"

namespace {

struct term_value {
  int opening, endgame;
};

enum term_kind { ACTIVITY, KING_SAFETY, PASSED_PAWNS, PATTERNS, PROMOTION };

term_value term_of(term_kind kind, const board& b) {
  material_entry mat_info;
  pawn_entry pawn_info;
  material_compute(mat_info, b);
  pawn_compute(pawn_info, b);
  uint64_t pawn_attacks[2];
  eval_pawn_attacks(b, pawn_attacks);
  term_value v = {0, 0};
  switch (kind) {
    case ACTIVITY:
      eval_piece_activity(b, mat_info, pawn_info, pawn_attacks, v.opening, v.endgame);
      break;
    case KING_SAFETY:
      eval_king_safety(b, mat_info, v.opening, v.endgame);
      break;
    case PASSED_PAWNS:
      eval_passed_pawns(b, pawn_info, v.opening, v.endgame);
      break;
    case PATTERNS:
      eval_patterns(b, v.opening, v.endgame);
      break;
    case PROMOTION:
      v.opening = v.endgame = eval_promotion_threats(b, pawn_info);
      break;
  }
  return v;
}

struct term_case {
  const char* name;
  term_kind kind;
  const char* fen;
  int opening, endgame;
};

const term_case TERM_CASES[] = {
    // Piece activity.
    {"knight in the corner", ACTIVITY, "7k/8/8/8/8/8/8/N6K w - - 0 1", -6, -6},
    {"knight with guarded targets", ACTIVITY, "7k/8/8/8/2p5/1p6/8/N6K w - - 0 1", -14, -14},
    // Bb2 sees through its queen on d4 to h8 (mob 8: 18/18); Qd4 mob 25 (14/30).
    {"bishop behind its queen", ACTIVITY, "k7/8/8/8/3Q4/8/1B6/7K w - - 0 1", 32, 48},
    // Bb2 looks through Qd4 to e5 and f6 but not at Rg7 behind it (mob 6: 8/8); Qd4 mob
    // 24 and hits the rook (18/38); Rg7 mob 14, the open file and the king next to it
    // (36/44).
    {"enemy behind the bishop's queen", ACTIVITY, "k7/6r1/8/8/3Q4/8/1B6/7K w - - 0 1", -10, 2},
    // Ra1 is stopped by Ba2 (mob 6, file +10: 10/12); Ba2 mob 7 (13/13).
    {"rook behind its bishop", ACTIVITY, "7k/8/8/8/8/8/B7/R6K w - - 0 1", 23, 25},
    // Ra1 sees through Qa2 (mob 12, file +10: 22/36); Qa2 mob 20 (9/20).
    {"rook behind its queen", ACTIVITY, "7k/8/8/8/8/8/Q7/R6K w - - 0 1", 31, 56},
    // Rd1 hits d5 (counted in mob) guarded by e6 (no att); enemy pawn on the file.
    {"rook hits a guarded pawn", ACTIVITY, "7k/8/4p3/3p4/8/8/8/3R3K w - - 0 1", 8, 18},
    {"rook hits an unguarded pawn", ACTIVITY, "7k/8/8/3p4/8/8/8/3R3K w - - 0 1", 10, 22},
    {"rook on the seventh", ACTIVITY, "4k3/R7/8/8/8/8/8/7K w - - 0 1", 46, 84},
    {"bishop on the long diagonal", ACTIVITY, "6k1/8/8/8/8/8/8/B6K w - - 0 1", 13, 13},

    // King safety.
    {"full shelter", KING_SAFETY, "qr4k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", -11, 0},
    {"g-pawn pushed", KING_SAFETY, "qr4k1/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", -22, 0},
    {"storm on the fifth", KING_SAFETY, "qr4k1/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", -41, 0},
    {"storm on the fourth", KING_SAFETY, "qr4k1/8/8/6p1/8/8/5PPP/6K1 w - - 0 1", -21, 0},
    {"storm on the sixth", KING_SAFETY, "qr4k1/8/8/8/8/6p1/5PPP/6K1 w - - 0 1", -71, 0},
    // e1 costs 108, g1 and b1 11 each: (108 + 11) / 2.
    {"king that may castle", KING_SAFETY, "r2qk3/pppppppp/8/8/8/8/PPP2PPP/R3K2R w KQ - 0 1",
     -59, 0},
    {"king that may not castle", KING_SAFETY,
     "r2qk3/pppppppp/8/8/8/8/PPP2PPP/R3K2R w - - 0 1", -108, 0},
    {"queen and knight approach", KING_SAFETY, "6k1/8/8/8/3qn3/8/5PPP/6K1 w - - 0 1", -61, 0},
    {"one attacker costs nothing", KING_SAFETY, "q5k1/8/8/8/4n3/8/5PPP/6K1 w - - 0 1", -11, 0},
    {"no enemy queen", KING_SAFETY, "r5k1/8/8/8/8/8/8/6K1 w - - 0 1", 0, 0},

    // Passed pawns and threats.
    {"passer on e5", PASSED_PAWNS, "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", 28, 79},
    {"passer on the seventh", PASSED_PAWNS, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 70, 985},
    {"unstoppable passer", PASSED_PAWNS, "7k/8/8/P7/8/8/8/4K3 b - - 0 1", 28, 331},
    {"passer on the second rank", PASSED_PAWNS, "7k/8/8/8/8/8/P7/4K3 w - - 0 1", 10, 20},
    {"pawn attacks a knight", PASSED_PAWNS, "4k3/8/8/3np3/4P3/8/8/4K3 w - - 0 1", 27, 27},
    {"two pawns attack a knight", PASSED_PAWNS, "4k3/8/2p1p3/3n4/2P1P3/8/8/4K3 w - - 0 1", 55,
     55},
    {"pawn attacks a pinned knight", PASSED_PAWNS, "6k1/8/8/3np3/4P3/8/B7/4K3 w - - 0 1", 55,
     55},
    {"pawn gives check", PASSED_PAWNS, "8/8/8/3pk3/3P4/8/8/4K3 b - - 0 1", 995, 995},

    // Patterns.
    {"start position", PATTERNS, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0,
     0},
    {"bishop trapped on a7", PATTERNS, "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -100, -100},
    {"both trap squares count once", PATTERNS, "1B2k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", -100,
     -100},
    {"bishop trapped on h6", PATTERNS, "4k3/8/7B/6p1/8/8/8/4K3 w - - 0 1", -50, -50},
    {"blocked d-pawn", PATTERNS, "4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", -50, 0},
    {"blocked e-pawn", PATTERNS, "4k3/8/8/8/8/4p3/4P3/4KB2 w - - 0 1", -50, 0},
    {"rook shut in by the king", PATTERNS, "4k3/8/8/8/8/8/8/R1K5 w - - 0 1", -50, 0},
    {"rook on b1 shut in", PATTERNS, "4k3/8/8/8/8/8/8/1RK5 w - - 0 1", -50, 0},
    {"king-side rook shut in", PATTERNS, "4k3/8/8/8/8/8/7R/5K2 w - - 0 1", -50, 0},

    // Promotion threats.
    {"free promotion", PROMOTION, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 90, 90},
    {"promotion square covered", PROMOTION, "7r/P7/8/8/8/8/8/k3K3 w - - 0 1", 0, 0},
    {"pinned pawn", PROMOTION, "6b1/5P2/4K3/8/7k/8/8/8 w - - 0 1", 0, 0},
    {"capture is not a push", PROMOTION, "1n5k/P7/8/8/8/8/8/4K3 w - - 0 1", 90, 90},
};

class eval_terms_test : public eval_test {};

TEST_F(eval_terms_test, terms_of_positions) {
  for (const term_case& c : TERM_CASES) {
    SCOPED_TRACE(c.name);
    const term_value v = term_of(c.kind, *board_of(c.fen));
    EXPECT_EQ(v.opening, c.opening);
    EXPECT_EQ(v.endgame, c.endgame);
  }
}

// Every term is symmetric: Black's men on the mirrored squares count the same
// against White.
TEST_F(eval_terms_test, black_terms_mirror_white_terms) {
  for (const term_case& c : TERM_CASES) {
    SCOPED_TRACE(c.name);
    const term_value v = term_of(c.kind, *board_of(fen_mirror(c.fen)));
    EXPECT_EQ(v.opening, -c.opening);
    EXPECT_EQ(v.endgame, -c.endgame);
  }
}

TEST_F(eval_terms_test, rook_near_the_enemy_king_needs_its_queen) {
  // Re1 against the king on e8: the king-file bonus (+20 on the same file,
  // +10 next to it) applies only while the enemy has a queen and more.
  for (const char* fen : {"4k3/8/8/8/8/8/8/4R2K b - - 0 1", "3k4/8/8/8/8/8/8/4R2K b - - 0 1",
                          "2k5/8/8/8/8/8/8/4R2K b - - 0 1"}) {
    SCOPED_TRACE(fen);
    auto b = board_of(fen);
    material_entry mat_info;
    pawn_entry pawn_info;
    material_compute(mat_info, *b);
    pawn_compute(pawn_info, *b);
    uint64_t attacks[2];
    eval_pawn_attacks(*b, attacks);
    int plain_opening = 0, plain_endgame = 0;
    eval_piece_activity(*b, mat_info, pawn_info, attacks, plain_opening, plain_endgame);
    mat_info.cflags[0] |= 8;
    int opening = 0, endgame = 0;
    eval_piece_activity(*b, mat_info, pawn_info, attacks, opening, endgame);
    const int file_gap = fen[0] == '4' ? 0 : fen[0] == '3' ? 1 : 2;
    EXPECT_EQ(opening - plain_opening, file_gap == 0 ? 20 : file_gap == 1 ? 10 : 0);
    EXPECT_EQ(endgame, plain_endgame);
  }
}

// The activity and king-safety weights divide with an arithmetic shift
// (toward minus infinity), the pawn-activity weight with truncation.
TEST_F(eval_terms_test, weights_round_as_their_terms_do) {
  const struct {
    const char* option;
    const char* value;
    term_kind kind;
    const char* fen;
    int opening, endgame;
  } cases[] = {
      {"Piece Activity", "50", ACTIVITY, "6k1/8/8/8/8/8/8/B6K w - - 0 1", 6, 6},
      {"Piece Activity", "50", ACTIVITY, "b6k/8/8/8/8/8/8/6K1 b - - 0 1", -7, -7},
      {"Piece Activity", "0", ACTIVITY, "k7/8/8/8/3Q4/8/1B6/7K w - - 0 1", 0, 0},
      {"Piece Activity", "200", ACTIVITY, "k7/8/8/8/3Q4/8/1B6/7K w - - 0 1", 64, 96},
      {"King Safety", "50", KING_SAFETY, "qr4k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", -6, 0},
      {"King Safety", "50", KING_SAFETY, "6k1/5ppp/8/8/8/8/8/QR4K1 b - - 0 1", 5, 0},
      {"King Safety", "200", KING_SAFETY, "qr4k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", -22, 0},
      {"King Safety", "0", KING_SAFETY, "6k1/8/8/8/3qn3/8/5PPP/6K1 w - - 0 1", 0, 0},
      {"Pawn Activity", "50", PASSED_PAWNS, "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", 14, 39},
      {"Pawn Activity", "50", PASSED_PAWNS, "4k3/8/8/8/4p3/8/8/4K3 b - - 0 1", -14, -39},
      {"Pawn Activity", "0", PASSED_PAWNS, "6k1/8/8/3np3/4P3/8/B7/4K3 w - - 0 1", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value + " " + c.fen);
    eval_set_option(c.option, c.value);
    const term_value v = term_of(c.kind, *board_of(c.fen));
    EXPECT_EQ(v.opening, c.opening);
    EXPECT_EQ(v.endgame, c.endgame);
    eval_set_option(c.option, "100");
  }
}

TEST_F(eval_terms_test, king_shelter_parts) {
  auto b = board_of("6k1/8/8/6p1/8/6P1/5P1P/6K1 w - - 0 1");
  const int g = 10, rank1 = 4;
  EXPECT_EQ(file_shelter(*b, g - 1, rank1, 0), 0);   // f2
  EXPECT_EQ(file_shelter(*b, g, rank1, 0), 11);      // g3
  EXPECT_EQ(file_shelter(*b, g - 4, rank1, 0), 36);  // c-file: no pawn
  EXPECT_EQ(file_shelter(*b, g, rank1 + 3, 0), 36);  // from the fourth rank g3 is behind
  EXPECT_EQ(file_storm(*b, g, 0), 10);               // g5 is Black's fourth rank
  EXPECT_EQ(file_storm(*b, g, 1), 0);
  EXPECT_EQ(king_shelter(*b, G1, 0), 22 + 10);
  // The a-file has no left neighbour: 2 x 36 + b-file 36, no pawn at all.
  EXPECT_EQ(king_shelter(*b, A1, 0), 108);
}

TEST_F(eval_terms_test, passed_pawn_tests) {
  // A second-rank pawn counts its distance from the third rank: a3 to a8 is
  // five, so a king on g8 (six from a8) is too far and one on f8 (five) not.
  EXPECT_TRUE(pawn_unstoppable(*board_of("6k1/8/8/8/8/8/P7/4K3 w - - 0 1"), A2, 0));
  EXPECT_FALSE(pawn_unstoppable(*board_of("5k2/8/8/8/8/8/P7/4K3 w - - 0 1"), A2, 0));
  // With the defender to move it needs one more square.
  EXPECT_FALSE(pawn_unstoppable(*board_of("6k1/8/8/8/8/8/P7/4K3 b - - 0 1"), A2, 0));
  // An own man in front of the pawn stops it.
  EXPECT_FALSE(pawn_unstoppable(*board_of("7k/8/N7/P7/8/8/8/4K3 w - - 0 1"), A5, 0));
  EXPECT_TRUE(pawn_unstoppable(*board_of("7k/8/8/P7/N7/8/8/4K3 w - - 0 1"), A5, 0));
  // Black's pawns run down the board.
  EXPECT_TRUE(pawn_unstoppable(*board_of("4k3/8/8/8/p7/8/8/7K b - - 0 1"), A4, 1));
  EXPECT_FALSE(pawn_unstoppable(*board_of("4k3/8/8/8/p7/8/8/3K4 w - - 0 1"), A4, 1));

  // The king escorts from next to both the pawn and its queening square.
  EXPECT_TRUE(king_escorts_pawn(*board_of("k7/3K4/3P4/8/8/8/8/8 w - - 0 1"), D6, 0));
  EXPECT_FALSE(king_escorts_pawn(*board_of("k7/8/3P4/3K4/8/8/8/8 w - - 0 1"), D6, 0));
  // ... but not standing on the rook file of its rook pawn.
  EXPECT_FALSE(king_escorts_pawn(*board_of("K6k/P7/8/8/8/8/8/8 w - - 0 1"), A7, 0));
  EXPECT_TRUE(king_escorts_pawn(*board_of("7k/PK6/8/8/8/8/8/8 w - - 0 1"), A7, 0));

  EXPECT_TRUE(pawn_free_to_advance(*board_of("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1"), E5, 0));
  EXPECT_FALSE(pawn_free_to_advance(*board_of("4k3/8/4n3/4P3/8/8/8/4K3 w - - 0 1"), E5, 0));
}

}  // namespace
