// Analysing one game: each position searched in game order, each move judged against
// the engine's best by the drop in the mover's expected score.
#include "analysis/analyse.h"

#include <cstdlib>
#include <cstring>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "ground/options.h"
#include "knowledge/bitbase.h"
#include "knowledge/book.h"
#include "knowledge/tablebase.h"
#include "search/records.h"
#include "search/request.h"

namespace {

// A variant's name in lower case without blanks, hyphens and underscores: "From
// Position", "fromPosition" and "from_position" are one name.
std::string variant_key(const std::string& variant) {
  std::string key;
  for (char c : variant) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
    key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return key;
}

bool names_chess960(const std::string& variant) {
  const std::string key = variant_key(variant);
  return key == "chess960" || key == "fischerandom" || key == "fischerrandom";
}

// The names servers and programs give standard chess, from the start position or from
// one set up (the FEN tag gives it).
bool names_standard(const std::string& variant) {
  static const char* const NAMES[] = {"", "standard", "chess", "normal", "orthodox", "standardchess", "fromposition"};
  const std::string key = variant_key(variant);
  for (const char* name : NAMES) {
    if (key == name) return true;
  }
  return false;
}

// The full-move number of a FEN (its sixth field), 1 when it has none that reads.
int fen_move_number(const std::string& fen) {
  const char* cursor = fen.c_str();
  for (int field = 0; field < 5; field++) {
    while (*cursor == ' ') cursor++;
    while (*cursor != ' ' && *cursor != '\0') cursor++;
  }
  while (*cursor == ' ') cursor++;
  const int number = atoi(cursor);
  return number >= 1 ? number : 1;
}

void play(board& b, int move) {
  undo_state undo;  // the game is never taken back
  make_move(b, move, undo);
  board_trim_history(b);
}

// A value for the side to move seen from White.
int white_view(int value, int side) { return side == WHITE ? value : -value; }

int capped(int value) {
  return value > LOSS_SCORE_CAP ? LOSS_SCORE_CAP : (value < -LOSS_SCORE_CAP ? -LOSS_SCORE_CAP : value);
}

// The search of one position: at a fixed depth or node count, or at the move time with
// every time rule at that time (the search ends when it is up, or sooner when the rules
// find the best move settled: an easy move after a fifth of it, a steady one after
// three fifths), never as soon as the root wavers.
search_request request_of(board& b, const analyse_settings& settings) {
  search_request request;
  request.position = &b;
  request.book = false;
  request.multi_pv = settings.lines < 1 ? 1 : settings.lines;
  const analyse_effort& effort = settings.effort;
  if (effort.depth > 0) {
    request.depth = effort.depth;
  } else if (effort.nodes > 0) {
    request.nodes = effort.nodes;
  } else {
    request.time_rule = SEARCH_TIME_SETTLED;
    request.move_time = effort.movetime_ms / 1000.0;
  }
  return request;
}

// The moves of a line in SAN from the board, as far as they are legal, at most `plies`.
std::vector<std::string> line_sans(board& b, const std::vector<int>& moves, int plies) {
  std::vector<std::string> sans;
  board walk;
  board_copy_position(walk, b);
  for (int move : moves) {
    if (static_cast<int>(sans.size()) >= plies) break;
    move_list legal;
    list_legal(legal, walk);
    if (!list_contains(legal, move)) break;
    sans.push_back(san_write(walk, move));
    play(walk, move);
  }
  return sans;
}

// Judges the move played from `before` (whose search is `previous`) by the search of
// the position it led to (`now`): the drop between the mover's expected scores decides
// the mark. A move that seems to lose enough for a mark is looked at again
// (analyse_second_look), and the values of that look decide.
void judge_move(board& before, const position_search& previous, const position_search& now, int move,
                const analyse_effort& effort, move_verdict& verdict) {
  if (previous.lines.empty() || previous.lines[0].moves.empty()) return;
  verdict.judged = true;
  const int best_move = previous.lines[0].moves[0];
  if (move == best_move) return;  // nothing lost, whatever the two searches say
  int best = previous.value;
  int played = -now.value;
  if (judgement_mark(best, played) != 0) {
    const judged_values judged =
        analyse_second_look(before, previous, judged_values{best, played}, best_move, move, effort);
    best = judged.best;
    played = judged.played;
  }
  verdict.drop = judgement_drop(best, played);
  const int loss = capped(best) - capped(played);
  verdict.loss = loss > 0 ? loss : 0;
  verdict.nag = judgement_mark(best, played);
  if (verdict.nag == 0) return;
  verdict.best_san = san_write(before, best_move);
  if (verdict.nag == NAG_INACCURACY) return;
  for (const engine_line& line : previous.lines) {
    if (line.moves.empty() || line.moves[0] == move) continue;
    better_line better;
    better.eval = white_view(line.value, verdict.mover);
    better.sans = line_sans(before, line.moves, BETTER_LINE_PLIES);
    verdict.better.push_back(better);
  }
}

void count_mark(side_summary& side, int nag) {
  if (nag == NAG_INACCURACY) side.inaccuracies++;
  if (nag == NAG_MISTAKE) side.mistakes++;
  if (nag == NAG_BLUNDER) side.blunders++;
}

}  // namespace

