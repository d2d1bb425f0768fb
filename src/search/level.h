// Playing levels. With "UCI_LimitStrength" on, the engine plays at about the rating
// "UCI_Elo" names: it searches a budget of nodes a move that falls with the level, and
// below the top it looks at a few root moves with exact values and draws the one to
// play, a move that loses a little far more often than one that loses a lot. Found
// mates, won table endings and mating a bare king are always played at full care.
#pragma once
#include <cstdint>

#include "board/board.h"

// The range of "UCI_Elo".
constexpr int LEVEL_ELO_MIN = 1000;
constexpr int LEVEL_ELO_MAX = 2250;

struct level_plan {
  bool active;        // the strength is limited for the coming search
  int elo;            // the level in force
  int64_t nodes;      // the node budget of a move
  int candidates;     // root moves searched with exact values to draw from
  int temperature;    // centipawns: how much a drawn move may lose, on a falling scale
};

extern level_plan level;

// The plan of a level (the active flag is left to the caller).
level_plan level_plan_of(int elo);
// Reads the options into the plan for the coming search of `b`; when the level in force
// changed since the last search, says so with an "info string" line.
void level_prepare(const board& b);
// The node budget of the coming search, when the level has one: it counts from the end
// of the first iteration, so that the level always has its first look at every move.
// With `clock_seconds` above 0 (what full strength would give the move by the clock)
// the level takes its share of that time over the budget.
void level_budget_start(double clock_seconds);
void level_first_look_done(int64_t nodes);
// The search under way has a level's budget and has spent it (never before the first
// look is done).
bool level_budget_spent();
// When the search, at this many nodes, is due by its pace (seconds from its start); 0
// when it is not paced.
double level_pace_due(int64_t nodes);
// The search under way is paced: its budget, not the clock's soft rules, ends it (the
// clock's hard limit still holds).
bool level_paced();
// The share of full strength's time by the clock that a level takes: a half at the
// lowest level, rising evenly to the whole at 1800 and above.
double level_pace_share(int elo);
// After each iteration the search completed: keeps the lines to draw from.
void level_note_iteration();
// After the search: draws the move to play among the searched lines, makes its line
// best line 0, and reports it as the line of the move played.
void level_choose();
// Seeds the draw: at start-up and at every new game from the clock, in tests with a
// fixed number.
void level_seed(uint64_t seed);
void level_seed_from_clock();
