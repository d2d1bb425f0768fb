// Move ordering: the move pickers, killers, history and gains.
#include "search/ordering.h"

#include <atomic>
#include <cstring>

#include "board/check_info.h"
#include "board/evasions.h"
#include "board/exchange.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/values.h"
#include "search/records.h"

// Feeds the search its moves in stages, so that a later group is generated only when the earlier
// ones did not end the node. An init call points a sort_state at an entry of the stage program.
// Each next call walks the current list through the stage's accept test, and has stage_prepare
// build the next list once that one is used up. The search reports results back through
// history_success, history_fail and gain_update, and those tables score the quiet moves of later
// lists. History and gains are shared by the threads, while killers have rows of their own per
// thread.
uint16_t killer_slots[MAX_THREADS][KILLER_HEIGHTS][2];
int history_score[HISTORY_SLOTS];
uint16_t history_hits[HISTORY_SLOTS];
uint16_t history_tries[HISTORY_SLOTS];
int16_t move_gain[HISTORY_SLOTS];
int stage_program[STAGE_PROGRAM_SIZE];

namespace {

// The five stage sequences, each ended by STAGE_END, and where each starts.
constexpr int PROGRAM_IN_CHECK = 0;
// Each start is the index just past the previous sequence's STAGE_END: interior fills slots 1 to
// 6, so the next begins at 7. Inserting a stage moves every later start and PROGRAM_LENGTH.
constexpr int PROGRAM_INTERIOR = 1;
constexpr int PROGRAM_QUIESCE_IN_CHECK = 7;
constexpr int PROGRAM_QUIESCE_CHECKS = 9;
constexpr int PROGRAM_QUIESCE = 13;
constexpr int PROGRAM_LENGTH = 16;
// clang-format off
constexpr int PROGRAM[PROGRAM_LENGTH] = {
    STAGE_END,                                                 // interior in check
    STAGE_TRANS, STAGE_GOOD_CAPTURES, STAGE_KILLERS, STAGE_QUIETS, STAGE_BAD_CAPTURES,
    STAGE_END,                                                 // interior
    STAGE_EVASIONS, STAGE_END,                                 // quiescence in check
    STAGE_TRANS, STAGE_CAPTURES, STAGE_QUIET_CHECKS, STAGE_END,  // quiescence with checks
    STAGE_TRANS, STAGE_CAPTURES, STAGE_END,                    // quiescence
};
// clang-format on

constexpr int HISTORY_LIMIT = 32768;
// Keeps the 16-bit counters far from wrapping, since history_count_try halves at this value.
constexpr int TRIES_LIMIT = 16384;
constexpr int GAIN_LIMIT = 1000;
constexpr int QUIET_HISTORY_BONUS = 2048;
constexpr int PAWN_CLASS = 0;
constexpr int QUEEN_CLASS = 4;

// The shared tables are read and written by every thread without locks; each access is
// whole (relaxed atomic), and a lost update only disturbs the move order.
template <typename T>
T load(const T& cell) {
  // The cast only satisfies atomic_ref, which wants a non-const object; the cell is just read.
  return std::atomic_ref<T>(const_cast<T&>(cell)).load(std::memory_order_relaxed);
}

template <typename T>
void store(T& cell, int value) {
  std::atomic_ref<T>(cell).store(static_cast<T>(value), std::memory_order_relaxed);
}

// Rounds away from zero (3 gives 2, -3 gives -2, 1 stays 1), so a count or score that is not zero
// never decays to zero.
int halve(int value) { return value >= 0 ? (value + 1) / 2 : (value - 1) / 2; }

// Ages the whole table rather than clamping one cell, which keeps the relative order of the quiet
// moves.
void history_halve_all() {
  for (int& cell : history_score) store(cell, halve(load(cell)));
}

// Hits and tries are halved together so that the ratio survives: 12000 hits in 16384 tries become
// 6000 in 8192. A hit must be added before this call, or it misses the halving.
void history_count_try(int slot) {
  int tries = load(history_tries[slot]) + 1;
  if (tries >= TRIES_LIMIT) {
    store(history_hits[slot], halve(load(history_hits[slot])));
    tries = halve(tries);
  }
  store(history_tries[slot], tries);
}

// Looks at the target square, so the board must be the one before the move is made.
bool move_is_quiet(int move, const board& b) {
  return !move_is_promotion(move) && !move_is_en_passant(move) &&
         move_target_piece(move, b) == EMPTY;
}

// Two bits plus one give 1 to 4, and 4 is QUEEN_CLASS. The result means something for promotions
// only.
int promotion_class(int move) { return ((move >> 12) & 3) + 1; }

// The values form bands: the table move at 32766, good tactical moves around 30000, killers at
// 28000 and 27999, quiet moves, then losing tactical moves around -28000. The tactical test
// precedes the killer tests because a killer stored at another node can be a capture here.
int evasion_value(int move, const board& b, int trans_move, const uint16_t* killers) {
  if (move == trans_move) return TRANS_MOVE_VALUE;
  if (move_is_tactical(move, b)) return tactical_value(move, b);
  if (move == killers[0]) return FIRST_KILLER_VALUE;
  if (move == killers[1]) return SECOND_KILLER_VALUE;
  return quiet_value(move, b);
}

// Makes no exchange test, so a losing capture ranks among the good ones; killers play no part.
int quiesce_evasion_value(int move, const board& b, int trans_move) {
  if (move == trans_move) return TRANS_MOVE_VALUE;
  if (move_is_tactical(move, b)) return victim_attacker_value(move, b) + GOOD_TACTICAL_BONUS;
  return quiet_value(move, b);
}

// Scores are kept in 16 bits, so every scoring function has to stay within -32768 to 32767.
void list_set(move_list& list, int index, int value) {
  list.scores[index] = static_cast<int16_t>(value);
}

// The tail is filled with STAGE_END, so an index beyond the last sequence ends the picker.
void stage_program_write() {
  for (int i = 0; i < STAGE_PROGRAM_SIZE; i++) {
    stage_program[i] = i < PROGRAM_LENGTH ? PROGRAM[i] : STAGE_END;
  }
}

// The program is in place before any search, also without picker_tables_init.
[[maybe_unused]] const bool program_written = (stage_program_write(), true);

// Fills `list` for the next stage of `sort`; false when the program has ended (and
// stays ended: the end code is never stepped over).
bool stage_prepare(sort_state& sort) {
  sort.stage = stage_program[sort.stage_next];
  if (sort.stage != STAGE_END) sort.stage_next++;
  sort.pos = 0;
  move_list& list = sort.list;
  board& b = *sort.board;
  switch (sort.stage) {
    case STAGE_TRANS:
      list.count = 0;
      // Without a table move the list stays empty and the picker's loop goes straight on to the
      // next stage.
      if (sort.trans_move != NO_MOVE)
        list.moves[list.count++] = static_cast<uint16_t>(sort.trans_move);
      return true;
    case STAGE_GOOD_CAPTURES:
    case STAGE_CAPTURES:
      list_tactical(list, b);
      score_captures(list, b);
      list_sort(list);
      // The losing captures are gathered while this stage is served, so the list has to start
      // empty.
      sort.bad_captures.count = 0;
      return true;
    case STAGE_KILLERS:
      list.count = 0;
      if (sort.first_killer != NO_MOVE)
        list.moves[list.count++] = static_cast<uint16_t>(sort.first_killer);
      if (sort.second_killer != NO_MOVE)
        list.moves[list.count++] = static_cast<uint16_t>(sort.second_killer);
      return true;
    case STAGE_QUIETS:
      list_quiet(list, b);
      score_quiets(list, b);
      list_sort(list);
      return true;
    case STAGE_BAD_CAPTURES:
      // Needs no sort: the captures were set aside in the order of the sorted list they came from.
      list_copy(list, sort.bad_captures);
      return true;
    case STAGE_EVASIONS:
      list_evasions(list, b, *sort.attack);
      // There is no separate table-move stage in this sequence; the score brings that move to the
      // front instead.
      score_quiesce_evasions(list, b, sort.trans_move);
      list_sort(list);
      return true;
    case STAGE_QUIET_CHECKS:
      // Left unscored and unsorted, so quiet checks come in generation order.
      list_quiet_checks(list, b);
      return true;
    default:
      list.count = 0;
      return false;
  }
}

// Whether a move of the picker's list is legal; the pinned men are found once a node.
bool picker_legal(sort_state& sort, int move) {
  board& b = *sort.board;
  // The pins belong to the node's position, so both init functions clear the flag, and the caller
  // must have unmade its last move before it asks for another.
  if (!sort.pins_known) {
    sort.pinned = pinned_men(b);
    sort.pins_known = true;
  }
  return move_legal_pinned(move, b, sort.pinned);
}

// Whether the interior picker serves `move`, taken from the list of the current stage.
bool interior_accepts(sort_state& sort, int move) {
  board& b = *sort.board;
  switch (sort.stage) {
    case STAGE_LEGAL_EVASIONS:
      // These were generated legal and hold the table move once, so nothing is left to filter.
      return true;
    case STAGE_TRANS:
      // A table move need not fit this position, so it must be shown playable before the pin test,
      // which expects a pseudo-legal move.
      return move_pseudo_ok(move, b) && picker_legal(sort, move);
    case STAGE_GOOD_CAPTURES:
      if (move == sort.trans_move) return false;
      // A losing capture is put aside without a legality test; STAGE_BAD_CAPTURES makes that test
      // later, if the search gets that far.
      if (!capture_not_losing(move, b)) {
        move_list& bad = sort.bad_captures;
        bad.moves[bad.count] = static_cast<uint16_t>(move);
        // picker_next has already stepped `pos` past this move, hence the index one back.
        bad.scores[bad.count] = sort.list.scores[sort.pos - 1];
        bad.count++;
        return false;
      }
      return picker_legal(sort, move);
    case STAGE_KILLERS:
      // Killers come from other nodes at this height, so the piece may be gone or the target
      // square occupied.
      if (move == sort.trans_move || !quiet_pseudo_ok(move, b) || !picker_legal(sort, move)) {
        return false;
      }
      sort.ordering_value = ORDER_KILLER;
      return true;
    case STAGE_QUIETS:
      // Moves already dealt with by the earlier stages would otherwise be searched twice.
      if (move == sort.trans_move || move == sort.first_killer || move == sort.second_killer) {
        return false;
      }
      if (!picker_legal(sort, move)) return false;
      sort.ordering_value = history_ratio(move, b);
      return true;
    case STAGE_BAD_CAPTURES:
      // The table move was dropped before captures were set aside, so it cannot turn up here.
      return picker_legal(sort, move);
    default:
      return false;
  }
}

// Must not write `ordering_value`: it shares its storage with `skip_losing`, which has to last for
// the whole node.
bool quiesce_accepts(sort_state& sort, int move) {
  board& b = *sort.board;
  switch (sort.stage) {
    case STAGE_EVASIONS:
      return picker_legal(sort, move);
    case STAGE_TRANS:
      if (!move_pseudo_ok(move, b)) return false;
      // Admits a table move only if it belongs to the kinds this node looks at: tactical moves,
      // and quiet checks at depth 0 or above.
      if (!move_is_tactical(move, b) && !(sort.depth >= 0 && move_gives_check(move, b))) {
        return false;
      }
      return picker_legal(sort, move);
    case STAGE_CAPTURES:
      if (move == sort.trans_move) return false;
      if (sort.skip_losing && !capture_not_losing(move, b)) return false;
      return picker_legal(sort, move);
    case STAGE_QUIET_CHECKS:
      // A quiet check that loses material by exchange is not worth a node.
      if (move == sort.trans_move || exchange_value(move, b, 0) < 0) return false;
      return picker_legal(sort, move);
    default:
      return false;
  }
}

}  // namespace

