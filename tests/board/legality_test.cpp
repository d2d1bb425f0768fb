#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/evasions.h"
#include "board/movegen.h"
#include "board/test_tables.h"
#include "board/tree_walk.h"

namespace {

class LegalityTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  void set(const char* fen) { board_from_fen(b, fen); }
  board b;
};

// Legal by playing it: the mover's king is not attacked afterwards (and never castles
// out of check).
bool legal_by_playing(int move, board& b) {
  if (move_is_castle(move) && board_side_in_check(b)) return false;
  undo_state undo;
  int me = b.side_to_move;
  make_move(b, move, undo);
  bool legal = !square_attacked(b, b.piece_squares[me][0], me ^ 1);
  unmake_move(b, move, undo);
  return legal;
}

bool check_by_playing(int move, board& b) {
  undo_state undo;
  int me = b.side_to_move;
  make_move(b, move, undo);
  bool check = square_attacked(b, b.piece_squares[me ^ 1][0], me);
  unmake_move(b, move, undo);
  return check;
}

std::vector<int> sorted(const move_list& list) {
  std::vector<int> moves(list.moves, list.moves + list.count);
  std::sort(moves.begin(), moves.end());
  return moves;
}

std::vector<std::string> texts(const move_list& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; i++) {
    char text[8];
    move_text(list.moves[i], text, sizeof text);
    out.push_back(text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every position of the test trees, visited to the given depth.
template <typename Visit>
void for_tree_positions(board& b, int depth, Visit visit) {
  for (const std::string& root : tree_roots()) {
    board_from_fen(b, root.c_str());
    walk_tree(b, depth, visit);
  }
}

TEST_F(LegalityTest, EvasionsMatchFilteredPseudoMoves) {
  int positions_in_check = 0;
  for_tree_positions(b, 3, [&](board& node) {
    attack_state attack;
    if (attack_state_fill(attack, node) == 0) return;
    positions_in_check++;
    move_list pseudo, legal, evasions, filtered;
    list_pseudo(pseudo, node);
    list_copy(legal, pseudo);
    list_keep_if(legal, node, legal_by_playing, true);
    list_legal_evasions(evasions, node, attack);
    ASSERT_EQ(sorted(evasions), sorted(legal)) << "legal mode";
    list_evasions(filtered, node, attack);
    for (int i = 0; i < filtered.count; i++) ASSERT_TRUE(list_contains(pseudo, filtered.moves[i]));
    list_keep_if(filtered, node, move_legal_ok, true);
    ASSERT_EQ(sorted(filtered), sorted(legal)) << "pseudo mode and move_legal_ok";
    ASSERT_EQ(has_legal_evasion(node, attack), legal.count > 0);
    ASSERT_EQ(board_is_checkmate(node), legal.count == 0);
  });
  EXPECT_GT(positions_in_check, 1000);
}

TEST_F(LegalityTest, LegalListMatchesPlayingEveryPseudoMove) {
  for_tree_positions(b, 2, [&](board& node) {
    move_list pseudo, legal;
    list_pseudo(pseudo, node);
    list_legal(legal, node);
    attack_state attack;
    if (attack_state_fill(attack, node) == 0) {
      for (int i = 0; i < pseudo.count; i++) {
        ASSERT_EQ(move_legal_ok(pseudo.moves[i], node), legal_by_playing(pseudo.moves[i], node));
      }
      list_keep_if(pseudo, node, legal_by_playing, true);
      ASSERT_EQ(std::vector<int>(pseudo.moves, pseudo.moves + pseudo.count),
                std::vector<int>(legal.moves, legal.moves + legal.count));
      ASSERT_EQ(board_is_stalemated(node), legal.count == 0);
    } else {
      ASSERT_FALSE(board_is_stalemated(node));
    }
  });
}

TEST_F(LegalityTest, QuietChecksAreExactlyTheCheckingQuietMoves) {
  int checks = 0;
  for_tree_positions(b, 2, [&](board& node) {
    attack_state attack;
    if (attack_state_fill(attack, node) != 0) return;
    move_list pseudo, quiet, expected, listed;
    list_pseudo(pseudo, node);
    for (int i = 0; i < pseudo.count; i++) ASSERT_EQ(move_gives_check(pseudo.moves[i], node), check_by_playing(pseudo.moves[i], node));
    // Every listed move is a quiet move that checks; every legal quiet check is listed.
    list_quiet(quiet, node);
    list_quiet_checks(listed, node);
    for (int i = 0; i < listed.count; i++) {
      ASSERT_TRUE(list_contains(quiet, listed.moves[i]));
      ASSERT_TRUE(check_by_playing(listed.moves[i], node));
    }
    std::vector<int> moves = sorted(listed);
    ASSERT_TRUE(std::adjacent_find(moves.begin(), moves.end()) == moves.end());
    list_copy(expected, quiet);
    list_keep_if(expected, node, check_by_playing, true);
    list_keep_if(expected, node, legal_by_playing, true);
    list_keep_if(listed, node, legal_by_playing, true);
    ASSERT_EQ(sorted(listed), sorted(expected));
    checks += listed.count;
  });
  EXPECT_GT(checks, 1000);
}

TEST_F(LegalityTest, QuietCheckCases) {
  struct {
    const char* fen;
    const char* listed;  // some of the moves that must be listed
    const char* absent;  // moves that must not be listed
  } cases[] = {
      // A rook between its bishop and the king discovers check with every quiet move.
      {"7k/8/8/8/8/2R5/1B6/K7 w - - 0 1", "c3c8 c3c4 c3c2 c3c1 c3a3 c3b3 c3d3 c3h3", ""},
      // A pawn blocking its bishop's diagonal discovers check; on its rook's file it does not.
      {"7k/8/8/8/8/2P5/1B6/4K3 w - - 0 1", "c3c4", ""},
      {"4k3/8/8/8/8/4P3/8/4RK2 w - - 0 1", "", "e3e4"},
      // Castling that brings the rook onto the king's file.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1 h1f1", "e1f1"},
      // Pawn pushes, single and double, onto the king's capture squares.
      {"8/8/8/2k5/8/8/1P1P4/4K3 w - - 0 1", "b2b4 d2d4", "b2b3 d2d3"},
      // Knight checks and no promotions.
      {"3k4/1P6/8/6N1/8/8/8/4K3 w - - 0 1", "g5e6 g5f7", "g5e4 b7b8q b7b8n"},
  };
  for (const auto& c : cases) {
    set(c.fen);
    move_list list;
    list_quiet_checks(list, b);
    for (int i = 0; i < list.count; i++) EXPECT_TRUE(check_by_playing(list.moves[i], b)) << c.fen;
    std::vector<std::string> listed = texts(list);
    for (const char* words : {c.listed, c.absent}) {
      std::string all(words);
      for (size_t start = 0; start < all.size();) {
        size_t end = all.find(' ', start);
        if (end == std::string::npos) end = all.size();
        bool found = std::find(listed.begin(), listed.end(), all.substr(start, end - start)) != listed.end();
        EXPECT_EQ(found, words == c.listed) << c.fen << " " << all.substr(start, end - start);
        start = end + 1;
      }
    }
  }
  set("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  int promotion_free = 0;
  move_list list;
  list_quiet_checks(list, b);
  for (int i = 0; i < list.count; i++) promotion_free += move_is_promotion(list.moves[i]) ? 0 : 1;
  EXPECT_EQ(promotion_free, list.count);
  EXPECT_TRUE(move_gives_check(move_parse("h1h8", b), b));
  set("3k4/1P6/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_TRUE(move_gives_check(move_parse("b7b8q", b), b));   // the new queen checks
  EXPECT_FALSE(move_gives_check(move_parse("b7b8n", b), b));
  set("8/8/8/R2pP2k/8/8/8/K7 w - d6 0 1");
  EXPECT_TRUE(move_gives_check(move_parse("e5d6", b), b));    // the capture opens the rank
}

TEST_F(LegalityTest, PseudoTestsAgreeWithTheGenerators) {
  for_tree_positions(b, 2, [&](board& node) {
    move_list pseudo, quiet;
    list_pseudo(pseudo, node);
    list_quiet(quiet, node);
    for (int code = 0; code < 4096; code++) {
      ASSERT_EQ(move_pseudo_ok(code, node), list_contains(pseudo, code)) << code;
      ASSERT_EQ(quiet_pseudo_ok(code, node), list_contains(quiet, code)) << code;
    }
    for (int i = 0; i < pseudo.count; i++) {
      int move = pseudo.moves[i];
      ASSERT_TRUE(move_pseudo_ok(move, node));
      ASSERT_EQ(quiet_pseudo_ok(move, node), list_contains(quiet, move));
    }
  });
}

TEST_F(LegalityTest, EvasionCases) {
  struct {
    const char* fen;
    const char* legal;
  } cases[] = {
      // Double check: king moves only (f2 is covered by the knight).
      {"4k3/8/8/8/8/3n4/8/R3K2r w - - 0 1", "e1d2 e1e2"},
      // The king may not step further along the rank away from the rook.
      {"4k3/8/8/8/8/8/8/r5K1 w - - 0 1", "g1f2 g1g2 g1h2"},
      // The double-stepped checker is taken en passant by either neighbour.
      {"8/8/8/2PpP3/4K3/8/8/7k w - d6 0 1", "c5d6 e4d3 e4d4 e4d5 e4e3 e4f3 e4f4 e4f5 e5d6"},
      // ... but not when its square opens a bishop's diagonal to the king.
      {"8/1b6/8/2PpP3/4K3/8/8/7k w - d6 0 1", "e4d3 e4d4 e4e3 e4f3 e4f4 e4f5"},
      // A knight pinned on the a5-e1 diagonal cannot block on b1.
      {"4k3/8/8/b7/8/8/3N4/r3K3 w - - 0 1", "e1e2 e1f2"},
      // An adjacent rook: take it or step aside, never along its rank.
      {"6Kr/4P3/8/8/8/8/8/4k3 w - - 0 1", "g8f7 g8g7 g8h8"},
      // A block on the last rank gives four promotions.
      {"K5r1/4P3/8/8/8/8/8/4k3 w - - 0 1", "a8a7 a8b7 e7e8b e7e8n e7e8q e7e8r"},
  };
  for (const auto& c : cases) {
    set(c.fen);
    move_list list;
    list_legal(list, b);
    std::vector<std::string> expected;
    std::string all(c.legal);
    for (size_t start = 0; start < all.size();) {
      size_t end = all.find(' ', start);
      if (end == std::string::npos) end = all.size();
      expected.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts(list), expected) << c.fen;
  }
  // The pinned knight's block is a pseudo-legal evasion that move_legal_ok rejects.
  set("4k3/8/8/b7/8/8/3N4/r3K3 w - - 0 1");
  attack_state attack;
  ASSERT_EQ(attack_state_fill(attack, b), 1);
  move_list list;
  list_evasions(list, b, attack);
  int block = move_parse("d2b1", b);
  EXPECT_TRUE(list_contains(list, block));
  EXPECT_FALSE(move_legal_ok(block, b));
}

TEST_F(LegalityTest, GameStates) {
  set("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  EXPECT_TRUE(board_is_checkmate(b));
  EXPECT_FALSE(board_is_stalemated(b));
  move_list list;
  list_legal(list, b);
  EXPECT_EQ(list.count, 0);
  set("7k/5Q2/8/8/8/8/8/6K1 b - - 0 1");
  EXPECT_TRUE(board_is_stalemated(b));
  EXPECT_FALSE(board_is_checkmate(b));
  EXPECT_FALSE(board_is_draw_by_rule(b));
  set(START_FEN);
  list_legal(list, b);
  move_list pseudo;
  list_pseudo(pseudo, b);
  EXPECT_EQ(sorted(list), sorted(pseudo));
  EXPECT_EQ(list.count, 20);
}

TEST_F(LegalityTest, DrawByRule) {
  set("4k3/8/8/8/8/8/8/R3K3 w - - 100 80");
  EXPECT_TRUE(board_is_draw_by_rule(b));
  set("R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80");  // mate on the hundredth ply wins
  EXPECT_FALSE(board_is_draw_by_rule(b));
  // So does a mate given from a position the clock had already drawn: only a position
  // with a move left is drawn by the clock.
  set("R5k1/5ppp/8/8/8/8/8/6K1 b - - 101 80");
  EXPECT_FALSE(board_is_draw_by_rule(b));
  set("6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80");
  undo_state mate_undo;
  make_move(b, move_parse("a1a8", b), mate_undo);
  EXPECT_FALSE(board_is_draw_by_rule(b));
  set("4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
  EXPECT_FALSE(board_is_draw_by_rule(b));
  // Knights out and back: the position repeats four plies later.
  set("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  undo_state undo[4];
  for (int i = 0; i < 4; i++) {
    EXPECT_FALSE(board_is_draw_by_rule(b)) << i;
    make_move(b, move_parse(moves[i], b), undo[i]);
  }
  EXPECT_TRUE(board_is_draw_by_rule(b));
  // A pawn move in between breaks the chain.
  set("4k1n1/8/8/8/8/8/P7/4K1N1 w - - 0 1");
  const char* broken[] = {"g1f3", "g8f6", "f3g1", "f6g8", "a2a3", "g8f6", "g1f3", "f6g8"};
  undo_state undo2[8];
  for (int i = 0; i < 8; i++) make_move(b, move_parse(broken[i], b), undo2[i]);
  EXPECT_FALSE(board_is_draw_by_rule(b));
}

// The game's past draws at the third occurrence of a position, the searched line at
// the second: the root mark (board_mark_root) divides the two.
TEST_F(LegalityTest, RepetitionsBeforeAndAfterTheRoot) {
  struct repetition_case {
    const char* what;
    const char* moves;  // played from the knights' position
    int root_after;     // plies played when the root is marked (-1: never marked)
    bool drawn;
  };
  const char* shuffle = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
  const repetition_case cases[] = {
      {"unmarked: the line from the set-up is searched, a twofold draws", shuffle, -1, true},
      {"twofold inside the line searched", shuffle, 4, true},
      {"twofold of the root itself", shuffle, 0, true},
      {"twofold whose first occurrence is the game's past", "g1f3 g8f6 f3g1 f6g8", 4, false},
      {"the same, one ply into the search", "g1f3 g8f6 f3g1 f6g8", 3, false},
      {"threefold, both earlier occurrences in the past", shuffle, 8, true},
      {"twofold with the position once in the past and once in the line", shuffle, 2, true},
  };
  for (const repetition_case& c : cases) {
    set("4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
    std::vector<std::string> words;
    for (const char* at = c.moves; *at != '\0';) {
      const char* end = strchr(at, ' ');
      if (end == nullptr) end = at + strlen(at);
      words.emplace_back(at, end);
      at = *end == ' ' ? end + 1 : end;
    }
    std::vector<undo_state> undo(words.size());
    for (size_t i = 0; i < words.size(); i++) {
      if (static_cast<int>(i) == c.root_after) board_mark_root(b);
      make_move(b, move_parse(words[i].c_str(), b), undo[i]);
    }
    if (static_cast<int>(words.size()) == c.root_after) board_mark_root(b);
    EXPECT_EQ(board_is_draw_by_rule(b), c.drawn) << c.what;
  }
}

TEST_F(LegalityTest, PseudoCases) {
  set("4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");
  EXPECT_FALSE(move_pseudo_ok(move_parse("e8e7", b), b));  // an enemy piece on the origin
  EXPECT_FALSE(move_pseudo_ok(move_parse("d4d5", b), b));  // nothing there
  EXPECT_TRUE(move_pseudo_ok(move_parse("e2e4", b), b));
  EXPECT_FALSE(move_pseudo_ok(move_parse("e2e5", b), b));
  set("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1");
  EXPECT_FALSE(move_pseudo_ok(move_parse("e2e4", b), b));
  set("3qk3/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(move_pseudo_ok(move_parse("e7e8", b), b));  // no promotion kind
  EXPECT_TRUE(move_pseudo_ok(move_parse("e7d8q", b), b));
  EXPECT_FALSE(quiet_pseudo_ok(move_parse("e7d8q", b), b));
  set("4k3/8/8/8/3p4/8/8/4K1N1 w - - 0 1");
  int killer = move_parse("g1e2", b);
  EXPECT_TRUE(quiet_pseudo_ok(killer, b));
  set("4k3/8/8/8/3p4/8/4p3/4K1N1 w - - 0 1");
  EXPECT_FALSE(quiet_pseudo_ok(killer, b));  // now a capture
  EXPECT_TRUE(move_pseudo_ok(killer, b));
  // A pinned rook may move along the pin line or take the pinner.
  set("4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1");
  EXPECT_TRUE(move_legal_ok(move_parse("e2e5", b), b));
  EXPECT_TRUE(move_legal_ok(move_parse("e2e8", b), b));
  EXPECT_FALSE(move_legal_ok(move_parse("e2d2", b), b));
  // En passant that removes the last blocker on the king's rank is illegal.
  set("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1");
  EXPECT_FALSE(move_legal_ok(move_parse("e5d6", b), b));
}

}  // namespace
