// Analysing games: every position of a game searched once, in order, by the one engine
// of the run with its transposition table kept from position to position; each move
// judged by how much it lowered its side's expected score (analysis/judgement.h)
// against the engine's best move, on equal terms before it is marked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/judgement.h"
#include "analysis/pgn.h"
#include "board/board.h"

// Scores count for at most this many centipawns either way in the centipawn loss, so
// that a missed mate weighs as ten pawns, not as thirty thousand.
constexpr int LOSS_SCORE_CAP = 1000;
// The engine's better line after a mistake or a blunder, in plies.
constexpr int BETTER_LINE_PLIES = 6;
// The second look at a move that seems to cost a mark searches this many plies deeper
// than the first search of its position, within this many times its move time (or the
// effort's nodes at --nodes). At --depth it has the first search's nodes: a fixed depth
// asks for a fixed, often small, effort, and shallow searches see more seeming marks.
constexpr int SECOND_LOOK_PLIES = 4;
constexpr int SECOND_LOOK_TIMES = 3;

// How long each position is searched: the first of depth, nodes and movetime that is
// above 0, in that order.
struct analyse_effort {
  int movetime_ms = 500;
  int depth = 0;
  int64_t nodes = 0;
};

struct analyse_settings {
  analyse_effort effort;
  // The opening moves the engine's book holds are passed over, not judged.
  bool book = false;
  // How many of the engine's lines (its MultiPV) are given after a mistake or a blunder.
  int lines = 1;
};

// A game's moves read on the board from its start position.
struct game_line {
  // False when the game's start position could not be set up (a FEN that does not
  // read, a variant the engine does not play): it has no move and nothing to search.
  bool has_start = true;
  std::string start_fen;  // the FEN tag, or the start position
  bool chess960 = false;
  int start_side = WHITE;
  int start_number = 1;            // the full-move number of the first move
  std::vector<int> moves;          // the moves read, all legal
  std::vector<std::string> sans;   // and their SAN as the engine writes it
  // Why the game could not be read whole, as a sentence part ("move 12... Qxh7 is
  // illegal here"); empty when every move was read.
  std::string problem;
  int book_plies = 0;  // the first moves, played from the opening book
};

// One of the engine's lines: its value for the side to move and its moves.
struct engine_line {
  int value = 0;
  std::vector<int> moves;
};

// What one position gave: the engine's lines (the best first), or, for a position
// without a legal move, the value of the mate or stalemate.
struct position_search {
  bool searched = false;
  int value = 0;  // for the side to move
  int depth = 0;  // of the best line
  int64_t nodes = 0;
  std::vector<engine_line> lines;
};

// The better line after a mistake or a blunder: the value of the position after its
// first move (White's view) and its moves in SAN.
struct better_line {
  int eval = 0;
  std::vector<std::string> sans;
};

struct move_verdict {
  int mover = WHITE;
  bool book = false;            // played from the opening book: neither searched nor judged
  bool has_eval = false;        // the position after the move was searched (or is stalemate)
  int eval = 0;                 // its value, White's view, on the search's scale
  bool decided = false;         // the move mated: the game is over
  double white_expected = 0.5;  // White's expected score after the move (the graph)
  bool judged = false;          // compared with the engine's best move
  double drop = 0.0;            // how much the move lowered the mover's expected score
  int loss = 0;                 // centipawns lost against the best move (capped values)
  int nag = 0;                  // 0, or NAG_INACCURACY, NAG_MISTAKE, NAG_BLUNDER
  std::string best_san;         // the engine's best move when the move is marked
  std::vector<better_line> better;  // for mistakes and blunders
};

struct side_summary {
  int inaccuracies = 0;
  int mistakes = 0;
  int blunders = 0;
  int judged = 0;
  int64_t loss_total = 0;
  double accuracy_total = 0.0;  // the judged moves' accuracies, summed
};

struct game_analysis {
  game_line line;
  bool start_has_eval = false;  // the start position was searched
  int start_eval = 0;           // its value, White's view
  double start_white_expected = 0.5;
  std::vector<move_verdict> verdicts;  // one per move read
  side_summary sides[2];               // by colour
};

// Reads the game's start position and moves; false, with line.problem set, when a move
// (or the start position, or the text itself) could not be read: the moves before it
// are kept.
bool game_line_read(const pgn_game& game, game_line& line);
// Sets the board to the line's start position.
void game_line_start(const game_line& line, board& b);
// "12. e4" or "12... e5": the move of that ply (0 for the first) with its number.
std::string game_move_label(const game_line& line, int ply);
// Counts the first moves the open opening book holds (none in a Chess960 game).
void game_line_mark_book(game_line& line);
// The positions analyse_game searches: those from the first after the book moves to the
// last, less a last one without a legal move.
int game_line_searches(const game_line& line);

// The average centipawn loss of a side's judged moves (0 without any).
double side_average_loss(const side_summary& side);
// The mean accuracy of a side's judged moves, 0..100 (100 without any).
double side_accuracy(const side_summary& side);
// Searches one position (on the protocol board, with the search's output off) with the
// effort given; a position without a legal move is not searched.
position_search analyse_search(board& b, const analyse_settings& settings);
// The second look at a move that seems to cost a mark: the move played and the best one
// searched together, as the two lines of one search from the position before the move
// (`b`, whose first search is `searched`), SECOND_LOOK_PLIES deeper than that search
// reached, within SECOND_LOOK_TIMES the effort's move time or nodes (at a fixed depth,
// within the first search's nodes). Both are judged on equal terms and deeper than at first,
// and of the last two iterations the one with the lesser mark stands
// (judgement_confirmed); a look that completes no iteration leaves the `first` look's
// values. The values are for the side to move.
judged_values analyse_second_look(board& b, const position_search& searched, const judged_values& first, int best_move,
                                  int move, const analyse_effort& effort);
// Analyses a game read by game_line_read; `searched` is called after each search.
void analyse_game(const game_line& line, const analyse_settings& settings, game_analysis& analysis,
                  const std::function<void()>& searched);