bool game_line_read(const pgn_game& game, game_line& line) {
  line = game_line{};
  const std::string variant = pgn_tag_value(game, "Variant");
  line.chess960 = names_chess960(variant);
  const std::string fen = pgn_tag_value(game, "FEN");
  line.start_fen = fen.empty() ? START_FEN : fen;
  // A game without a start position the engine can set up is not played at all.
  auto refuse = [&line](const std::string& why) {
    line.problem = why;
    line.has_start = false;
    line.start_fen = START_FEN;
    line.chess960 = false;
    return false;
  };
  if (!line.chess960 && !names_standard(variant)) {
    return refuse("the variant \"" + variant + "\" is not one the engine plays");
  }
  board b;
  fen_problem problem;
  if (!board_read_fen(b, line.start_fen.c_str(), line.chess960, problem)) {
    return refuse("the FEN tag \"" + fen + "\" does not give a position");
  }
  line.start_side = b.side_to_move;
  line.start_number = fen_move_number(line.start_fen);
  for (const pgn_move& read : game.moves) {
    san_problem why;
    const int move = san_read(b, read.san, why);
    if (move == NO_MOVE) {
      const int ply = static_cast<int>(line.moves.size());
      line.problem = "move " + notation_move_prefix(line.start_number, line.start_side, ply) + read.san + " " +
                     san_problem_text(why) + " (line " + std::to_string(read.line) + ")";
      return false;
    }
    line.sans.push_back(san_write(b, move));
    line.moves.push_back(move);
    play(b, move);
  }
  if (!game.problem.empty()) {
    line.problem = game.problem;
    return false;
  }
  return true;
}

void game_line_start(const game_line& line, board& b) { board_from_fen(b, line.start_fen.c_str(), line.chess960); }

std::string game_move_label(const game_line& line, int ply) {
  return notation_move_prefix(line.start_number, line.start_side, ply) + line.sans[static_cast<size_t>(ply)];
}

void game_line_mark_book(game_line& line) {
  line.book_plies = 0;
  if (line.chess960 || !line.has_start) return;
  board b;
  game_line_start(line, b);
  for (int move : line.moves) {
    if (!book_has_move(b, move)) break;
    line.book_plies++;
    play(b, move);
  }
}

int game_line_searches(const game_line& line) {
  if (!line.has_start) return 0;
  board b;
  game_line_start(line, b);
  for (int move : line.moves) play(b, move);
  move_list legal;
  list_legal(legal, b);
  const int positions = static_cast<int>(line.moves.size()) - line.book_plies + 1;
  return legal.count == 0 ? positions - 1 : positions;
}

double side_average_loss(const side_summary& side) {
  return side.judged > 0 ? static_cast<double>(side.loss_total) / side.judged : 0.0;
}

double side_accuracy(const side_summary& side) {
  return side.judged > 0 ? side.accuracy_total / side.judged : 100.0;
}

position_search analyse_search(board& b, const analyse_settings& settings) {
  position_search result;
  move_list legal;
  list_legal(legal, b);
  if (legal.count == 0) {
    result.value = board_side_in_check(b) ? -SCORE_MATE : 0;
    return result;
  }
  // Quiet, and deaf to standard input: the search neither reports nor polls commands.
  search_set_output(false);
  search_result found;
  search_go(request_of(b, settings), found);
  result.searched = true;
  // The search returns the lines asked for (request_of), as far as there are moves.
  for (const best_line& line_found : found.lines) {
    engine_line line;
    line.value = line_found.value;
    if (line_found.pv[0] == line_found.move) {
      for (int j = 0; j < PV_SIZE && line_found.pv[j] != NO_MOVE && j < BETTER_LINE_PLIES; j++) {
        line.moves.push_back(line_found.pv[j]);
      }
    } else {
      line.moves.push_back(line_found.move);
    }
    result.lines.push_back(line);
  }
  result.value = result.lines.empty() ? 0 : result.lines[0].value;
  result.depth = found.depth;
  result.nodes = found.nodes;
  return result;
}