// In check, all legal evasions are listed and sorted at once and the program is set to its end, so
// the picker serves that list and stops. Otherwise the list starts empty, which makes the first
// picker_next call prepare the table-move stage. The picker keeps pointers to `b` and `attack`, so
// both must outlive it.
void picker_init(sort_state& sort, board& b, const attack_state& attack, int depth, int height,
                 int trans_move, int thread) {
  sort.board = &b;
  sort.pins_known = false;
  sort.attack = &attack;
  sort.depth = depth;
  sort.height = height;
  sort.trans_move = trans_move;
  const uint16_t* killers = killer_slots[thread][height];
  sort.first_killer = killers[0];
  sort.second_killer = killers[1];
  sort.pos = 0;
  sort.ordering_value = ORDER_TACTICAL;
  sort.bad_captures.count = 0;
  if (attack.checker_count > 0) {
    list_legal_evasions(sort.list, b, attack);
    score_evasions(sort.list, b, height, trans_move, thread);
    list_sort(sort.list);
    sort.stage = STAGE_LEGAL_EVASIONS;
    sort.stage_next = PROGRAM_IN_CHECK;
  } else {
    sort.list.count = 0;
    sort.stage = STAGE_END;
    sort.stage_next = PROGRAM_INTERIOR;
  }
}

