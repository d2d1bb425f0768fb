/*
 * Checks the order in which moves reach the search: the staged pickers for interior nodes and
 * quiescence, the scores behind them, and the killer, history and gain tables that learn from
 * results. The fixture holds one board with its attack state and drains a picker into a vector,
 * which the tests compare with lists made straight from the move generators. The learning tables
 * are globals, so they are reset before each test, and several tests write slots directly to reach
 * a limit in one step.
 */
#include "search/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/attacks.h"
#include "board/evasions.h"
#include "board/keys.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/squares.h"
#include "board/values.h"
#include "ground/options.h"
#include "search/records.h"
#include "shell/protocol.h"

namespace {

// White: Ke1, Qc4, Pe4. Black: Ke8, Rd5, Pc6. Captures: exd5 (good), Qxc6 (good, check),
// Qxd5 (loses the queen for the rook). Kd1 and Kd2 are illegal (the rook's file).
const char* const CAPTURES_FEN = "4k3/8/2p5/3r4/2Q1P3/8/8/4K3 w - - 0 1";

// The helpers work on b and attack, so a test calls set() before it parses or draws moves. Playing
// a move on b leaves attack at the position before it; GainUpdate does this and draws no moves
// afterwards.
class OrderingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_tables_init();
  }
  // Without this, killers and history of one test would leak into the next, and exact figures such
  // as a score of 4 after one success at depth 2 would not hold.
  void SetUp() override {
    picker_tables_init();
    search_reset();
  }

  void set(const char* fen) {
    board_from_fen(b, fen);
    attack_state_fill(attack, b);
  }
  int mv(const char* text) {
    int move = move_parse(text, b);
    EXPECT_NE(move, NO_MOVE) << text;
    return move;
  }

  // Every move of the interior picker, with the ordering class it came with.
  std::vector<int> interior(int trans_move, int height = 0, std::vector<int>* classes = nullptr) {
    sort_state sort;
    picker_init(sort, b, attack, 8, height, trans_move, 0);
    std::vector<int> moves;
    for (int move; (move = picker_next(sort)) != NO_MOVE;) {
      moves.push_back(move);
      if (classes != nullptr) classes->push_back(sort.ordering_value);
      // The 300th move fails this check and then ends the loop, so a picker that never runs dry
      // cannot hang the test. No chess position has more than 218 legal moves.
      EXPECT_LT(moves.size(), 300u);
      if (moves.size() >= 300) break;
    }
    EXPECT_EQ(picker_next(sort), NO_MOVE);  // stays exhausted
    return moves;
  }

  std::vector<int> quiesce(int depth, bool skip_losing, int trans_move) {
    sort_state sort;
    picker_init_quiesce(sort, b, attack, depth, skip_losing, trans_move);
    std::vector<int> moves;
    for (int move; (move = picker_next_quiesce(sort)) != NO_MOVE;) {
      moves.push_back(move);
      if (moves.size() >= 300) break;
    }
    EXPECT_EQ(picker_next_quiesce(sort), NO_MOVE);
    return moves;
  }

  std::vector<int> legal_moves() {
    move_list list;
    list_legal(list, b);
    return std::vector<int>(list.moves, list.moves + list.count);
  }

  // The legal quiet moves in generation order.
  std::vector<int> legal_quiets() {
    move_list list;
    list_quiet(list, b);
    std::vector<int> moves;
    for (int i = 0; i < list.count; i++) {
      if (move_legal_ok(list.moves[i], b)) moves.push_back(list.moves[i]);
    }
    return moves;
  }

  // Takes a copy, so the caller keeps the served order. Sorted vectors match only if each move
  // occurs equally often, which also catches a move served twice.
  static std::vector<int> sorted(std::vector<int> moves) {
    std::sort(moves.begin(), moves.end());
    return moves;
  }

  board b;
  attack_state attack;
};