namespace {

// The values of the best and the played move in one iteration's lines; false when
// either is missing.
bool pair_in_lines(const std::vector<best_line>& lines, int best_move, int move, judged_values& values) {
  bool best_found = false;
  bool played_found = false;
  for (const best_line& line : lines) {
    if (line.move == best_move) {
      values.best = line.value;
      best_found = true;
    }
    if (line.move == move) {
      values.played = line.value;
      played_found = true;
    }
  }
  return best_found && played_found;
}

}  // namespace

judged_values analyse_second_look(board& b, const position_search& searched, const judged_values& first, int best_move,
                                  int move, const analyse_effort& effort) {
  search_set_output(false);
  search_request request;
  request.position = &b;
  request.book = false;
  request.multi_pv = 2;
  request.search_moves = {best_move, move};
  request.iteration_lines = true;
  request.depth = (searched.depth < 1 ? 1 : searched.depth) + SECOND_LOOK_PLIES;
  if (effort.depth > 0 && searched.nodes > 0) request.nodes = searched.nodes;
  if (effort.depth <= 0 && effort.nodes > 0) request.nodes = SECOND_LOOK_TIMES * effort.nodes;
  if (effort.depth <= 0 && effort.nodes <= 0) {
    request.time_rule = SEARCH_TIME_MOVE;
    request.move_time = SECOND_LOOK_TIMES * effort.movetime_ms / 1000.0;
  }
  search_result found;
  search_go(request, found);
  judged_values last;
  judged_values before;
  const bool has_last = pair_in_lines(found.iteration_lines[0], best_move, move, last);
  const bool has_before = pair_in_lines(found.iteration_lines[1], best_move, move, before);
  if (!has_last) return first;  // not one whole iteration
  return has_before ? judgement_confirmed(last, before) : last;
}

void analyse_game(const game_line& line, const analyse_settings& settings, game_analysis& analysis,
                  const std::function<void()>& searched) {
  analysis = game_analysis{};
  analysis.line = line;
  if (!line.has_start) return;
  const int plies = static_cast<int>(line.moves.size());
  board b;
  game_line_start(line, b);
  // The position before the latest move, and its search.
  board before;
  position_search previous;
  for (int ply = 0; ply <= plies; ply++) {
    const int side = b.side_to_move;
    position_search now;
    const bool evaluated = ply >= line.book_plies;
    if (evaluated) {
      now = analyse_search(b, settings);
      if (now.searched) searched();
    }
    const double expected = judgement_expected(now.value);
    const double white_expected = side == WHITE ? expected : 1.0 - expected;
    if (ply == 0 && now.searched) {
      analysis.start_has_eval = true;
      analysis.start_eval = white_view(now.value, side);
      analysis.start_white_expected = white_expected;
    }
    if (ply > 0 && evaluated) {
      move_verdict& verdict = analysis.verdicts.back();
      verdict.decided = !now.searched && now.value != 0;  // mate: no value to show
      verdict.has_eval = !verdict.decided;
      verdict.eval = white_view(now.value, side);
      verdict.white_expected = white_expected;
      if (previous.searched) judge_move(before, previous, now, line.moves[static_cast<size_t>(ply - 1)], settings.effort,
                                      verdict);
    }
    if (ply == plies) break;
    move_verdict verdict;
    verdict.mover = side;
    verdict.book = ply < line.book_plies;
    analysis.verdicts.push_back(verdict);
    board_copy_position(before, b);
    previous = now;
    play(b, line.moves[static_cast<size_t>(ply)]);
  }
  for (const move_verdict& verdict : analysis.verdicts) {
    if (!verdict.judged) continue;
    side_summary& summary = analysis.sides[verdict.mover];
    summary.judged++;
    summary.loss_total += verdict.loss;
    summary.accuracy_total += move_accuracy(verdict.drop);
    count_mark(summary, verdict.nag);
  }
}