// The class is reset to ORDER_TACTICAL before each test, and interior_accepts overwrites it for
// killers and quiet moves. After the end, further calls keep returning NO_MOVE.
int picker_next(sort_state& sort) {
  for (;;) {
    while (sort.pos < sort.list.count) {
      int move = sort.list.moves[sort.pos++];
      sort.ordering_value = ORDER_TACTICAL;
      if (interior_accepts(sort, move)) return move;
    }
    if (!stage_prepare(sort)) return NO_MOVE;
  }
}

void picker_init_quiesce(sort_state& sort, board& b, const attack_state& attack, int depth,
                         bool skip_losing, int trans_move) {
  sort.board = &b;
  sort.pins_known = false;
  sort.attack = &attack;
  sort.depth = depth;
  sort.height = 0;
  sort.trans_move = trans_move;
  sort.first_killer = NO_MOVE;
  sort.second_killer = NO_MOVE;
  sort.skip_losing = skip_losing ? 1 : 0;
  sort.list.count = 0;
  sort.bad_captures.count = 0;
  sort.pos = 0;
  sort.stage = STAGE_END;
  if (attack.checker_count > 0) {
    sort.stage_next = PROGRAM_QUIESCE_IN_CHECK;
  } else {
    // Only depth 0 and above gets the sequence with quiet checks; deeper nodes see captures and
    // promotions alone, which keeps the checks from running on.
    sort.stage_next = depth >= 0 ? PROGRAM_QUIESCE_CHECKS : PROGRAM_QUIESCE;
  }
}