// The victim counts first and the attacker second: the figures fit victim * 6 + 5 - attacker, with
// pawn 0 up to king 5. Pawn takes rook is 3 * 6 + 5 - 0 = 23, queen takes rook 3 * 6 + 5 - 4 = 19,
// queen takes pawn 0 + 5 - 4 = 1.
TEST_F(OrderingTest, MoveValues) {
  set(CAPTURES_FEN);
  struct value_case {
    const char* move;
    int victim_attacker;
    bool not_losing;
  };
  const value_case cases[] = {
      {"e4d5", 23, true},  // pawn takes rook
      {"c4c6", 1, true},   // queen takes an undefended pawn
      {"c4d5", 19, false},
  };
  for (const value_case& c : cases) {
    int move = mv(c.move);
    EXPECT_EQ(victim_attacker_value(move, b), c.victim_attacker) << c.move;
    EXPECT_EQ(capture_not_losing(move, b), c.not_losing) << c.move;
    // The offset puts captures into two bands far apart: 30000 + 23 = 30023 for exd5, but 19 -
    // 28000 = -27981 for Qxd5. No victim can lift a losing capture above a good one.
    EXPECT_EQ(tactical_value(move, b), c.victim_attacker + (c.not_losing ? 30000 : -28000));
  }
  // Pawn takes queen is 29, king takes pawn 0, en passant 5.
  set("4k3/8/8/3pP3/2q5/1P6/3K4/8 w - d6 0 1");
  EXPECT_EQ(victim_attacker_value(mv("b3c4"), b), 29);
  EXPECT_EQ(victim_attacker_value(mv("e5d6"), b), 5);
  EXPECT_TRUE(capture_not_losing(mv("e5d6"), b));
  set("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
  EXPECT_EQ(victim_attacker_value(mv("e1d2"), b), 0);
}

// Quiet moves go by history score, which changes by depth * depth. e4e5 has 16 after its success
// at depth 4 and leads, c4a2 has -16 and comes last, and the moves at 0 between them keep
// generation order.
TEST_F(OrderingTest, InteriorStagesWithoutTransMoveOrKillers) {
  set(CAPTURES_FEN);
  // History at another height leaves the killers of height 0 empty.
  history_success(mv("e4e5"), b, 4, 5, 0, true);
  history_fail(mv("c4a2"), b, 4);
  std::vector<int> classes;
  std::vector<int> moves = interior(NO_MOVE, 0, &classes);

  std::vector<int> quiets = legal_quiets();
  ASSERT_GE(quiets.size(), 4u);
  std::vector<int> expected = {mv("e4d5"), mv("c4c6"), mv("e4e5")};
  for (int move : quiets) {
    if (move != mv("e4e5") && move != mv("c4a2")) expected.push_back(move);
  }
  expected.push_back(mv("c4a2"));
  expected.push_back(mv("c4d5"));
  EXPECT_EQ(moves, expected);
  EXPECT_EQ(sorted(moves), sorted(legal_moves()));

  ASSERT_EQ(classes.size(), moves.size());
  // Captures carry 65536, even the losing one at the end, so the class alone does not tell good
  // from bad. A quiet move carries hits * 16384 / tries, with both counters starting at 1: e4e5
  // has 2 * 16384 / 2 = 16384 and c4a2 has 1 * 16384 / 2 = 8192.
  EXPECT_EQ(classes[0], 65536);
  EXPECT_EQ(classes[1], 65536);
  EXPECT_EQ(classes[2], 16384);                  // 2 hits in 2 tries
  EXPECT_EQ(classes[classes.size() - 2], 8192);  // 1 hit in 2 tries
  EXPECT_EQ(classes.back(), 65536);              // the losing capture
}

// The picker has to vet the transposition move itself: a legal one is served at once and skipped
// in its later stage, an illegal one is dropped without costing any legal move.
TEST_F(OrderingTest, TransMoveComesFirstAndOnlyOnce) {
  set(CAPTURES_FEN);
  struct trans_case {
    const char* move;
    bool served;
  };
  const trans_case cases[] = {
      {"c4b3", true},   // quiet
      {"e4d5", true},   // good capture
      {"c4d5", true},   // losing capture
      {"e1d2", false},  // pseudo-legal but into the rook's file
      {"a1a8", false},  // nothing stands on a1
  };
  std::vector<int> all = sorted(legal_moves());
  for (const trans_case& c : cases) {
    int trans = move_parse(c.move, b);
    std::vector<int> moves = interior(trans);
    EXPECT_EQ(sorted(moves), all) << c.move;
    if (c.served) {
      EXPECT_EQ(moves.front(), trans) << c.move;
    }
    EXPECT_LE(std::count(moves.begin(), moves.end(), trans), 1) << c.move;
  }
}

TEST_F(OrderingTest, KillersAreServedAfterGoodCapturesWhenStillQuietAndLegal) {
  set(CAPTURES_FEN);
  struct killer_case {
    const char* first;
    const char* second;
    const char* trans;
    std::vector<const char*> killers_served;
  };
  const killer_case cases[] = {
      {"c4b4", "e1f1", "", {"c4b4", "e1f1"}},
      {"c4c6", "c4b4", "", {"c4b4"}},      // the first killer is now a capture
      {"e1d2", "e1f2", "", {"e1f2"}},      // the first killer is illegal here
      {"c4b4", "e1f1", "c4b4", {"e1f1"}},  // the transposition move is not served twice
  };
  for (const killer_case& c : cases) {
    // The slots are written directly because history_success() ignores captures and so could not
    // store c4c6. Height 3 must match the height given to interior() below.
    killer_slots[0][3][0] = static_cast<uint16_t>(move_parse(c.first, b));
    killer_slots[0][3][1] = static_cast<uint16_t>(move_parse(c.second, b));
    int trans = c.trans[0] ? mv(c.trans) : NO_MOVE;
    std::vector<int> classes;
    std::vector<int> moves = interior(trans, 3, &classes);
    EXPECT_EQ(sorted(moves), sorted(legal_moves())) << c.first;
    size_t at = trans == NO_MOVE ? 2 : 3;  // after the transposition move and two captures
    for (const char* killer : c.killers_served) {
      ASSERT_LT(at, moves.size());
      EXPECT_EQ(moves[at], mv(killer)) << c.first;
      EXPECT_EQ(classes[at], 32768) << c.first;
      at++;
    }
    // A quiet move's class is its history ratio, at most 16384, so a value under 32768 shows that
    // no further killer was served.
    EXPECT_LT(classes[at], 32768) << c.first;  // quiet moves follow
  }
}

// Promotions are served with the captures even when the pawn only pushes, so none appears in
// legal_quiets(). Underpromotions are bad whatever they take: b7a8r wins a rook and still comes
// after the quiet moves.
TEST_F(OrderingTest, UnderPromotionsAreBadAndQueenPromotionDependsOnExchange) {
  struct promotion_case {
    const char* fen;
    bool push_to_queen_good;
    std::vector<const char*> good;
    std::vector<const char*> bad;  // served after the quiet moves, in capture order
  };
  const promotion_case cases[] = {
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",  // the rook on a8 would take a queen on b8
       false,
       {"b7a8q"},
       {"b7a8n", "b7a8r", "b7a8b", "b7b8q", "b7b8r", "b7b8b", "b7b8n"}},
      {"4k3/1P6/8/8/8/8/8/7K w - - 0 1", true, {"b7b8q"}, {"b7b8r", "b7b8b", "b7b8n"}},
  };
  for (const promotion_case& c : cases) {
    set(c.fen);
    std::vector<int> expected;
    for (const char* text : c.good) expected.push_back(mv(text));
    std::vector<int> quiets = legal_quiets();
    expected.insert(expected.end(), quiets.begin(), quiets.end());
    for (const char* text : c.bad) expected.push_back(mv(text));
    EXPECT_EQ(interior(NO_MOVE), expected) << c.fen;
    EXPECT_EQ(capture_not_losing(mv("b7b8q"), b), c.push_to_queen_good) << c.fen;
  }
}

