// The endgame tables at the root: the root moves are cut down to those that keep the
// best result the tables promise under the fifty-move rule, and the tables' verdict
// steers the choice among them and the score shown.
#pragma once

#include "board/board.h"
#include "board/move.h"

// Shown for a won root (lost: its negation) when no mate is found; with distances to
// zeroing known it is lowered by the chosen move's distance in plies. Above every
// value the search gives a position short of mate, below every mate value.
constexpr int ROOT_TABLE_WIN = 20000;

struct root_tables_record {
  bool active;     // the root moves were probed and filtered
  bool open;       // probed, but the fifty-move clock leaves the result open: nothing
                   // filtered, the search's score stands
  int result;      // what the tables promise: 1 won, 0 drawn, -1 lost
  bool distances;  // distances to zeroing known
  int probed;      // legal moves probed
  int kept;        // moves kept
  uint16_t moves[MOVE_LIST_SIZE];  // the kept moves
  int distances_to_zero[MOVE_LIST_SIZE];  // and their distances, -1 when unknown
};

extern root_tables_record root_tables;

// Forgets the previous search's root (a book answer probes nothing).
void root_tables_clear();
// Clears the record, then, when the tables are on (egbb_enabled) and cover the
// position (no castling right, not more men than the largest table), keeps in `list`
// only the moves with the best result: in a won position those that still win within
// the fifty-move rule, in a drawn one those that keep the draw, in a lost one all,
// the longest resistance first. A move after which the game is drawn by repetition or
// the fifty-move rule counts as a draw. Without distances to zeroing a win or a loss
// holds only where the clock cannot spoil it (a capture, a pawn move, a mate, whose
// position the tables judge with its fresh clock); elsewhere it is only "a draw or
// better" ("a loss or a draw"). A sure win makes the root won, the sure wins kept;
// with no sure win but an open one, or every move losing and one of the losses open,
// the root is left open: nothing filtered, nothing claimed. A won or lost root with
// distances puts the nearest (lost: the farthest) zeroing first. Reports the probe
// with an "info string" line.
void root_tables_filter(move_list& list, const board& b);
// The value a root move's search value stands for: with distances known in a won
// or lost root, a value short of mate becomes the tables' value of the move, so the
// search chooses a mate it finds, else the nearest zeroing (lost: the farthest).
int root_tables_value(int move, int value);
// The score shown for a root value: what the tables say unless the search found mate.
int root_tables_shown(int value, int draw_value);
