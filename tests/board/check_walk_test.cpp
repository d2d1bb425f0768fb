// The per-position check and pin sets against the tests of single moves, and the move
// lists built from bitboards against the former walks of each line, in order, at every
// position of a walk (Chess960 roots included).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/check_info.h"
#include "board/evasions.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/position_walk.h"
#include "board/test_tables.h"

namespace {

// The former lists, as they stood.
void former_push(move_list& list, int from, int to) {
  // The board squares are turned into 0-63 numbers before packing, so entries have the same form
  // as those made from the bitboards below.
  list.moves[list.count++] = static_cast<uint16_t>(move_make(square_to_sq64[from], square_to_sq64[to]));
}

// Ranks are counted from 4 for the first to 11 for the eighth, so White's pawns start on 5 and
// promote from 10, and Black's the other way round.
bool on_second(int square, int colour) { return square_rank(square) == (colour == WHITE ? 5 : 10); }
bool on_seventh(int square, int colour) { return square_rank(square) == (colour == WHITE ? 10 : 5); }

// Captures and en passant: every slider walks each of its lines to its first man.
void former_list_tactical(move_list& list, const board& b) {
  list.count = 0;
  const int me = b.side_to_move;
  const int enemy = colour_flag(me ^ 1);
  // The square list ends at a 0 entry, and its first entry is the king, so this loop covers the
  // king as well.
  for (const int* p = b.piece_squares[me]; *p != 0; p++) {
    const int from = *p;
    const int code = b.piece_at[from];
    if ((code & QUEEN_BITS) == 0) {
      const int q = square_to_sq64[from];
      uint64_t targets = b.colour_map[me ^ 1] & ((code & KNIGHT_BIT) ? knight_reach_bits[q] : king_reach_bits[q]);
      // Clearing the lowest set bit each time gives destinations in rising 0-63 order. The order
      // matters because the lists are compared entry by entry.
      for (; targets != 0; targets &= targets - 1) list.moves[list.count++] = static_cast<uint16_t>(move_make(q, __builtin_ctzll(targets)));
      continue;
    }
    for (const int* steps = piece_steps[code]; *steps != 0; steps++) {
      // There is no bounds test: the walk stops at a man or at the border, whose squares do not
      // read as EMPTY.
      int to = from + *steps;
      while (b.piece_at[to] == EMPTY) to += *steps;
      if (b.piece_at[to] & enemy) former_push(list, from, to);
    }
  }
  const int f = pawn_push[me];
  for (const int* p = b.pawn_squares[me]; *p != 0; p++) {
    const int from = *p;
    const int to = from + f;
    if (b.piece_at[to - 1] & enemy) push_pawn_move(list, from, to - 1);
    if (b.piece_at[to + 1] & enemy) push_pawn_move(list, from, to + 1);
    // A straight push from the seventh rank is listed here although it captures nothing; the quiet
    // list skips those pawns, so no promotion appears in both.
    if (on_seventh(from, me) && b.piece_at[to] == EMPTY) push_promotions(list, from, to);
  }
  push_en_passant(list, b);
}

// Quiet moves: every slider walks each of its lines square by square.
void former_list_quiet(move_list& list, const board& b) {
  list.count = 0;
  const int me = b.side_to_move;
  for (const int* p = b.piece_squares[me]; *p != 0; p++) {
    const int from = *p;
    const int code = b.piece_at[from];
    if ((code & QUEEN_BITS) == 0) {
      const int q = square_to_sq64[from];
      uint64_t targets = ~b.occupied & ((code & KNIGHT_BIT) ? knight_reach_bits[q] : king_reach_bits[q]);
      for (; targets != 0; targets &= targets - 1) list.moves[list.count++] = static_cast<uint16_t>(move_make(q, __builtin_ctzll(targets)));
      continue;
    }
    for (const int* steps = piece_steps[code]; *steps != 0; steps++) {
      for (int to = from + *steps; b.piece_at[to] == EMPTY; to += *steps) former_push(list, from, to);
    }
  }
  const int f = pawn_push[me];
  for (const int* p = b.pawn_squares[me]; *p != 0; p++) {
    const int from = *p;
    const int to = from + f;
    // Seventh-rank pushes are already in the tactical list. Leaving when the square ahead is
    // occupied also means the double push below needs to test only its destination.
    if (on_seventh(from, me) || b.piece_at[to] != EMPTY) continue;
    former_push(list, from, to);
    if (on_second(from, me) && b.piece_at[to + f] == EMPTY) former_push(list, from, to + f);
  }
  push_castles(list, b);
}

// Finds own men that alone stand between an own slider and the enemy king. With a rook on e1, a
// knight on e4 and the king on e8, the step is 16: the walk stops at e4, finds an own man, walks
// on and reaches e8, so e4 is recorded. A man lies on one line to the king at most, so no square
// is recorded twice. The result ends with 0, which is why at most 8 entries go into the caller's
// 9.
void former_find_discoverers(const board& b, int enemy_king, int* found) {
  const int me = b.side_to_move;
  const int own = colour_flag(me);
  int n = 0;
  for (const int* p = b.piece_squares[me] + 1; *p != 0 && n < 8; p++) {
    const int s = *p;
    const int code = b.piece_at[s];
    if ((code & QUEEN_BITS) == 0 || (code & delta_attack_mask(enemy_king - s)) == 0) continue;
    const int u = delta_ray_step(enemy_king - s);
    int blocker = s + u;
    while (b.piece_at[blocker] == EMPTY) blocker += u;
    // If the first man is an enemy, including the king itself, there is nothing of our own to move
    // out of the way.
    if ((b.piece_at[blocker] & own) == 0) continue;
    int next = blocker + u;
    while (b.piece_at[next] == EMPTY) next += u;
    if (next == enemy_king) found[n++] = blocker;
  }
  found[n] = 0;
}

// Lists the quiet moves of a recorded blocker that take it off the line. Leaving the line is
// detected by the ray step to the king changing: a pawn going from e4 to e5 with the king on e8
// keeps step 16 and uncovers nothing.
void former_discovered_checks(move_list& list, const board& b, int enemy_king, int from) {
  const int me = b.side_to_move;
  const int code = b.piece_at[from];
  const int line = delta_ray_step(enemy_king - from);
  if (code & PAWN_BITS) {
    const int f = pawn_push[me];
    if (on_seventh(from, me) || b.piece_at[from + f] != EMPTY) return;
    if (delta_ray_step(enemy_king - (from + f)) == line) return;
    former_push(list, from, from + f);
    if (on_second(from, me) && b.piece_at[from + 2 * f] == EMPTY) former_push(list, from, from + 2 * f);
    return;
  }
  const int* steps = piece_steps[code];
  // No line test is needed for a slider: one able to move along this line would already be
  // attacking the king, as the squares between them are empty.
  if (code & QUEEN_BITS) {
    for (; *steps != 0; steps++) {
      for (int to = from + *steps; b.piece_at[to] == EMPTY; to += *steps) former_push(list, from, to);
    }
    return;
  }
  for (; *steps != 0; steps++) {
    const int to = from + *steps;
    if (b.piece_at[to] == EMPTY && delta_ray_step(enemy_king - to) != line) former_push(list, from, to);
  }
}

// Direct checks: each square of each line tested against the king by the attack tables.
void former_direct_checks(move_list& list, const board& b, int enemy_king, int from) {
  const int code = b.piece_at[from];
  const int* steps = piece_steps[code];
  if (code & QUEEN_BITS) {
    for (; *steps != 0; steps++) {
      for (int to = from + *steps; b.piece_at[to] == EMPTY; to += *steps) {
        if ((code & delta_attack_mask(enemy_king - to)) && ray_is_clear(b, to, enemy_king)) former_push(list, from, to);
      }
    }
    return;
  }
  for (; *steps != 0; steps++) {
    const int to = from + *steps;
    if (b.piece_at[to] == EMPTY && (delta_attack_mask(enemy_king - to) & KNIGHT_BIT)) former_push(list, from, to);
  }
}

// Works back from the king to the two squares from which a pawn would attack it. For White and a
// king on e5, side 1 gives f4, reached from f3 or, with f3 empty, from f2. These starting squares
// are never on a line with the king, so no move here repeats one from the discoverers.
void former_pawn_checks(move_list& list, const board& b, int enemy_king) {
  const int me = b.side_to_move;
  const int pawn = pawn_of_colour[me];
  const int f = pawn_push[me];
  for (int side = 1; side >= -1; side -= 2) {
    const int to = enemy_king - f + side;
    if (b.piece_at[to - f] == pawn && b.piece_at[to] == EMPTY) {
      former_push(list, to - f, to);
    } else if (b.piece_at[to - 2 * f] == pawn && on_second(to - 2 * f, me) && b.piece_at[to - f] == EMPTY &&
               b.piece_at[to] == EMPTY) {
      former_push(list, to - 2 * f, to);
    }
  }
}

// The order is discovered checks, direct checks, pawn checks, then castling, and the comparison
// depends on it. The board is not const because castling moves are played and taken back.
void former_list_quiet_checks(move_list& list, board& b) {
  list.count = 0;
  const int me = b.side_to_move;
  const int enemy_king = b.piece_squares[me ^ 1][0];
  int discoverers[9];
  former_find_discoverers(b, enemy_king, discoverers);
  for (int* d = discoverers; *d != 0; d++) former_discovered_checks(list, b, enemy_king, *d);
  for (const int* p = b.piece_squares[me] + 1; *p != 0; p++) {
    bool recorded = false;
    for (int* d = discoverers; *d != 0; d++) recorded = recorded || *d == *p;
    // A discoverer's moves off the line are already listed, including any that also check
    // directly, so trying it again would duplicate them.
    if (!recorded) former_direct_checks(list, b, enemy_king, *p);
  }
  former_pawn_checks(list, b, enemy_king);
  move_list castles;
  castles.count = 0;
  push_castles(castles, b);
  for (int i = 0; i < castles.count; i++) {
    const int move = castles.moves[i];
    undo_state undo;
    // Castling moves two men at once, so the check is tested on the resulting position rather than
    // worked out from one destination square.
    make_move(b, move, undo);
    const bool check = square_attacked(b, enemy_king, me);
    unmake_move(b, move, undo);
    if (check) list.moves[list.count++] = static_cast<uint16_t>(move);
  }
}

std::string text_of(int move) {
  char buffer[16];
  move_text(move, buffer, sizeof buffer);
  return buffer;
}

// As vectors, two lists compare by length, content and order, and a mismatch is printed by the
// test.
std::vector<int> moves_of(const move_list& list) { return std::vector<int>(list.moves, list.moves + list.count); }

// Every position of the walk, standard roots and the Chess960 roots of the perft file.
template <typename Visit>
void walk_all(Visit&& visit) {
  walk_test_positions(visit);
  auto b = std::make_unique<board>();
  std::vector<std::string> fens = chess960_tree_roots();
  for (const perft_case& c : chess960_perft_cases()) fens.push_back(c.fen);
  for (const std::string& fen : fens) {
    // The last argument sets the board up under Chess960 rules, which these roots need for their
    // castling.
    board_from_fen(*b, fen.c_str(), true);
    walk_tree(*b, 2, visit);
  }
}

}  // namespace