TEST_F(OrderingTest, InCheckServesScoredLegalEvasions) {
  // The rook on e8 checks along the file: Qe2, Qe3 and Be5 block, the king steps aside;
  // nothing can take the rook.
  set("4r1k1/8/8/8/8/2B5/3Q4/R3K3 w Q - 0 1");
  ASSERT_GT(attack.checker_count, 0);
  int trans = mv("d2e3");
  killer_slots[0][2][0] = static_cast<uint16_t>(mv("e1f1"));
  std::vector<int> classes;
  std::vector<int> moves = interior(trans, 2, &classes);
  EXPECT_EQ(sorted(moves), sorted(legal_moves()));
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves[0], trans);
  EXPECT_EQ(moves[1], mv("e1f1"));  // the killer
  for (int value : classes) EXPECT_EQ(value, 65536);

  sort_state sort;
  set("4k3/8/8/8/8/6n1/5PPq/6K1 w - - 0 1");  // only Kxh2
  picker_init(sort, b, attack, 4, 0, NO_MOVE, 0);
  // The count is 1 before any move is drawn, so picker_init() has already generated the evasions
  // and kept only the legal ones.
  EXPECT_EQ(sort.list.count, 1);
  EXPECT_EQ(picker_next(sort), mv("g1h2"));
  EXPECT_EQ(picker_next(sort), NO_MOVE);
}