int picker_next_quiesce(sort_state& sort) {
  for (;;) {
    while (sort.pos < sort.list.count) {
      int move = sort.list.moves[sort.pos++];
      if (quiesce_accepts(sort, move)) return move;
    }
    if (!stage_prepare(sort)) return NO_MOVE;
  }
}

int picker_peek(const sort_state& sort) {
  if (sort.pos >= sort.list.count || sort.stage == STAGE_TRANS || sort.stage == STAGE_KILLERS) {
    return NO_MOVE;
  }
  return sort.list.moves[sort.pos];
}

void picker_tables_init() {
  memset(killer_slots, 0, sizeof killer_slots);
  for (int slot = 0; slot < HISTORY_SLOTS; slot++) {
    store(history_score[slot], 0);
    // Starting hits and tries at 1 gives an untried move the full ratio of 16384, so it is not
    // taken for a bad one.
    store(history_hits[slot], 1);
    store(history_tries[slot], 1);
    store(move_gain[slot], 0);
  }
  stage_program_write();
}

bool move_is_tactical(int move, const board& b) {
  return move_is_promotion(move) || move_is_en_passant(move) || move_target_piece(move, b) != EMPTY;
}

// The victim decides and the attacker only breaks ties, as six per victim class outweighs attacker
// classes 0 to 5: class 0 takes class 4 gives 29, class 5 takes class 4 gives 24, class 0 takes
// class 3 gives 23. Promotions without capture fall below the captures, from -1 for a queen down
// to -4.
int victim_attacker_value(int move, const board& b) {
  if (move_is_en_passant(move)) return 5;
  int victim = move_target_piece(move, b);
  if (move_is_promotion(move) && victim == EMPTY) return promotion_class(move) - 5;
  return 6 * piece_class[victim] - piece_class[b.piece_at[move_from(move)]] + 5;
}

// For tactical moves only. Cheap rules settle most cases and the exchange is worked out just for
// the rest: a dearer piece taking a cheaper one, or a queen promotion on an empty square.
// Underpromotions count as losing even when they capture.
bool capture_not_losing(int move, const board& b) {
  if (move_is_en_passant(move)) return true;
  int victim = move_target_piece(move, b);
  if (move_is_promotion(move)) {
    if (promotion_class(move) != QUEEN_CLASS) return false;
    if (victim != EMPTY) return true;
  } else if (piece_value[victim] >= piece_value[b.piece_at[move_from(move)]]) {
    return true;
  }
  return exchange_value(move, b, 0) >= 0;
}

int tactical_value(int move, const board& b) {
  int value = victim_attacker_value(move, b);
  return capture_not_losing(move, b) ? value + GOOD_TACTICAL_BONUS : value - BAD_TACTICAL_MALUS;
}

int quiet_value(int move, const board& b) {
  int slot = history_slot(move, b);
  int history = load(history_score[slot]);
  // Lifts moves with a positive record clear of the others: history 100 and gain 50 give (2148 +
  // 50) / 2 = 1099, history -100 gives -25.
  if (history > 0) history += QUIET_HISTORY_BONUS;
  return (history + load(move_gain[slot])) / 2;
}

void score_evasions(move_list& list, const board& b, int height, int trans_move, int thread) {
  if (list.count < 2) return;
  const uint16_t* killers = killer_slots[thread][height];
  for (int i = 0; i < list.count; i++) {
    list_set(list, i, evasion_value(list.moves[i], b, trans_move, killers));
  }
}

