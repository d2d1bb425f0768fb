/*
 * Compares generated move lists with written-out expectations, order included, and checks the
 * rules that decide whether en passant, castling and promotion pushes appear. A FEN sets the
 * board, a generator fills a list, and the list is turned into coordinate texts that are matched
 * against a string of words. A walk over small move trees then checks that the tactical and quiet
 * lists together hold exactly the pseudo-legal moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/test_tables.h"
#include "board/tree_walk.h"

namespace {

class MovegenTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  void set(const char* fen) { board_from_fen(b, fen); }
  board b;
};

// Keeps the list's order, so comparing the result with split also tests the order of generation.
std::vector<std::string> texts(const move_list& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; i++) {
    char text[8];
    move_text(list.moves[i], text, sizeof text);
    out.push_back(text);
  }
  return out;
}

// An empty string gives an empty vector, and repeated spaces give no empty words. After the last
// word start becomes size + 1, which ends the loop.
std::vector<std::string> split(const std::string& words) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    if (end > start) out.push_back(words.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST_F(MovegenTest, StartPositionOrder) {
  set(START_FEN);
  move_list list;
  list_pseudo(list, b);
  // Knights come before pawns, and each pawn gives its single step before its double step.
  EXPECT_EQ(texts(list), split("b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 "
                               "g2g3 g2g4 h2h3 h2h4"));
}

TEST_F(MovegenTest, OrdersOfTheThreeLists) {
  struct {
    const char* fen;
    const char* pseudo;
    const char* tactical;
    const char* quiet;
  } cases[] = {
      // Pawn captures onto the last rank, then the push: queen, knight, rook, bishop each.
      {"1n1n4/2P5/8/8/8/8/8/k1K5 w - - 0 1",
       "c1b1 c1d1 c1b2 c1c2 c1d2 c7b8q c7b8n c7b8r c7b8b c7d8q c7d8n c7d8r c7d8b c7c8q c7c8n c7c8r c7c8b",
       "c7b8q c7b8n c7b8r c7b8b c7d8q c7d8n c7d8r c7d8b c7c8q c7c8n c7c8r c7c8b", "c1b1 c1d1 c1b2 c1c2 c1d2"},
      // Sliders walk each direction in step order; captures end a walk.
      {"7k/8/n7/8/8/8/1p6/RK6 w - - 0 1", "b1c1 b1a2 b1b2 b1c2 a1a2 a1a3 a1a4 a1a5 a1a6", "b1b2 a1a6",
       "b1c1 b1a2 b1c2 a1a2 a1a3 a1a4 a1a5"},
      // En passant from both sides: the higher-file pawn first, after every other move.
      {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
       "e1d1 e1f1 e1d2 e1e2 e1f2 c5c6 e5e6 e5d6 c5d6", "e5d6 c5d6", "e1d1 e1f1 e1d2 e1e2 e1f2 c5c6 e5e6"},
      // Black pawns: captures to the lower file first, then the pushes.
      {"4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1",
       "e8d7 e8e7 e8f7 e8d8 e8f8 b2a1q b2a1n b2a1r b2a1b b2c1q b2c1n b2c1r b2c1b b2b1q b2b1n b2b1r b2b1b",
       "b2a1q b2a1n b2a1r b2a1b b2c1q b2c1n b2c1r b2c1b b2b1q b2b1n b2b1r b2b1b", "e8d7 e8e7 e8f7 e8d8 e8f8"},
  };
  // One list serves all three calls without being cleared, so each list_ function must start its
  // own count; appending would fail the second comparison.
  for (const auto& c : cases) {
    set(c.fen);
    move_list list;
    list_pseudo(list, b);
    EXPECT_EQ(texts(list), split(c.pseudo)) << c.fen;
    // Promotion by a plain push belongs here too, though it captures nothing: c7c8q is tactical,
    // c1c2 is quiet.
    list_tactical(list, b);
    EXPECT_EQ(texts(list), split(c.tactical)) << c.fen;
    list_quiet(list, b);
    EXPECT_EQ(texts(list), split(c.quiet)) << c.fen;
  }
}

TEST_F(MovegenTest, EnPassantNeedsAnOwnPawnBesideTheTarget) {
  set("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  move_list list;
  // The push_ functions append to what the list holds, so the caller has to zero the count first.
  list.count = 0;
  push_en_passant(list, b);
  EXPECT_EQ(texts(list), split("e5d6"));
  set("4k3/8/8/3p4/8/8/8/4K3 w - - 0 1");
  // Set by hand, so the generator meets a target with no white pawn on c5 or e5 whatever the FEN
  // reader would do with one.
  b.ep_target = D6;
  list.count = 0;
  push_en_passant(list, b);
  EXPECT_EQ(list.count, 0);
}

TEST_F(MovegenTest, CastlingConditions) {
  struct {
    const char* fen;
    const char* castles;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8 e8c8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1g1"},                 // a missing right
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", "e1c1"},              // g1 occupied
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1g1"},              // b1 occupied
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "e1c1"},             // f1 attacked
      {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", "e1g1"},             // d1 attacked
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e1c1"},
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", "e1g1 e1c1"},          // only b1 attacked
      {"r3k2r/7r/8/8/8/8/8/R3K2R w KQk - 0 1", "e1g1 e1c1"},          // only the rook attacked
      {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", "e1g1 e1c1"},        // g1 is left to the legality test
  };
  for (const auto& c : cases) {
    set(c.fen);
    move_list list;
    list.count = 0;
    // Castles are pseudo-legal here: rights, empty squares and the square the king crosses are
    // tested, and the king side is pushed before the queen side.
    push_castles(list, b);
    EXPECT_EQ(texts(list), split(c.castles)) << c.fen;
    // The text e1g1 is the same for a plain king move, so the castle mark is checked separately.
    for (int i = 0; i < list.count; i++) EXPECT_TRUE(move_is_castle(list.moves[i]));
  }
}

TEST_F(MovegenTest, TacticalAndQuietSplitThePseudoList) {
  for (const std::string& root : tree_roots()) {
    set(root.c_str());
    walk_tree(b, 2, [](board& node) {
      move_list pseudo, tactical, quiet;
      list_pseudo(pseudo, node);
      list_tactical(tactical, node);
      list_quiet(quiet, node);
      std::vector<int> all(pseudo.moves, pseudo.moves + pseudo.count);
      std::vector<int> parts(tactical.moves, tactical.moves + tactical.count);
      for (int i = 0; i < tactical.count; i++) {
        int m = tactical.moves[i];
        // En passant needs its own test because its target square is empty; looking at the target
        // alone would call it quiet.
        EXPECT_TRUE(move_is_promotion(m) || move_is_en_passant(m) || node.piece_at[move_to(m)] != EMPTY);
      }
      for (int i = 0; i < quiet.count; i++) {
        int m = quiet.moves[i];
        EXPECT_FALSE(move_is_promotion(m) || move_is_en_passant(m) || node.piece_at[move_to(m)] != EMPTY);
        parts.push_back(m);
      }
      // The two partial lists joined end to end do not follow the full list's order, so both sides
      // are sorted before they are compared.
      std::sort(all.begin(), all.end());
      std::sort(parts.begin(), parts.end());
      EXPECT_EQ(all, parts);
      // Equal vectors could still share a move generated twice. In a sorted vector duplicates
      // stand side by side, where adjacent_find sees them.
      EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
    });
  }
}

TEST_F(MovegenTest, PromotionPushesSkipPinnedPawns) {
  set("4k3/P1P3P1/8/8/8/8/8/4K3 w - - 0 1");
  move_list list;
  // The colour is an argument of its own, and the count is set by the call, since the list is
  // still uninitialised here.
  list_promotion_pushes(list, b, WHITE);
  EXPECT_EQ(texts(list), split("a7a8q a7a8n a7a8r a7a8b c7c8q c7c8n c7c8r c7c8b g7g8q g7g8n g7g8r g7g8b"));
  set("b3k3/1P6/8/8/8/8/8/7K w - - 0 1");  // pinned on the long diagonal
  // The bishop on a8 looks through b7 to the king on h1, so a push to b8 would leave the diagonal
  // and expose the king.
  list_promotion_pushes(list, b, WHITE);
  EXPECT_EQ(list.count, 0);
  set("4k3/KP5r/8/8/8/8/8/8 w - - 0 1");  // pinned along the rank
  list_promotion_pushes(list, b, WHITE);
  EXPECT_EQ(list.count, 0);
  set("4k3/8/8/8/8/8/2p5/2R4K b - - 0 1");
  list_promotion_pushes(list, b, BLACK);
  EXPECT_EQ(list.count, 0);  // c1 is occupied
  // Black is to move and White has no pawns, so asking for the other colour gives an empty list.
  list_promotion_pushes(list, b, WHITE);
  EXPECT_EQ(list.count, 0);
}

}  // namespace
