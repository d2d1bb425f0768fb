// The self-play match: playing the games and counting the score.
#include "tools/match.h"

#include <cstdio>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "eval/evaluate.h"
#include "eval/recognisers.h"
#include "ground/options.h"
#include "ground/output.h"
#include "ground/util.h"
#include "search/records.h"
#include "search/request.h"
#include "tools/bench.h"

int match_depth = 0;
int match_nodes = 0;
int match_time = 0;
int match_increment = 0;
int match_wins = 0;
int match_draws = 0;
int match_games = 0;

namespace {

match_command_runner command_runner = nullptr;

struct match_value {
  const char* name;  // null in the row that ends the table
  const char* value;
};

// Written into the test set before the games. None of these names is an option of the
// engine, so the test set keeps the values it already has.
const match_value match_test_values[] = {
    {"Null Fail", "true"},
    {"Fail Depth", "4"},
    {"LMR Pruning", "true"},
    {"LMR Pruning Depth", "4"},
    {"LMR Pruning Threshold", "0"},
    {"Delta-Delta Pruning", "true"},
    {nullptr, nullptr},
};

void match_clear(int depth, int nodes, int time, int increment) {
  match_depth = depth;
  match_nodes = nodes;
  match_time = time;
  match_increment = increment;
  match_wins = 0;
  match_draws = 0;
  match_games = 0;
}

}  // namespace

void match_send_differences() {
  const option_row* defaults = option_set_rows(0);
  const option_row* tests = option_set_rows(1);
  for (int i = 0; defaults[i].name != nullptr; i++) {
    if (text_equal_nocase(defaults[i].value, tests[i].value)) continue;
    send_line("EngineDefault [var = %s val = %s]", defaults[i].name, defaults[i].value);
    send_line("EngineTest    [var = %s val = %s]", tests[i].name, tests[i].value);
  }
}

void match_set_command_runner(match_command_runner run) { command_runner = run; }

void match_run(int depth, int nodes, int time, int increment) {
  search_set_output(false);
  match_clear(depth, nodes, time, increment);
  static board start;
  board_from_fen(start, START_FEN);
  const bool chess960 = option_is_on("UCI_Chess960");
  option_set_select(1);
  for (const match_value* row = match_test_values; row->name != nullptr; row++) {
    option_assign(row->name, row->value);
  }
  option_assign("UCI_Chess960", chess960 ? "true" : "false");
  match_send_differences();
  static char command[MATCH_COMMAND_SIZE];
  for (int i = 0; i < MATCH_OPENING_COUNT; i++) {
    send_line("Running game %d of %d (win = %d draw = %d)", match_games, MATCH_GAME_COUNT,
              match_wins, match_draws);
    if (chess960) {
      char fen[128];
      chess960_start_fen(match_chess960_number(i), fen, sizeof fen);
      snprintf(command, sizeof command, "position fen %s\n", fen);
    } else {
      snprintf(command, sizeof command, "position startpos moves %s\n", match_openings[i]);
    }
    match_play_pair(command, start);
  }
  match_report();
  // The set of the last search stays current.
  search_set_output(true);
}

void match_play_pair(const char* command, const board& start) {
  match_play_game(command, start, 0);
  match_play_game(command, start, 1);
}

void match_play_game(const char* command, const board& start, int game) {
  int set = game;  // the set counted as having moved last
  game_info info;
  match_clocks_init(info);
  board_clone(protocol_board, start);
  if (command_runner != nullptr) command_runner(command);
  game_outcome outcome;
  while (!match_game_over(info, set, outcome)) {
    printf("Game %d of %d move %d \r", match_games + 1, MATCH_GAME_COUNT,
           protocol_board.history_len / 2);
    fflush(stdout);
    set = 1 - set;
    option_set_select(set);
    // Each move from cleared caches: nothing of one set's search helps the other's.
    search_new_game();
    search_result found;
    search_go(match_request(info, set), found);
    int move = found.move;
    if (match_time > 0) info.clock[set] += info.increment - found.seconds;
    if (!move_valid(move)) {
      // Only a search that could not finish a single root move leaves none.
      outcome = GAME_DRAWN;
      break;
    }
    undo_state undo;  // the game is never taken back
    make_move(protocol_board, move, undo);
    board_trim_history(protocol_board);
  }
  match_games++;
  match_count(outcome, set);
}

void match_clocks_init(game_info& game) {
  game.clock[0] = match_time;
  game.clock[1] = match_time;
  game.increment = match_increment;
}

search_request match_request(const game_info& game, int set) {
  search_request request;
  request.position = &protocol_board;
  if (match_depth > 0) {
    request.depth = match_depth;
  } else if (match_nodes > 0) {
    request.nodes = match_nodes;
  } else if (match_time > 0) {
    request.time_rule = SEARCH_TIME_CLOCK;
    request.clock = game.clock[set];
    request.increment = game.increment;
    request.moves_to_go = MATCH_MOVES_TO_GO;
  }
  return request;
}

// The game's own rules: a threefold repetition, the fifty-move rule, or an ending
// known to be drawn.
bool match_is_draw(board& b) {
  board_mark_root(b);
  return board_is_draw_by_rule(b) || recognised_draw(b, 0);
}

game_outcome match_outcome(board& b, const game_info& game, int set) {
  if (board_is_checkmate(b)) return GAME_WON;
  if (board_is_stalemated(b) || match_is_draw(b)) return GAME_DRAWN;
  if (game.clock[set] < 0.0) return GAME_LOST;
  return GAME_GOES_ON;
}

bool match_game_over(const game_info& game, int set, game_outcome& outcome) {
  outcome = match_outcome(protocol_board, game, set);
  if (outcome == GAME_LOST) send_line("game lost on time");
  return outcome != GAME_GOES_ON;
}

void match_count(game_outcome outcome, int set) {
  // Wins are counted for the test set (1) against the default set (0).
  int sign = set == 1 ? 1 : -1;
  if (outcome == GAME_WON) match_wins += sign;
  if (outcome == GAME_LOST) match_wins -= sign;
  if (outcome == GAME_DRAWN) match_draws++;
}

void match_report() {
  // Its own line feed and send_line's: an empty line follows.
  send_line("TestEngine: win = %d draw = %d \n", match_wins, match_draws);
}