TEST_F(OrderingTest, RootOrderingClasses) {
  set(CAPTURES_FEN);
  killer_slots[0][0][0] = static_cast<uint16_t>(mv("e4e5"));
  killer_slots[0][0][1] = static_cast<uint16_t>(mv("e1f1"));
  // Even extreme history and gain leave a quiet move inside its band. c4b5 ends at 33048 / 2 =
  // 16524, under the second killer at 27999, and c4a4 at -31000 / 2 = -15500, above the losing
  // capture at -27981.
  history_score[history_slot(mv("c4b5"), b)] = 30000;
  move_gain[history_slot(mv("c4b5"), b)] = 1000;
  history_score[history_slot(mv("c4a4"), b)] = -30000;
  move_gain[history_slot(mv("c4a4"), b)] = -1000;
  move_list list;
  list_legal(list, b);
  score_evasions(list, b, 0, mv("c4b3"), 0);
  list_sort(list);
  struct class_case {
    const char* move;
    int score;
  };
  const class_case cases[] = {
      {"c4b3", 32766},
      {"e4d5", 30023},
      {"c4c6", 30001},
      {"e4e5", 28000},
      {"e1f1", 27999},
      {"c4b5", (30000 + 2048 + 1000) / 2},
      {"c4a4", (-30000 - 1000) / 2},
      {"c4d5", 19 - 28000},
  };
  for (const class_case& c : cases) {
    // A move missing from the list gives an index of list.count, and the assertion below stops the
    // test before scores is read with it.
    int at =
        static_cast<int>(std::find(list.moves, list.moves + list.count, mv(c.move)) - list.moves);
    ASSERT_LT(at, list.count) << c.move;
    EXPECT_EQ(list.scores[at], c.score) << c.move;
  }
  EXPECT_EQ(list.moves[0], mv("c4b3"));
  EXPECT_EQ(list.moves[5], mv("c4b5"));
  EXPECT_EQ(list.moves[list.count - 2], mv("c4a4"));
  EXPECT_EQ(list.moves[list.count - 1], mv("c4d5"));
}

