// The self-play match: option set 0 (the default set) against option set 1 (the test
// set), two games from each of the built-in opening lines.
#pragma once

#include "board/board.h"
#include "search/request.h"

constexpr int MATCH_OPENING_COUNT = 47;
constexpr int MATCH_GAME_COUNT = 2 * MATCH_OPENING_COUNT;
constexpr int MATCH_COMMAND_SIZE = 32768;
// Moves to go that a timed match search plans for.
constexpr int MATCH_MOVES_TO_GO = 30;

// Runs one command line as the command loop would; the front end hands it over at
// start-up, and each game sets up its opening with a "position" line through it.
using match_command_runner = void (*)(const char* line);
void match_set_command_runner(match_command_runner run);

// Move texts in coordinate notation, played from the start position.
extern const char* const match_openings[MATCH_OPENING_COUNT];

// Chess960 start positions, numbered 0 to 959 in the usual way (the light-squared
// bishop's file from the number modulo 4, the dark-squared one's from the next
// quotient, then the queen's free square, the knights' pair, and rook, king, rook on
// the three files left); number 518 is the standard start.
constexpr int CHESS960_START_COUNT = 960;
constexpr int CHESS960_STANDARD_START = 518;
// The FEN of a start position, its castling field naming the rooks' files (king side
// first); false for a number out of range or a buffer too small.
bool chess960_start_fen(int number, char* buffer, int size);
// With UCI_Chess960 on, each pair of games starts from one of these positions instead
// of an opening line: 518 first, then steps of 397 round the 960.
int match_chess960_number(int opening);

// The four numbers of the command: the first above 0, in this order, limits every search.
extern int match_depth;
extern int match_nodes;
extern int match_time;       // seconds per game
extern int match_increment;  // seconds per move
// The test set's wins less its losses, the draws, and the games finished.
extern int match_wins;
extern int match_draws;
extern int match_games;

// The clock of each set (seconds, by set number) and the increment per move.
struct game_info {
  double clock[2];
  double increment;
};

// How a game stands after a move of one set, seen from that set.
enum game_outcome { GAME_GOES_ON, GAME_WON, GAME_DRAWN, GAME_LOST };

// "debug match D N T I": 94 games, the progress on standard output, the final score.
// The default set's UCI_Chess960 is written into the test set: both play by its rules.
void match_run(int depth, int nodes, int time, int increment);
// For every option whose value texts differ between the sets (ignoring case), the
// "EngineDefault" line with set 0's value and the "EngineTest" line with set 1's.
void match_send_differences();
// The two games of one opening: `command` is a "position" line (line feed included)
// that sets up the opening on the global board.
void match_play_pair(const char* command, const board& start);
// One game of a pair: in game 0 the test set makes the first search after the opening,
// in game 1 the default set does. The result is counted.
void match_play_game(const char* command, const board& start, int game);
void match_clocks_init(game_info& game);
// The search of the set to move: the match's depth, node count or clock.
search_request match_request(const game_info& game, int set);
// The standing of `b` after a move of `set`: the set that mates wins, stalemate, the
// draw rules and recognised draws are draws, a set whose clock fell below 0 loses.
game_outcome match_outcome(board& b, const game_info& game, int set);
// The outcome on the global board; a loss on time is announced. True when the game is over.
bool match_game_over(const game_info& game, int set, game_outcome& outcome);
bool match_is_draw(board& b);
// Counts a finished game whose outcome is seen from `set`.
void match_count(game_outcome outcome, int set);
void match_report();