TEST(CheckWalk, PinnedLegalityAndKnownChecksAgreeWithTheSingleMoveTests) {
  test_tables_init();
  int pinned_moves = 0, discovered = 0, checks = 0;
  walk_all([&](board& b) {
    // Both sets are worked out once, before any move, and then serve every move of the position;
    // the single-move tests are the reference.
    const uint64_t pinned = pinned_men(b);
    check_info info;
    check_info_fill(info, b);
    move_list list;
    list_pseudo(list, b);
    for (int i = 0; i < list.count; i++) {
      const int move = list.moves[i];
      ASSERT_EQ(move_legal_pinned(move, b, pinned), move_legal_ok(move, b)) << text_of(move);
      const bool check = move_gives_check(move, b);
      ASSERT_EQ(move_gives_check_known(move, b, info), check) << text_of(move);
      if ((pinned >> move_from64(move)) & 1) pinned_moves++;
      // Counts checks by men standing on a discoverer square, whether the check comes from the
      // uncovered slider or from the man itself.
      if (check && ((info.discoverers >> move_from64(move)) & 1)) discovered++;
      if (check) checks++;
    }
  });
  // The walk does reach the cases that matter.
  EXPECT_GT(pinned_moves, 1000);
  EXPECT_GT(discovered, 100);
  EXPECT_GT(checks, 10000);
}

TEST(CheckWalk, TacticalQuietAndQuietCheckListsKeepTheirOrder) {
  test_tables_init();
  // The same two lists serve all three comparisons, since each former generator starts by setting
  // its count to 0.
  walk_all([&](board& b) {
    move_list now, former;
    list_tactical(now, b);
    former_list_tactical(former, b);
    ASSERT_EQ(moves_of(now), moves_of(former));
    list_quiet(now, b);
    former_list_quiet(former, b);
    ASSERT_EQ(moves_of(now), moves_of(former));
    list_quiet_checks(now, b);
    former_list_quiet_checks(former, b);
    ASSERT_EQ(moves_of(now), moves_of(former));
  });
}
