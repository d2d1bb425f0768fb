// Move ordering: the staged move pickers of interior and quiescence nodes, the
// move scores that sort each stage, and the learned ordering knowledge (killer
// moves per thread and height, history statistics and evaluation gains per
// piece kind and destination).
#pragma once
#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/move.h"
#include "ground/util.h"

constexpr int KILLER_HEIGHTS = 256;
constexpr int HISTORY_SLOTS = 768;
constexpr int STAGE_PROGRAM_SIZE = 256;

// Ordering classes reported by the interior picker in `ordering_value`.
constexpr int ORDER_TACTICAL = 65536;  // transposition move, captures, evasions
constexpr int ORDER_KILLER = 32768;
constexpr int HISTORY_RATIO_MAX = 16384;  // quiet moves: history ratio 0..16384

// Stage codes of the stage program.
enum picker_stage : int {
  STAGE_END = 0,
  STAGE_LEGAL_EVASIONS,  // interior, in check: pre-generated legal evasions
  STAGE_TRANS,           // the transposition move alone
  STAGE_GOOD_CAPTURES,
  STAGE_KILLERS,
  STAGE_QUIETS,
  STAGE_BAD_CAPTURES,
  STAGE_EVASIONS,  // quiescence, in check: pseudo-legal evasions
  STAGE_CAPTURES,  // quiescence captures and promotions
  STAGE_QUIET_CHECKS,
};

// Move values used by the pickers.
constexpr int TRANS_MOVE_VALUE = 32766;
constexpr int FIRST_KILLER_VALUE = 28000;
constexpr int SECOND_KILLER_VALUE = 27999;
constexpr int GOOD_TACTICAL_BONUS = 30000;
constexpr int BAD_TACTICAL_MALUS = 28000;

// The state of one node's picker; lives in the node's frame. `board` may be
// re-pointed at another thread's copy of the same position (split points).
struct sort_state {
  int depth;
  int height;
  int trans_move;
  int first_killer;
  int second_killer;
  int stage_next;
  int stage;
  int pos;
  union {
    int ordering_value;  // interior picker: class of the move last returned
    int skip_losing;     // quiescence picker: skip captures that lose material
  };
  ::board* board;
  const attack_state* attack;
  // The side to move's pinned men, found at the first legality test that needs them.
  bool pins_known;
  uint64_t pinned;
  move_list list;
  move_list bad_captures;
};

// Learned tables, shared by all threads; killers are indexed by thread.
extern uint16_t killer_slots[MAX_THREADS][KILLER_HEIGHTS][2];
extern int history_score[HISTORY_SLOTS];
extern uint16_t history_hits[HISTORY_SLOTS];
extern uint16_t history_tries[HISTORY_SLOTS];
extern int16_t move_gain[HISTORY_SLOTS];
extern int stage_program[STAGE_PROGRAM_SIZE];

// Interior picker.
void picker_init(sort_state& sort, board& b, const attack_state& attack, int depth, int height,
                 int trans_move, int thread);
int picker_next(sort_state& sort);

// Quiescence picker.
void picker_init_quiesce(sort_state& sort, board& b, const attack_state& attack, int depth,
                         bool skip_losing, int trans_move);
int picker_next_quiesce(sort_state& sort);
// The move the picker looks at next when it was generated in this position (a move from
// the table or a killer is not: it may not even be playable), or NO_MOVE. For fetching
// ahead only: the picker may still pass it over.
int picker_peek(const sort_state& sort);

// Clears the killers, history and gains and writes the stage program.
void picker_tables_init();

// Scoring; a list of fewer than two moves is left unscored.
void score_evasions(move_list& list, const board& b, int height, int trans_move, int thread);
void score_quiesce_evasions(move_list& list, const board& b, int trans_move);
void score_captures(move_list& list, const board& b);
void score_quiets(move_list& list, const board& b);

int victim_attacker_value(int move, const board& b);
bool capture_not_losing(int move, const board& b);
int tactical_value(int move, const board& b);
int quiet_value(int move, const board& b);
// True for a capture, a promotion or an en-passant capture.
bool move_is_tactical(int move, const board& b);

// Learning.
int history_slot(int move, const board& b);
void history_success(int move, const board& b, int depth, int height, int thread, bool cut_off);
void history_fail(int move, const board& b, int depth);
int history_ratio(int move, const board& b);
void killers_copy(int to_thread, int from_thread, int from_height);
void gain_update(const board& b, int value);