// Nxd5 loses the knight to the c6 pawn, while Nxc6 is free. skip_losing drops the first, unless it
// is given as the transposition move. Both captures are worth 5 - 1 = 4 as knight takes pawn, so
// with skip_losing off they stay in generation order instead of good before bad.
TEST_F(OrderingTest, QuiescenceStages) {
  // White: Ke1, Ra1, Rh1, Nb4. Black: Ke8, Pc6, Pd5 (defended by c6).
  set("4k3/8/2p5/3p4/1N6/8/8/R3K2R w - - 0 1");
  move_list checks;
  list_quiet_checks(checks, b);
  std::vector<int> quiet_checks;
  for (int i = 0; i < checks.count; i++) {
    if (move_legal_ok(checks.moves[i], b)) quiet_checks.push_back(checks.moves[i]);
  }
  ASSERT_GE(quiet_checks.size(), 2u);  // Ra8+ and Rh8+ at least

  struct quiesce_case {
    const char* name;
    int depth;
    bool skip_losing;
    const char* trans;
    std::vector<const char*> captures;
    bool with_checks;
  };
  const quiesce_case cases[] = {
      {"checks at depth 0, losing capture skipped", 0, true, "", {"b4c6"}, true},
      {"losing capture kept, same value: generation order", 0, false, "", {"b4d5", "b4c6"}, true},
      {"no checks below depth 0", -1, true, "", {"b4c6"}, false},
      {"capture as transposition move", -1, true, "b4d5", {"b4d5", "b4c6"}, false},
      {"quiet transposition move is not served", 0, true, "e1f1", {"b4c6"}, true},
  };
  for (const quiesce_case& c : cases) {
    int trans = c.trans[0] ? mv(c.trans) : NO_MOVE;
    std::vector<int> expected;
    for (const char* capture : c.captures) expected.push_back(mv(capture));
    if (c.with_checks) expected.insert(expected.end(), quiet_checks.begin(), quiet_checks.end());
    EXPECT_EQ(quiesce(c.depth, c.skip_losing, trans), expected) << c.name;
  }

  // A checking transposition move comes first at depth 0, then is skipped; not at depth -1.
  int check = quiet_checks.back();
  // The last quiet check is used here, so its place at the front can only come from being the
  // transposition move.
  std::vector<int> moves = quiesce(0, true, check);
  EXPECT_EQ(moves.front(), check);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), check), 1);
  moves = quiesce(-1, true, check);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), check), 0);
}

// In check, the limits on depth and losing moves fall away: quiet king moves and the block are
// served even at depth -3. If some evasions were held back, a position could pass for mate while a
// reply exists.
TEST_F(OrderingTest, QuiescenceInCheckServesEveryLegalEvasion) {
  // The bishop on b4 checks: Nc3 blocks, the king steps aside, but not to d2.
  set("4k3/8/8/8/1b6/8/8/3NK2R w K - 0 1");
  ASSERT_GT(attack.checker_count, 0);
  std::vector<int> moves = quiesce(-3, true, mv("e1f1"));
  EXPECT_EQ(moves.front(), mv("e1f1"));
  EXPECT_EQ(sorted(moves), sorted(legal_moves()));
}

// A score that passes 32768 in size halves the whole table, so moves stay comparable with each
// other. Halves round away from zero, (5 + 1) / 2 = 3 and (-5 - 1) / 2 = -3, and so 1 and -1 never
// fade to 0.
TEST_F(OrderingTest, HistoryScoresHalveTogether) {
  set(CAPTURES_FEN);
  int e5 = mv("e4e5");
  int slot = history_slot(e5, b);
  struct halve_case {
    int before;
    int after;
  };
  const halve_case others[] = {{5, 3}, {-5, -3}, {1, 1}, {0, 0}, {-1, -1}};
  for (int i = 0; i < 5; i++) history_score[i] = others[i].before;
  history_score[slot] = 32760;
  history_success(e5, b, 3, 0, 0, false);  // 32769 exceeds 32768: everything halves
  EXPECT_EQ(history_score[slot], 16385);
  for (int i = 0; i < 5; i++) EXPECT_EQ(history_score[i], others[i].after) << others[i].before;

  history_score[slot] = 32759;
  history_success(e5, b, 3, 0, 0, false);  // 32768 exactly: no halving
  EXPECT_EQ(history_score[slot], 32768);
  EXPECT_EQ(history_score[0], 3);

  int a2 = mv("c4a2");
  // The bound also holds below zero: -32760 - 9 = -32769 becomes -16385. The score of e4e5, left
  // at 32768, is halved along with it to (32768 + 1) / 2 = 16384.
  history_score[history_slot(a2, b)] = -32760;
  history_fail(a2, b, 3);
  EXPECT_EQ(history_score[history_slot(a2, b)], (-32769 - 1) / 2);
  EXPECT_EQ(history_score[slot], 16384);
}