void score_quiesce_evasions(move_list& list, const board& b, int trans_move) {
  if (list.count < 2) return;
  for (int i = 0; i < list.count; i++) {
    list_set(list, i, quiesce_evasion_value(list.moves[i], b, trans_move));
  }
}

void score_captures(move_list& list, const board& b) {
  if (list.count < 2) return;
  for (int i = 0; i < list.count; i++) list_set(list, i, victim_attacker_value(list.moves[i], b));
}

void score_quiets(move_list& list, const board& b) {
  if (list.count < 2) return;
  for (int i = 0; i < list.count; i++) list_set(list, i, quiet_value(list.moves[i], b));
}

// The from-square is left out, so two pieces of one kind going to the same square share a slot:
// kind 3 to square 20 is slot 212. The board must be the one before the move.
int history_slot(int move, const board& b) {
  return piece_to_kind[b.piece_at[move_from(move)]] * 64 + move_to64(move);
}

void history_success(int move, const board& b, int depth, int height, int thread, bool cut_off) {
  if (!move_is_quiet(move, b)) return;
  uint16_t* killers = killer_slots[thread][height];
  // Shifting only for a new move keeps the two killers different.
  if (move != killers[0]) {
    killers[1] = killers[0];
    killers[0] = static_cast<uint16_t>(move);
  }
  int slot = history_slot(move, b);
  // Deep results weigh more: depth 2 adds 4, depth 10 adds 100.
  int score = load(history_score[slot]) + depth * depth;
  store(history_score[slot], score);
  if (score > HISTORY_LIMIT) history_halve_all();
  // Without a cut-off the score still rises, but hits and tries, and so the ratio, stay as they
  // were.
  if (cut_off) {
    store(history_hits[slot], load(history_hits[slot]) + 1);
    history_count_try(slot);
  }
}

// Counts a try without a hit, so the ratio drops too: a fresh slot goes from 1/1 to 1/2, or 16384
// to 8192.
void history_fail(int move, const board& b, int depth) {
  if (!move_is_quiet(move, b)) return;
  int slot = history_slot(move, b);
  int score = load(history_score[slot]) - depth * depth;
  store(history_score[slot], score);
  if (score < -HISTORY_LIMIT) history_halve_all();
  history_count_try(slot);
}

int history_ratio(int move, const board& b) {
  int slot = history_slot(move, b);
  int tries = load(history_tries[slot]);
  // Guards the division against a zero count. The product below fits an int even with the largest
  // 16-bit hit count.
  if (tries < 1) tries = 1;
  int ratio = HISTORY_RATIO_MAX * load(history_hits[slot]) / tries;
  // Unlocked updates by several threads can leave more hits than tries, hence the cap.
  return ratio > HISTORY_RATIO_MAX ? HISTORY_RATIO_MAX : ratio;
}

// Copies only the heights from `from_height` up to the source thread's selective depth; other rows
// of the target keep their killers, and nothing is copied if that range is empty.
void killers_copy(int to_thread, int from_thread, int from_height) {
  int end = search_thread_seldepth(from_thread);
  if (end > KILLER_HEIGHTS) end = KILLER_HEIGHTS;
  if (from_height < 0) from_height = 0;
  for (int height = from_height; height < end; height++) {
    killer_slots[to_thread][height][0] = killer_slots[from_thread][height][0];
    killer_slots[to_thread][height][1] = killer_slots[from_thread][height][1];
  }
}

// Call after the move is made: the moved piece is looked up on its target square, which yields the
// same slot history_slot gives before the move.
void gain_update(const board& b, int value) {
  int move = b.last_move;
  if (!move_valid(move) || move_kind(move) != MOVE_NORMAL) return;
  // The last move was a capture, whose change in value says nothing about a quiet move.
  if (b.capture_square == move_to(move)) return;
  int slot = piece_to_kind[b.piece_at[move_to(move)]] * 64 + move_to64(move);
  if (value > GAIN_LIMIT) value = GAIN_LIMIT;
  if (value < -GAIN_LIMIT) value = -GAIN_LIMIT;
  int stored = load(move_gain[slot]);
  // A gain rises at once but sinks by one per call: with 40 stored, 60 gives 60 and 10 gives 39.
  // Zero is stepped over, so 0 is stored as 1 and 1 sinks to -1.
  if (value >= stored) {
    store(move_gain[slot], value == 0 ? 1 : value);
  } else if (stored > -GAIN_LIMIT) {
    store(move_gain[slot], stored - (stored == 1 ? 2 : 1));
  }
}