// Unlike the scores, the counters halve for one slot only. A ratio uses the hits and tries of a
// single slot, so the others need not follow.
TEST_F(OrderingTest, HistoryCountsHitsAndTriesAndHalvesOneSlot) {
  set(CAPTURES_FEN);
  int e5 = mv("e4e5");
  int slot = history_slot(e5, b);
  int other = history_slot(mv("c4a2"), b);
  history_success(e5, b, 2, 0, 0, false);  // not a cut-off: counters unchanged
  EXPECT_EQ(history_hits[slot], 1);
  EXPECT_EQ(history_tries[slot], 1);
  EXPECT_EQ(history_score[slot], 4);
  history_fail(e5, b, 2);
  EXPECT_EQ(history_tries[slot], 2);
  EXPECT_EQ(history_ratio(e5, b), 8192);

  // A failure adds a try but no hit: tries go from 16383 to 16384 and halve to 8192, while hits
  // halve from 9 to (9 + 1) / 2 = 5.
  history_hits[slot] = 9;
  history_tries[slot] = 16383;
  history_tries[other] = 16000;
  history_fail(e5, b, 1);  // tries reach 16384: both halve
  EXPECT_EQ(history_hits[slot], 5);
  EXPECT_EQ(history_tries[slot], 8192);
  EXPECT_EQ(history_tries[other], 16000);

  history_hits[slot] = 10;
  history_tries[slot] = 16383;
  history_success(e5, b, 1, 0, 0, true);
  EXPECT_EQ(history_hits[slot], 6);  // 11 halves to 6
  EXPECT_EQ(history_tries[slot], 8192);

  // Uncapped, this would be 30 * 16384 / 20 = 24576. The cap holds quiet moves at 16384, well
  // below the 32768 of a killer.
  history_hits[slot] = 30;
  history_tries[slot] = 20;
  EXPECT_EQ(history_ratio(e5, b), 16384);  // capped
}

TEST_F(OrderingTest, OnlyQuietMovesTeachKillersAndHistory) {
  set("4k3/1P6/8/3p4/4P3/8/8/4K3 w - - 0 1");
  const char* not_quiet[] = {"e4d5", "b7b8q", "b7b8n"};
  for (const char* text : not_quiet) {
    int move = mv(text);
    history_success(move, b, 6, 1, 0, true);
    history_fail(move, b, 6);
    EXPECT_EQ(history_score[history_slot(move, b)], 0) << text;
    EXPECT_EQ(history_tries[history_slot(move, b)], 1) << text;
  }
  EXPECT_EQ(killer_slots[0][1][0], NO_MOVE);

  int e5 = mv("e4e5");
  int kf1 = mv("e1f1");
  history_success(e5, b, 2, 1, 0, false);
  history_success(e5, b, 2, 1, 0, false);  // the same killer again: no duplicate
  EXPECT_EQ(killer_slots[0][1][0], e5);
  EXPECT_EQ(killer_slots[0][1][1], NO_MOVE);
  // A new killer takes slot 0 and pushes the old one to slot 1. Without the duplicate check above,
  // one repeated move would fill both slots.
  history_success(kf1, b, 2, 1, 0, false);
  EXPECT_EQ(killer_slots[0][1][0], kf1);
  EXPECT_EQ(killer_slots[0][1][1], e5);
  history_success(kf1, b, 2, 1, 3, false);  // another thread's row
  EXPECT_EQ(killer_slots[3][1][0], kf1);
  EXPECT_EQ(killer_slots[0][2][0], NO_MOVE);
}

// The new gain is the larger of the value and the stored gain less 1, held within -1000 to 1000:
// stored 5 with value 3 gives 4, stored 100 with value 5000 gives 1000. A result of 0 is avoided:
// stored 0 with value 0 gives 1, and stored 1 decaying to 0 gives -1.
TEST_F(OrderingTest, GainUpdate) {
  struct gain_case {
    int stored;
    int value;
    int after;
  };
  const gain_case cases[] = {
      {0, 0, 1},
      {1, 0, -1},
      {5, 7, 7},
      {5, 5, 5},
      {5, 3, 4},
      {-999, -1000, -1000},
      {-1000, -2000, -1000},
      {100, 5000, 1000},
      {-1000, -1000, -1000},
  };
  for (const gain_case& c : cases) {
    set(START_FEN);
    undo_state undo;
    int move = mv("g1f3");
    make_move(b, move, undo);
    // gain_update() is given no move and works from the last one made on the board, so make_move()
    // has to come first. The slot joins piece kind and destination without the origin, so a knight
    // reaching f3 from another square shares this gain.
    int slot = piece_to_kind[WHITE_KNIGHT] * 64 + move_to64(move);
    move_gain[slot] = static_cast<int16_t>(c.stored);
    gain_update(b, c.value);
    EXPECT_EQ(move_gain[slot], c.after) << c.stored << " " << c.value;
  }

  // Captures, promotions, castling and null moves teach nothing.
  picker_tables_init();
  const struct {
    const char* fen;
    const char* move;
  } ignored[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q"},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},
  };
  for (const auto& c : ignored) {
    set(c.fen);
    undo_state undo;
    make_move(b, mv(c.move), undo);
    gain_update(b, 300);
    for (int16_t gain : move_gain) ASSERT_EQ(gain, 0) << c.move;
  }
  set(START_FEN);
  undo_state undo;
  make_null_move(b, undo);
  gain_update(b, 300);
  for (int16_t gain : move_gain) ASSERT_EQ(gain, 0);
}

// killers_copy(2, 0, 3) copies row 0 to row 2 from height 3 up to, but not including, the seldepth
// of thread 0. With a seldepth of 6 that is heights 3, 4 and 5; the other heights keep their
// cleared slots.
TEST_F(OrderingTest, KillersCopyUpToSeldepth) {
  for (int height = 0; height < 10; height++) {
    killer_slots[0][height][0] = static_cast<uint16_t>(100 + height);
    killer_slots[0][height][1] = static_cast<uint16_t>(200 + height);
  }
  search_stats.counters[0].seldepth = 6;
  killers_copy(2, 0, 3);
  for (int height = 0; height < 10; height++) {
    bool copied = height >= 3 && height < 6;
    EXPECT_EQ(killer_slots[2][height][0], copied ? 100 + height : 0) << height;
    EXPECT_EQ(killer_slots[2][height][1], copied ? 200 + height : 0) << height;
  }
}

// Hits and tries go back to 1, not 0, so a fresh move has the full ratio 1 * 16384 / 1 and the
// division does not meet zero tries. Index 4 of the program, overwritten with 99, has to read
// STAGE_QUIETS again.
TEST_F(OrderingTest, TablesInitClearsLearningAndWritesProgram) {
  killer_slots[5][7][1] = 123;
  history_score[3] = 77;
  history_hits[3] = 9;
  history_tries[700] = 40;
  move_gain[12] = -8;
  stage_program[4] = 99;
  picker_tables_init();
  EXPECT_EQ(killer_slots[5][7][1], 0);
  EXPECT_EQ(history_score[3], 0);
  EXPECT_EQ(history_hits[3], 1);
  EXPECT_EQ(history_tries[700], 1);
  EXPECT_EQ(move_gain[12], 0);
  const int interior_program[] = {STAGE_TRANS,  STAGE_GOOD_CAPTURES, STAGE_KILLERS,
                                  STAGE_QUIETS, STAGE_BAD_CAPTURES,  STAGE_END};
  EXPECT_TRUE(
      std::equal(std::begin(interior_program), std::end(interior_program), stage_program + 1));
}

}  // namespace
